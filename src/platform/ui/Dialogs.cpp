/*
 * Forwards each library dialog function to the application's dialog service.
 */
#include "ui/Dialogs.h"

#include "ui/Application.h"

int MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) {
  return Application->DialogService().MessageDlg(Msg, DlgType, Buttons, HelpCtx);
}

bool InputQuery(const String& ACaption, const String& APrompt, String& Value) {
  return Application->DialogService().InputQuery(ACaption, APrompt, Value);
}

// A custom-type dialog with one OK button and no help context; its result is dropped.
void ShowMessage(const String& Msg) { MessageDlg(Msg, mtCustom, TMsgDlgButtons{mbOK}, 0); }
