#pragma once
// Every modal dialog of the class library goes through one service of the
// application object: Qt dialogs in the program, a scripted responder in tests.
#include "base/String.h"
#include "ui/UiTypes.h"
#include "winapi/Windows.h"

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn {
  mbYes,
  mbNo,
  mbOK,
  mbCancel,
  mbAbort,
  mbRetry,
  mbIgnore,
  mbAll,
  mbNoToAll,
  mbYesToAll,
  mbHelp,
  mbClose
};
using TMsgDlgButtons = TSet<TMsgDlgBtn>;

enum TOpenOption {
  ofReadOnly,
  ofOverwritePrompt,
  ofHideReadOnly,
  ofNoChangeDir,
  ofShowHelp,
  ofNoValidate,
  ofAllowMultiSelect,
  ofExtensionDifferent,
  ofPathMustExist,
  ofFileMustExist,
  ofCreatePrompt,
  ofShareAware,
  ofNoReadOnlyReturn,
  ofNoTestFileCreate,
  ofNoNetworkButton,
  ofNoLongNames,
  ofOldStyleDialog,
  ofNoDereferenceLinks,
  ofEnableIncludeNotify,
  ofEnableSizing,
  ofDontAddToRecent,
  ofForceShowHidden
};
using TOpenOptions = TSet<TOpenOption>;

enum class TFileDialogKind { Open, Save };

// What a file dialog is asked to show. Filter is the library's
// "Description|*.ext|Description|*.a;*.b" form; its first filter is chosen.
struct TFileDialogRequest {
  TFileDialogKind Kind = TFileDialogKind::Open;
  String Title;
  String Filter;
  String DefaultExt;
  String InitialDir;
  TOpenOptions Options;
};

// The class library's own dialog texts (its Japanese resources).
inline constexpr char16_t SMsgDlgYes[] = u"はい";
inline constexpr char16_t SMsgDlgNo[] = u"いいえ";
inline constexpr char16_t SMsgDlgOK[] = u"OK";
inline constexpr char16_t SMsgDlgCancel[] = u"キャンセル";
inline constexpr char16_t SMsgDlgConfirm[] = u"確認";
inline constexpr char16_t SMsgDlgWarning[] = u"警告";
inline constexpr char16_t SMsgDlgError[] = u"エラー";
inline constexpr char16_t SMsgDlgInformation[] = u"情報";
// The input prompt's edit field takes at most this many characters.
constexpr int InputQueryMaxLength = 255;

class TDialogService {
 public:
  virtual ~TDialogService() = default;

  // The system's message box: icon from the flags' 0xF0 bits (0x10 error,
  // 0x20 question, 0x30 warning, 0x40 information), buttons from the low
  // bits (0 OK, 1 OK/Cancel, 4 Yes/No, 3 Yes/No/Cancel); returns IDOK, IDYES, ...
  virtual int MessageBox(const String& Text, const String& Caption, UINT Flags) = 0;
  // The library's own message dialog; returns mrYes, mrNo, mrOk, mrCancel, ...
  virtual int MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) = 0;
  // One edit field preset with Value (at most 255 characters), OK and Cancel:
  // true and the edited text on OK; false and Value unchanged otherwise.
  virtual bool InputQuery(const String& Caption, const String& Prompt, String& Value) = 0;
  // True and the chosen path in FileName (preset with the dialog's FileName).
  virtual bool ExecuteFileDialog(const TFileDialogRequest& Request, String& FileName) = 0;
  // The error box (ShowException and the handler-exception box).
  virtual void ShowError(const String& Text, const String& Title) = 0;
};
