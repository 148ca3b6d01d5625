#pragma once
// A status bar (bottom-aligned by default).
#include "ui/WinControl.h"

class TStatusBar : public TWinControl {
 public:
  explicit TStatusBar(TComponent* AOwner);
  String SimpleText() const;
  void SetSimpleText(const String& t);
};
