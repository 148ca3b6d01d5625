#pragma once
// A control's font; changes apply to the control at once.
#include <functional>

#include "base/String.h"

class TFont {
 public:
  const String& Name() const { return name_; }
  void SetName(const String& name);
  // Character height in pixels; the sign is ignored (the library stores it negative).
  int Height() const { return height_; }
  void SetHeight(int height);
  // Point size; 0 while the height is given in pixels.
  int Size() const { return size_; }
  void SetSize(int size);

  // So that both Font().X and Font()->X read like the library.
  TFont* operator->() { return this; }

  // The owning control applies the font on every change.
  std::function<void()> OnChange;

 private:
  void Changed();
  String name_;
  int height_ = 0;
  int size_ = 0;
};
