/*
 * Each setter stores its value and calls OnChange if set; setting the height zeroes the size, and
 * setting the size zeroes the height.
 */
#include "ui/Font.h"

#include <cstdlib>

void TFont::SetName(const String& name) {
  name_ = name;
  Changed();
}

void TFont::SetHeight(int height) {
  height_ = height;
  size_ = 0;
  Changed();
}

void TFont::SetSize(int size) {
  size_ = size;
  height_ = 0;
  Changed();
}

void TFont::Changed() {
  if (OnChange) OnChange();
}
