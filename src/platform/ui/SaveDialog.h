/*
 * A file dialog fixed to the save kind when it is built.
 */
#pragma once
#include "ui/FileDialog.h"

class TSaveDialog : public TFileDialog {
 public:
  explicit TSaveDialog(TComponent* AOwner) : TFileDialog(AOwner, TFileDialogKind::Save) {}
};
