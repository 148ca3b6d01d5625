/*
 * Runs the web-view environment factory and the version query on Qt WebEngine.
 * PrepareQtWebEngineProcess edits process-wide environment variables and an application attribute
 * before the application object exists. InstallQtWebEngineRuntime registers CreateEnvironment and
 * the version query. CreateEnvironment checks its input synchronously, then finishes on the event
 * loop. There it acquires the profile for the user data folder and applies language and proxy
 * settings; the handler receives the environment from the proxy step's callback.
 */
#include "engine/QtWebEngineRuntime.h"

#include <QtWebEngineCore/qtwebenginecoreglobal.h>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QWebEngineProfile>

#include <unistd.h>

#include "engine/EngineEnvironment.h"
#include "engine/EngineProfileStore.h"
#include "engine/EngineProxy.h"
#include "qt/QtText.h"

namespace {

const char kEngineProcess[] = "QtWebEngineProcess";

void AppendFlags(const QByteArray& flags) {
  // Flags already present are skipped and new ones are joined with a blank; for example, current
  // "--a" plus "--b\n--a" gives "--a --b".
  QByteArray current = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  for (const QByteArray& flag : flags.split('\n')) {
    if (current.contains(flag)) continue;
    if (!current.isEmpty()) current += ' ';
    current += flag;
  }
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", current);
}

int MajorVersion(const QString& version) {
  bool ok = false;
  // Reads the text before the first dot, so "108.0.5359" gives 108; text that is not a number
  // gives -1.
  const int major = version.section(u'.', 0, 0).trimmed().toInt(&ok);
  return ok ? major : -1;
}

// A browser folder must hold the engine's process executable. The engine of a
// running program cannot be switched, so a folder that holds one runs on the
// installed engine.
bool HoldsEngine(const QString& folder) {
  // An empty folder means the installed engine and passes.
  if (folder.isEmpty()) return true;
  const QFileInfo exe(QDir(folder).filePath(QString::fromLatin1(kEngineProcess)));
  return exe.exists() && exe.isFile() && exe.isExecutable();
}

QString DefaultUserDataFolder() {
  const QString exe = QCoreApplication::applicationFilePath();
  // Placed next to the executable, so "app" gives "app.WebView2"; without an executable path, a
  // WebView2 folder in the working directory.
  return exe.isEmpty() ? QDir::current().filePath(QStringLiteral("WebView2")) : exe + QStringLiteral(".WebView2");
}

HRESULT CreateEnvironment(const TWebViewEnvironmentOptions& options,
                          ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  if (!handler) return E_POINTER;
  // Needs the application object, because the completion is posted to its event loop.
  if (!QCoreApplication::instance()) return E_UNEXPECTED;
  if (!HoldsEngine(ToQString(options.BrowserExecutableFolder))) return HRESULT_FILE_NOT_FOUND;
  const QString target = ToQString(options.TargetCompatibleBrowserVersion);
  if (!target.isEmpty()) {
    const int wanted = MajorVersion(target);
    if (wanted < 0) return E_INVALIDARG;
    // Fails when the engine's Chromium major version is older than the one wanted, for example 110
    // wanted against 108 present.
    if (MajorVersion(QString::fromLatin1(qWebEngineChromiumVersion())) < wanted) return HRESULT_FILE_NOT_FOUND;
  }

  // The handler is held and the options copied, because the lambda runs after this call returns.
  ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> done(handler);
  TWebViewEnvironmentOptions kept = options;
  // The completion never runs inside the call.
  QTimer::singleShot(0, [done, kept] {
    QString folder = ToQString(kept.UserDataFolder);
    if (folder.isEmpty()) folder = DefaultUserDataFolder();
    auto profile = EngineProfileStore::Instance().Acquire(folder);
    // A folder the store cannot acquire is reported to the handler as access denied.
    if (!profile) {
      done->Invoke(E_ACCESSDENIED, nullptr);
      return;
    }
    if (!kept.Language.empty()) profile->profile->setHttpAcceptLanguage(ToQString(kept.Language));
    QWebEngineProfile* qtProfile = profile->profile;
    EngineProxy::Apply(ToQString(kept.AdditionalBrowserArguments), qtProfile, [done, kept, profile] {
      auto environment = Make<EngineEnvironment>(profile, kept);
      done->Invoke(S_OK, environment.Get());
    });
  });
  // S_OK here only means the request was accepted; later failures reach the handler.
  return S_OK;
}

}  // namespace

void PrepareQtWebEngineProcess(int& argc, char** argv) {
  Q_UNUSED(argc);
  Q_UNUSED(argv);
  // Chromium's sandbox is turned off when running as root.
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  AppendFlags("--disable-background-networking\n--disable-component-update\n--disable-sync\n--no-first-run");
  // Qt splits this variable at blanks except inside double quotes, so the
  // rule must stay quoted or Chromium drops it and resolves names for real.
  if (qgetenv("TARNWICK_LOOPBACK_ONLY") == "1") AppendFlags("--host-resolver-rules=\"MAP * 127.0.0.1\"");
  // Must be set before the application object is created.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void InstallQtWebEngineRuntime() {
  SetWebViewEnvironmentFactory(&CreateEnvironment);
  SetWebViewVersionQuery([](const String& browserExecutableFolder) -> String {
    // Returns an empty string when the folder lacks the engine.
    if (!HoldsEngine(ToQString(browserExecutableFolder))) return String();
    return FromQString(QString::fromLatin1(qWebEngineChromiumVersion()));
  });
}
