/*
 * Shows a file dialog through the application's dialog service.
 */
#include "ui/FileDialog.h"

#include "ui/Application.h"

TFileDialog::TFileDialog(TComponent* AOwner, TFileDialogKind kind) : TComponent(AOwner) {
  request_.Kind = kind;
  request_.Options = TOpenOptions{ofHideReadOnly, ofEnableSizing};
}

bool TFileDialog::Execute() {
  // The service edits a copy, so a cancelled dialog leaves FileName as it was.
  String name = fileName_;
  if (!Application->DialogService().ExecuteFileDialog(request_, name)) return false;
  fileName_ = name;
  return true;
}
