#pragma once
// A multi-line edit: word wrap on, no scroll bars, editable.
#include <functional>
#include <memory>

#include "ui/Edit.h"
#include "ui/Strings.h"

class TMemo : public TWinControl {
 public:
  explicit TMemo(TComponent* AOwner);
  ~TMemo() override;

  TStrings& Lines();
  void Clear();
  // The lines joined by CR LF.
  String Text() const;
  void SetText(const String& t);
  bool WordWrap() const;
  void SetWordWrap(bool v);
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle s);
  bool ReadOnly() const;
  void SetReadOnly(bool v);

  // Puts the lines that every memo's Lines().Add left waiting for the event
  // loop into the memos now (before a dialog opens, for one).
  static void FlushWaitingLines();

  TKeyPressEvent OnKeyPress;
  TNotifyEvent OnChange;

 private:
  class Lines_;
  std::unique_ptr<Lines_> lines_;
  TScrollStyle scrollBars_ = ssNone;
};
