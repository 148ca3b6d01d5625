#include "ui/Application.h"

#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QIcon>
#include <QWidget>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qt/QtText.h"
#include "ui/Form.h"
#include "ui/HandlerGuard_p.h"
#include "ui/Memo.h"
#include "ui/QtDialogService.h"
#include "webview/CustomEdgeBrowser.h"

namespace {
// The library's text for an exception that is not of its own kind.
constexpr char16_t SUnknownException[] = u"不明な例外が発生しました";

TApplication* DefaultApplication() {
  static TApplication app;
  return &app;
}

std::vector<std::string> CommandLine() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  std::string cur;
  for (char c : all) {
    if (c == '\0') {
      args.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) args.push_back(cur);
  if (args.empty()) args.push_back("tarnwick");
  return args;
}
}  // namespace

TApplication* Application = DefaultApplication();

void GuardedCall(const std::function<void()>& f) {
  try {
    f();
  } catch (...) {
    if (Application) Application->HandleException(std::current_exception());
  }
}

// The Qt application this object made itself, with the arguments it keeps alive.
class TApplication::QApplicationHolder {
 public:
  QApplicationHolder() : args(CommandLine()) {
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    argc = static_cast<int>(args.size());
    app = std::make_unique<QApplication>(argc, argv.data());
  }
  std::vector<std::string> args;
  std::vector<char*> argv;
  int argc = 0;
  std::unique_ptr<QApplication> app;
};

TApplication::TApplication() : TComponent(nullptr) {
  SetEdgeBrowserExceptionSink([](std::exception_ptr e) {
    if (Application) Application->HandleException(e);
  });
}

TApplication::~TApplication() {
  DestroyComponents();
  mainForm_ = nullptr;
  // Past main Qt's own statics are gone: a Qt application still held here
  // cannot be taken down safely any more, so it is left to the process end.
  if (qtApp_) {
    (void)qtApp_.release();
    handleWindow_ = nullptr;
  }
  delete handleWindow_;
}

void TApplication::Initialize() {
  if (!QCoreApplication::instance()) {
    // Native ids for the web view's host must not make every sibling native.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    qtApp_ = std::make_unique<QApplicationHolder>();
  }
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    app->setQuitOnLastWindowClosed(false);
    // The desktop ties the windows to the program's entry by this name.
    QGuiApplication::setDesktopFileName(QFileInfo(ToQString(ExeName())).completeBaseName());
  }
  icon_.OnChange = [this] {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) QGuiApplication::setWindowIcon(icon_.Handle());
  };
  icon_.LoadFromResourceName(u"MAINICON");
  SetEdgeBrowserExceptionSink([](std::exception_ptr e) {
    if (Application) Application->HandleException(e);
  });
}

void TApplication::FormCreated(TCustomForm* form) {
  if (!mainForm_) mainForm_ = form;
}

void TApplication::FormDestroyed(TCustomForm* form) {
  if (mainForm_ == form) mainForm_ = nullptr;
}

void TApplication::Run() {
  if (terminated_) return;
  if (mainForm_) mainForm_->Show();
  if (!terminated_ && QCoreApplication::instance()) {
    QEventLoop loop;
    loop_ = &loop;
    running_ = true;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &loop, [this] { Terminate(); });
    loop.exec();
    running_ = false;
    loop_ = nullptr;
  }
}

void TApplication::Terminate() {
  terminated_ = true;
  if (loop_) loop_->quit();
}

void TApplication::ProcessMessages() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::DestroyForms() {
  DestroyComponents();
  mainForm_ = nullptr;
  // The Qt application this object made goes with the last form, while the
  // program is still inside main.
  if (qtApp_ && !running_) {
    delete handleWindow_;
    handleWindow_ = nullptr;
    qtApp_.reset();
  }
}

int TApplication::MessageBox(const String& Text, const String& Caption, UINT Flags) {
  return DialogService().MessageBox(Text, Caption, Flags);
}

void TApplication::ShowException(const Exception& E) { ShowException(E.Message()); }

void TApplication::ShowException(const String& Message) { DialogService().ShowError(Message, Title()); }

void TApplication::HandleException(std::exception_ptr E) {
  // Never lets anything out: it runs where Qt called us.
  try {
    try {
      if (E) std::rethrow_exception(E);
    } catch (const Exception& ex) {
      ShowException(ex);
    } catch (const std::exception& ex) {
      ShowException(String(SUnknownException) + u": " + FromUtf8(ex.what()));
    } catch (...) {
      ShowException(String(SUnknownException));
    }
  } catch (...) {
  }
}

String TApplication::ExeName() const {
  if (!exeName_.empty()) return exeName_;
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return String();
  return FromUtf8(std::string_view(buf, static_cast<size_t>(n)));
}

String TApplication::Title() const {
  if (!title_.empty()) return title_;
  String path = ExeName();
  size_t slash = path.find_last_of(u'/');
  String base = slash == String::npos ? path : path.substr(slash + 1);
  size_t dot = base.find_last_of(u'.');
  if (dot != String::npos && dot > 0) base.resize(dot);
  return base;
}

HWND TApplication::Handle() const {
  if (!QCoreApplication::instance()) return 0;
  if (!handleWindow_) handleWindow_ = new QWidget;
  return static_cast<HWND>(handleWindow_->winId());
}

TDialogService& TApplication::DialogService() {
  // What the memos were told to show stands there before anything modal opens.
  TMemo::FlushWaitingLines();
  if (!dialogs_) dialogs_ = std::make_shared<QtDialogService>();
  return *dialogs_;
}
