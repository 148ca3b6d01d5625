#pragma once
// A dialog service for tests: records every dialog as the program's road
// hands it over and answers from queues. What the real dialogs add (their
// titles, the input field's limit) is the Qt service's, tested there.
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "ui/DialogService.h"

class TApplication;

class ScriptedDialogs : public TDialogService {
 public:
  enum class Kind { MessageBox, MessageDlg, InputQuery, FileDialog, Error };

  struct Record {
    Kind kind = Kind::MessageBox;
    String text;     // message text, or the prompt of an input query
    String caption;  // caption or title as handed over (a message dialog has none)
    UINT flags = 0;  // MessageBox flags
    TMsgDlgType dlgType = mtCustom;
    TMsgDlgButtons buttons;
    int helpCtx = 0;
    String value;  // preset value (input query) or preset file name
    TFileDialogRequest file;
    // What the dialog answered.
    int answer = 0;
    bool accepted = false;
    String result;  // the text or file name handed back
  };

  // MessageBox and MessageDlg answers (IDYES == mrYes, IDNO == mrNo, ...).
  void QueueAnswer(int answer) { answers_.push_back(answer); }
  // InputQuery: ok false leaves the value unchanged.
  void QueueInput(bool ok, const String& text = String()) { inputs_.push_back({ok, text}); }
  // File dialogs: an accepted path, or a cancel.
  void QueueFileName(const String& path) { files_.push_back({true, path}); }
  void QueueFileCancel() { files_.push_back({false, String()}); }

  const std::vector<Record>& Records() const { return records_; }
  int Count(Kind k) const;
  const Record* Last(Kind k) const;
  // The texts of the records that `which` picks, in order.
  std::vector<String> Texts(const std::function<bool(const Record&)>& which) const;
  void ClearRecords() { records_.clear(); }
  bool QueuesEmpty() const { return answers_.empty() && inputs_.empty() && files_.empty(); }

  // Called while the "dialog is open", after recording and before answering.
  std::function<void(const Record&)> OnDialog;

  // Empty queues answer: MessageBox IDOK, MessageDlg mrCancel, InputQuery
  // false, file dialogs false.
  int MessageBox(const String& Text, const String& Caption, UINT Flags) override;
  int MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) override;
  bool InputQuery(const String& Caption, const String& Prompt, String& Value) override;
  bool ExecuteFileDialog(const TFileDialogRequest& Request, String& FileName) override;
  void ShowError(const String& Text, const String& Title) override;

  // Installs a fresh responder on the application object (the global one by default).
  static std::shared_ptr<ScriptedDialogs> Install(TApplication* app = nullptr);

 private:
  Record& Add(Record r);
  void Opened(const Record& r) {
    if (OnDialog) OnDialog(r);
  }
  struct Input {
    bool ok;
    String text;
  };
  std::deque<int> answers_;
  std::deque<Input> inputs_;
  std::deque<Input> files_;
  std::vector<Record> records_;
};
