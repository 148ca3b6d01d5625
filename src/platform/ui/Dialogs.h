#pragma once
// The library's dialog functions; they call the application's dialog service.
#include "ui/DialogService.h"

int MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx);
bool InputQuery(const String& ACaption, const String& APrompt, String& Value);
void ShowMessage(const String& Msg);
