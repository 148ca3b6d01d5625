#pragma once
// The common part of the open and save dialogs.
#include "ui/Component.h"
#include "ui/DialogService.h"

class TFileDialog : public TComponent {
 public:
  TFileDialog(TComponent* AOwner, TFileDialogKind kind);

  // Shows the dialog through the application's dialog service; true and
  // FileName set when the user confirms.
  virtual bool Execute();

  const String& FileName() const { return fileName_; }
  void SetFileName(const String& v) { fileName_ = v; }
  const String& Filter() const { return request_.Filter; }
  void SetFilter(const String& v) { request_.Filter = v; }
  TOpenOptions Options() const { return request_.Options; }
  void SetOptions(TOpenOptions v) { request_.Options = v; }
  const String& Title() const { return request_.Title; }
  void SetTitle(const String& v) { request_.Title = v; }
  const String& DefaultExt() const { return request_.DefaultExt; }
  void SetDefaultExt(const String& v) { request_.DefaultExt = v; }

 private:
  TFileDialogRequest request_;
  String fileName_;
};
