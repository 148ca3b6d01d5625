#pragma once
// A tool bar: its controls stand in a row, left to right, in the order they
// were put on it, from left edge 0; a change of one control's width moves the
// ones after it. Buttons take ButtonWidth x ButtonHeight.
#include "ui/WinControl.h"

class TToolButton;

class TToolBar : public TWinControl {
 public:
  explicit TToolBar(TComponent* AOwner);

  int ButtonWidth() const { return buttonWidth_; }
  void SetButtonWidth(int w);
  int ButtonHeight() const { return buttonHeight_; }
  void SetButtonHeight(int h);
  bool ShowCaptions() const { return showCaptions_; }
  void SetShowCaptions(bool v);
  bool Wrapable() const { return wrapable_; }
  void SetWrapable(bool v) { wrapable_ = v; }
  const String& Caption() const { return caption_; }
  void SetCaption(const String& c) { caption_ = c; }

  int ButtonCount() const;
  TToolButton* Buttons(int index) const;

  // Places the controls in their row again.
  void ArrangeControls();

 protected:
  void ControlsChanged() override;
  void Resized() override;

 private:
  friend class TToolButton;
  int buttonWidth_ = 23;
  int buttonHeight_ = 22;
  bool showCaptions_ = false;
  bool wrapable_ = true;
  bool arranging_ = false;
  String caption_;
};
