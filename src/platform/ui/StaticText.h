/*
 * A label control whose only property is its caption.
 */
#pragma once
// A one-line label.
#include "ui/WinControl.h"

class TStaticText : public TWinControl {
 public:
  explicit TStaticText(TComponent* AOwner);
  String Caption() const;
  void SetCaption(const String& c);
};
