#pragma once
// A one-line edit field.
#include <functional>

#include "ui/WinControl.h"

// Key is the typed character (Enter arrives as 13, Esc as 27, Backspace as 8);
// setting it to 0 swallows the key, another character replaces it.
using TKeyPressEvent = std::function<void(TObject* Sender, char16_t& Key)>;

class TEdit : public TWinControl {
 public:
  explicit TEdit(TComponent* AOwner);

  String Text() const;
  void SetText(const String& t);
  int MaxLength() const;
  void SetMaxLength(int n);  // 0: no limit
  bool ReadOnly() const;
  void SetReadOnly(bool v);
  void SelectAll();

  TKeyPressEvent OnKeyPress;
  TNotifyEvent OnChange;
};
