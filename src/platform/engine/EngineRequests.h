#pragma once
// What a page asks of its host: new windows, permissions, script dialogs,
// full screen, and the end of its process.
#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>

#include <memory>
#include <vector>

#include "engine/EnginePageClient.h"
#include "engine/EnginePopupWindow.h"
#include "engine/EngineProfileStore.h"
#include "webview/EventList.h"
#include "webview/WebView2.h"

class EngineNavigation;
class EnginePage;
class QObject;
class QWebEngineFullScreenRequest;
class QWebEngineNewWindowRequest;

class EngineRequests {
 public:
  // context: the web view's connection context (connections and timers go
  // with it); navigation: the web view's, for the source and user gestures.
  EngineRequests(ICoreWebView2* sender, WebViewEventLists& events, EnginePage* page, QObject* context,
                 std::shared_ptr<EngineProfileStore::Handle> profile, EngineNavigation& navigation);
  EngineRequests(const EngineRequests&) = delete;
  EngineRequests& operator=(const EngineRequests&) = delete;

  // The page is gone: nothing is raised any more.
  void Detach();
  // Whether the page's own script dialogs show, as of the navigation under way.
  void SetDefaultDialogs(bool on) { defaultDialogs_ = on; }
  EngineDialogAnswer ScriptDialog(COREWEBVIEW2_SCRIPT_DIALOG_KIND kind, const QUrl& origin, const QString& message,
                                  const QString& defaultText);
  bool FullScreen() const { return fullScreen_; }

 private:
  void OnNewWindowRequested(QWebEngineNewWindowRequest& request);
  void OnFeaturePermissionRequested(const QUrl& origin, QWebEnginePage::Feature feature);
  void OnRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode);
  void OnFullScreenRequested(QWebEngineFullScreenRequest request);

  ICoreWebView2* sender_;
  WebViewEventLists& events_;
  EnginePage* page_;
  QObject* context_;
  std::shared_ptr<EngineProfileStore::Handle> profile_;
  EngineNavigation& navigation_;
  bool defaultDialogs_ = true;
  std::vector<QPointer<EnginePopupWindow>> popups_;
  bool fullScreen_ = false;
  // The page's process ended and no other has served it since: its failure
  // has been reported.
  bool processLost_ = false;
};
