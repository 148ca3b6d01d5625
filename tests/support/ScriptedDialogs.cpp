/*
 * A test double for the dialog service that records each dialog and answers it from queues. Each
 * dialog method fills a Record with what it was handed, calls Opened so OnDialog can inspect it,
 * and takes its answer from the front of the matching queue or from a default. It then appends the
 * record with Add and returns the answer. Count, Last and Texts scan records_ in order.
 */
#include "support/ScriptedDialogs.h"

#include "ui/Application.h"

int ScriptedDialogs::Count(Kind k) const {
  int n = 0;
  for (const Record& r : records_)
    if (r.kind == k) ++n;
  return n;
}

// Scans from the newest record. The returned pointer points into records_ and may be invalidated
// by a later Add or by ClearRecords.
const ScriptedDialogs::Record* ScriptedDialogs::Last(Kind k) const {
  for (auto it = records_.rbegin(); it != records_.rend(); ++it)
    if (it->kind == k) return &*it;
  return nullptr;
}

std::vector<String> ScriptedDialogs::Texts(const std::function<bool(const Record&)>& which) const {
  std::vector<String> texts;
  for (const Record& r : records_)
    if (which(r)) texts.push_back(r.text);
  return texts;
}

ScriptedDialogs::Record& ScriptedDialogs::Add(Record r) {
  records_.push_back(std::move(r));
  // Returns the stored element, because r has been moved into the vector.
  return records_.back();
}

int ScriptedDialogs::MessageBox(const String& Text, const String& Caption, UINT Flags) {
  Record r;
  r.kind = Kind::MessageBox;
  r.text = Text;
  r.caption = Caption;
  r.flags = Flags;
  // OnDialog sees the record before the answer is chosen, so answer and accepted still hold their
  // defaults at that point.
  Opened(r);
  r.answer = IDOK;
  if (!answers_.empty()) {
    r.answer = answers_.front();
    answers_.pop_front();
  }
  // Only IDOK and IDYES count as accepted. IDNO, IDCANCEL and any other value do not.
  r.accepted = r.answer == IDOK || r.answer == IDYES;
  return Add(std::move(r)).answer;
}

int ScriptedDialogs::MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) {
  Record r;
  r.kind = Kind::MessageDlg;
  r.text = Msg;
  r.dlgType = DlgType;
  r.buttons = Buttons;
  r.helpCtx = HelpCtx;
  Opened(r);
  r.answer = mrCancel;
  if (!answers_.empty()) {
    r.answer = answers_.front();
    answers_.pop_front();
  }
  r.accepted = r.answer == mrOk || r.answer == mrYes;
  return Add(std::move(r)).answer;
}

bool ScriptedDialogs::InputQuery(const String& Caption, const String& Prompt, String& Value) {
  Record r;
  r.kind = Kind::InputQuery;
  r.text = Prompt;
  r.caption = Caption;
  r.value = Value;
  Opened(r);
  // With an empty queue, accepted stays false, the answer becomes mrCancel and Value is left
  // unchanged.
  if (!inputs_.empty()) {
    Input in = inputs_.front();
    inputs_.pop_front();
    r.accepted = in.ok;
    if (in.ok) r.result = in.text;
  }
  r.answer = r.accepted ? mrOk : mrCancel;
  if (r.accepted) Value = r.result;
  return Add(std::move(r)).accepted;
}

bool ScriptedDialogs::ExecuteFileDialog(const TFileDialogRequest& Request, String& FileName) {
  Record r;
  r.kind = Kind::FileDialog;
  r.caption = Request.Title;
  r.file = Request;
  r.value = FileName;
  Opened(r);
  // This mirrors InputQuery, but takes entries from the file queue.
  if (!files_.empty()) {
    Input in = files_.front();
    files_.pop_front();
    r.accepted = in.ok;
    if (in.ok) r.result = in.text;
  }
  r.answer = r.accepted ? mrOk : mrCancel;
  if (r.accepted) FileName = r.result;
  return Add(std::move(r)).accepted;
}

void ScriptedDialogs::ShowError(const String& Text, const String& Title) {
  Record r;
  r.kind = Kind::Error;
  r.text = Text;
  r.caption = Title;
  r.answer = IDOK;
  // No queue entry is used here; an error dialog always answers IDOK, and that answer is set
  // before OnDialog runs.
  Opened(r);
  Add(std::move(r));
}

std::shared_ptr<ScriptedDialogs> ScriptedDialogs::Install(TApplication* app) {
  auto dialogs = std::make_shared<ScriptedDialogs>();
  (app ? app : Application)->SetDialogService(dialogs);
  return dialogs;
}
