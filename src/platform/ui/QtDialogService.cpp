/*
 * Implements the dialog service with Qt: message boxes, message dialogs, an input prompt, file
 * dialogs and an error box. Each call builds a dialog parented to the active window and runs it
 * modally with exec. It then turns Qt's answer into the library's result codes or out-parameters.
 * Message text is always set as plain text, so any markup shows literally. File filters are
 * rewritten from the library's pipe-separated form into Qt's filter strings.
 */
#include "ui/QtDialogService.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <algorithm>

#include "qt/FittedDialogs.h"
#include "qt/QtText.h"
#include "ui/Application.h"

namespace {
using FittedDialogs::FittedMessageBox;
using FittedDialogs::LiteralTitle;

// This may be null when no window is active, and the dialog then opens top-level.
QWidget* DialogParent() { return QApplication::activeWindow(); }

// A file dialog that can refuse a name whose folder does not exist: it says so
// and stays open for another name, as the system's dialog does.
class FileDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;
  bool pathMustExist = false;

  // When pathMustExist is set and the first chosen name is not a folder and its folder is missing,
  // this warns and returns without accepting, so the dialog stays open.
  void accept() override {
    const QStringList files = selectedFiles();
    if (pathMustExist && !files.isEmpty()) {
      const QFileInfo chosen(files.front());
      if (!chosen.isDir() && !chosen.absoluteDir().exists()) {
        FittedMessageBox box(QMessageBox::Warning, windowTitle(),
                             QDir::toNativeSeparators(chosen.absoluteFilePath()) +
                                 QStringLiteral("\nPath does not exist.\nCheck the path and try again."),
                             QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return;
      }
    }
    QFileDialog::accept();
  }
};

// The masked icon bits are compared with the MB_ICON constants. Any other value shows no icon.
QMessageBox::Icon IconOf(UINT flags) {
  switch (flags & 0xF0) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}
}  // namespace

int QtDialogService::MessageBox(const String& Text, const String& Caption, UINT Flags) {
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton escape = QMessageBox::NoButton;
  // The low four bits pick the button set, and any value outside 1 to 5 gives OK alone. Esc is set
  // to Cancel where the set has one and to OK for a lone OK. Abort/Retry/Ignore and Yes/No get no
  // Esc button.
  switch (Flags & 0x0F) {
    case 1:
      buttons = QMessageBox::Ok | QMessageBox::Cancel;
      escape = QMessageBox::Cancel;
      break;
    case 2: buttons = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore; break;
    case 3:
      buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
      escape = QMessageBox::Cancel;
      break;
    case 4: buttons = QMessageBox::Yes | QMessageBox::No; break;
    case 5:
      buttons = QMessageBox::Retry | QMessageBox::Cancel;
      escape = QMessageBox::Cancel;
      break;
    default:
      buttons = QMessageBox::Ok;
      escape = QMessageBox::Ok;
      break;
  }
  FittedMessageBox box(IconOf(Flags), LiteralTitle(ToQString(Caption)), ToQString(Text), buttons, DialogParent());
  box.setTextFormat(Qt::PlainText);
  if (escape != QMessageBox::NoButton) box.setEscapeButton(escape);
  // Any other result, Cancel included, maps to IDCANCEL.
  switch (box.exec()) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Abort: return 3;
    case QMessageBox::Retry: return 4;
    case QMessageBox::Ignore: return 5;
    default: return IDCANCEL;
  }
}

// The last argument is unused. The title comes from the dialog type, or from the application title
// for other types.
int QtDialogService::MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int) {
  FittedMessageBox box(DialogParent());
  box.setTextFormat(Qt::PlainText);
  box.setText(ToQString(Msg));
  const char16_t* title = nullptr;
  switch (DlgType) {
    case mtWarning:
      box.setIcon(QMessageBox::Warning);
      title = SMsgDlgWarning;
      break;
    case mtError:
      box.setIcon(QMessageBox::Critical);
      title = SMsgDlgError;
      break;
    case mtInformation:
      box.setIcon(QMessageBox::Information);
      title = SMsgDlgInformation;
      break;
    case mtConfirmation:
      box.setIcon(QMessageBox::Question);
      title = SMsgDlgConfirm;
      break;
    default: break;
  }
  box.setWindowTitle(LiteralTitle(title ? ToQString(title) : ToQString(Application->Title())));
  struct Choice {
    TMsgDlgBtn btn;
    const char16_t* text;
    QMessageBox::ButtonRole role;
    int result;
  };
  // Buttons are added in this fixed order whatever the set's order, and the first one added
  // becomes the default. For example, {mbOK, mbCancel} makes OK the default.
  const Choice choices[] = {
      {mbYes, SMsgDlgYes, QMessageBox::YesRole, mrYes},
      {mbNo, SMsgDlgNo, QMessageBox::NoRole, mrNo},
      {mbOK, SMsgDlgOK, QMessageBox::AcceptRole, mrOk},
      {mbCancel, SMsgDlgCancel, QMessageBox::RejectRole, mrCancel},
  };
  std::vector<std::pair<QAbstractButton*, int>> made;
  for (const Choice& c : choices)
    if (Buttons.Contains(c.btn)) made.push_back({box.addButton(ToQString(c.text), c.role), c.result});
  // An empty button set still gets an OK button.
  if (made.empty()) made.push_back({box.addButton(ToQString(SMsgDlgOK), QMessageBox::AcceptRole), mrOk});
  box.setDefaultButton(static_cast<QPushButton*>(made.front().first));
  // Esc answers Cancel, else No, else OK, as the library's dialog does.
  QAbstractButton* escape = nullptr;
  // The outer loop sets the priority. For example, with Yes and No, Esc answers No.
  for (int wanted : {mrCancel, mrNo, mrOk})
    for (auto& m : made)
      if (!escape && m.second == wanted) escape = m.first;
  if (escape) box.setEscapeButton(escape);
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  for (auto& m : made)
    if (m.first == clicked) return m.second;
  // Reached when no added button was clicked.
  return mrCancel;
}

bool QtDialogService::InputQuery(const String& Caption, const String& Prompt, String& Value) {
  FittedDialogs::PromptDialog dialog(DialogParent(), ToQString(Caption), ToQString(Prompt), ToQString(Value),
                                     QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  dialog.setObjectName(QStringLiteral("InputQueryDialog"));
  QLineEdit* edit = dialog.Edit();
  edit->setObjectName(QStringLiteral("InputQueryEdit"));
  // The limit is for typing: a longer preset shows whole, and an edit never
  // makes the text longer than the limit or than it has been.
  const QString preset = ToQString(Value);
  // The limit starts at the larger of the limit and the preset's length. With a preset of 300
  // characters and a smaller limit, it starts at 300.
  edit->setMaxLength(std::max<int>(InputQueryMaxLength, static_cast<int>(preset.size())));
  edit->setText(preset);
  // After each edit, the limit becomes the larger of the limit and the smaller of the current
  // maximum and the new length. Deleting from the 300-character preset down to 290 therefore caps
  // it at 290, but never below the limit.
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
    edit->setMaxLength(
        std::max<int>(InputQueryMaxLength, std::min<int>(edit->maxLength(), static_cast<int>(text.size()))));
  });
  edit->selectAll();
  QPushButton* ok = dialog.Button(QDialogButtonBox::Ok);
  ok->setText(ToQString(SMsgDlgOK));
  ok->setObjectName(QStringLiteral("InputQueryOK"));
  ok->setDefault(true);
  QPushButton* cancel = dialog.Button(QDialogButtonBox::Cancel);
  cancel->setText(ToQString(SMsgDlgCancel));
  cancel->setObjectName(QStringLiteral("InputQueryCancel"));
  // On cancel, Value is left unchanged.
  if (dialog.exec() != QDialog::Accepted) return false;
  Value = FromQString(edit->text());
  return true;
}

// Pairs of description and patterns become Qt filters. For example, "Text|*.txt;*.log|All|*.*"
// gives "Text (*.txt *.log);;All (*.*)". A trailing description with no patterns is dropped.
String QtDialogService::QtFilter(const String& filter) {
  QStringList parts = ToQString(filter).split(u'|');
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(u';', u' ');
    out << parts[i] + QStringLiteral(" (") + patterns.simplified() + u')';
  }
  return FromQString(out.join(QStringLiteral(";;")));
}

bool QtDialogService::ExecuteFileDialog(const TFileDialogRequest& Request, String& FileName) {
  FileDialog dialog(DialogParent(), ToQString(Request.Title), ToQString(Request.InitialDir),
                    ToQString(QtFilter(Request.Filter)));
  dialog.pathMustExist = Request.Options.Contains(ofPathMustExist);
  bool save = Request.Kind == TFileDialogKind::Save;
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // A save dialog accepts any name. An open dialog demands an existing file only when
  // ofFileMustExist is set.
  if (save)
    dialog.setFileMode(QFileDialog::AnyFile);
  else
    dialog.setFileMode(Request.Options.Contains(ofFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  // Qt's overwrite confirmation is turned off unless ofOverwritePrompt asks for it.
  if (save && !Request.Options.Contains(ofOverwritePrompt)) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  // The extension goes on a name saved without one. An open dialog takes an
  // existing file by its own name: programs here have no extension, and Qt
  // would look for "name.ext" instead. A pattern ("*.exe") gives its extension.
  QString suffix = ToQString(Request.DefaultExt);
  while (suffix.startsWith(u'*') || suffix.startsWith(u'.')) suffix.remove(0, 1);
  // For example, a DefaultExt of "*.exe" is stripped to "exe" before it is set as the default
  // suffix.
  if (save && !suffix.isEmpty()) dialog.setDefaultSuffix(suffix);
  if (!FileName.empty()) dialog.selectFile(ToQString(FileName));
  // Cancelling, or accepting with nothing selected, leaves FileName unchanged. Only the first
  // selected file is returned.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  FileName = FromQString(dialog.selectedFiles().front());
  return true;
}

// Shows a critical box with a single OK button.
void QtDialogService::ShowError(const String& Text, const String& Title) {
  FittedMessageBox box(QMessageBox::Critical, LiteralTitle(ToQString(Title)), ToQString(Text), QMessageBox::Ok,
                       DialogParent());
  box.setTextFormat(Qt::PlainText);
  box.exec();
}
