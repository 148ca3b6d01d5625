/*
 * A file dialog fixed to the Open kind.
 */
#pragma once
#include "ui/FileDialog.h"

class TOpenDialog : public TFileDialog {
 public:
  explicit TOpenDialog(TComponent* AOwner) : TFileDialog(AOwner, TFileDialogKind::Open) {}
};
