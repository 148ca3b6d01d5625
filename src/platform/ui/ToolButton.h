#pragma once
// A tool-bar button.
#include "ui/WinControl.h"

class TToolButton : public TControl {
 public:
  explicit TToolButton(TComponent* AOwner);

  String Caption() const;
  void SetCaption(const String& c);
  void SetParent(TWinControl* parent) override;

  // Runs OnClick whatever the Enabled state (the program relies on it).
  virtual void Click();

  TNotifyEvent OnClick;
};
