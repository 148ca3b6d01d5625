#pragma once
// A status bar (bottom-aligned by default).
#include "ui/WinControl.h"

class TStatusBar : public TWinControl {
 public:
  explicit TStatusBar(TComponent* AOwner);
  bool SimplePanel() const { return simplePanel_; }
  void SetSimplePanel(bool v) { simplePanel_ = v; }
  String SimpleText() const;
  void SetSimpleText(const String& t);

 private:
  bool simplePanel_ = false;
};
