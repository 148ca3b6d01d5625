#pragma once
// The program's dialog service: real Qt dialogs, modal, owned by the active window.
#include "ui/DialogService.h"

class QDialog;

class QtDialogService : public TDialogService {
 public:
  int MessageBox(const String& Text, const String& Caption, UINT Flags) override;
  int MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) override;
  bool InputQuery(const String& Caption, const String& Prompt, String& Value) override;
  bool ExecuteFileDialog(const TFileDialogRequest& Request, String& FileName) override;
  void ShowError(const String& Text, const String& Title) override;

  // The library's "|" filter as Qt's name filters ("Desc (*.a *.b)").
  static String QtFilter(const String& filter);
};
