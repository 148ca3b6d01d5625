#pragma once
// A hint box: a small top-level window without frame that shows a text.
#include "ui/WinControl.h"

class THintWindow : public TWinControl {
 public:
  explicit THintWindow(TComponent* AOwner);

  // The box that fits the text, word-wrapped at maxWidth, with top-left 0,0.
  virtual RECT CalcHintRect(int MaxWidth, const String& AHint, void* AData);
  // Shows the text in the box at Rect (screen coordinates).
  virtual void ActivateHint(const RECT& Rect, const String& AHint);
  void ReleaseHandle();  // hides the box

  String Caption() const;
  bool IsVisible() const;
};
