#include "engine/EngineWebView.h"

#include <QAction>
#include <QTimer>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "engine/EngineCaptureQueue.h"
#include "engine/EngineDevTools.h"
#include "engine/EngineDownloads.h"
#include "engine/EngineEnvironment.h"
#include "engine/EngineInputWatch.h"
#include "engine/EngineNonce.h"
#include "engine/EngineOut.h"
#include "engine/EnginePage.h"
#include "engine/EnginePopupWindow.h"
#include "engine/EnginePrintJobs.h"
#include "engine/EngineProbeScript.h"
#include "engine/EngineRequestInterceptor.h"
#include "engine/EngineSettings.h"
#include "engine/EngineStatusLine.h"
#include "engine/EngineWebMessages.h"

EngineWebView::EngineWebView(EngineEnvironment* environment, QWidget* host)
    : environment_(environment), profile_(environment->ProfileHandle()), settings_(Make<EngineSettings>()) {
  context_ = new QObject;
  page_ = new EnginePage(profile_->profile, this);
  interceptor_ = new EngineRequestInterceptor([this](QWebEngineUrlRequestInfo& info) { OnInterceptRequest(info); });
  page_->setUrlRequestInterceptor(interceptor_);
  page_->scripts().insert(EngineProbeScript::Make());
  webMessageNonce_ = EngineNonce();
  page_->scripts().insert(EngineWebMessages::Make(webMessageNonce_));
  page_->ConsoleFilter = [this](const QString& message, const QString&) { return OnWebMessageConsole(message); };
  page_->settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);

  view_ = new QWebEngineView(host);
  view_->setPage(page_);
  view_->show();
  inputWatch_ = new EngineInputWatch(view_);
  inputWatch_->ZoomControlEnabled = [this] { return settings_->ZoomControlEnabled(); };
  inputWatch_->OnZoomChanged = [this] {
    if (OnUserZoomChanged) OnUserZoomChanged();
  };
  inputWatch_->OnEscape = [this] {
    // Esc leaves the page's full screen, as a browser's window does; Qt's
    // view leaves that to its host.
    if (!fullScreen_ || !page_) return false;
    page_->triggerAction(QWebEnginePage::ExitFullScreen);
    return true;
  };
  statusLine_ = new EngineStatusLine(view_);
  captures_ = std::make_unique<EngineCaptureQueue>(page_, view_, context_);
  devTools_ = std::make_unique<EngineDevTools>(page_, profile_->profile, static_cast<ICoreWebView2*>(this));
  downloads_ = std::make_unique<EngineDownloads>(page_, view_, [this](ICoreWebView2DownloadStartingEventArgs* args) {
    events_.DownloadStarting.Raise(static_cast<ICoreWebView2*>(this), args);
  });

  settings_->OnChanged = [this] { ApplySettings(); };
  ConnectPage();
  teardownId_ = EngineProfileStore::Instance().RegisterTeardown([this] { Destroy(); });
}

EngineWebView::~EngineWebView() { Destroy(); }

void EngineWebView::Destroy() {
  if (!page_) return;
  EngineProfileStore::Instance().UnregisterTeardown(teardownId_);
  delete context_;
  context_ = nullptr;
  page_->DetachClient();
  interceptor_->Detach();
  downloads_.reset();
  captures_->AbortAll();
  devTools_.reset();
  printJobs_.reset();  // its waiting prints complete with a failure
  delete view_.data();  // takes the input watch and the status line along
  inputWatch_ = nullptr;
  statusLine_ = nullptr;
  // Pages go before their profile.
  delete page_;
  page_ = nullptr;
  delete interceptor_;
  interceptor_ = nullptr;
  settings_->Invalidate();
  navigation_.Reset();
  events_.Clear();
  OnUserZoomChanged = nullptr;
  profile_.reset();
}

void EngineWebView::ConnectPage() {
  QObject::connect(page_, &QWebEnginePage::loadingChanged, context_,
                   [this](const QWebEngineLoadingInfo& info) { OnLoadingChanged(info); });
  QObject::connect(page_, &QWebEnginePage::urlChanged, context_, [this](const QUrl& url) { OnUrlChanged(url); });
  QObject::connect(page_, &QWebEnginePage::titleChanged, context_,
                   [this] { events_.DocumentTitleChanged.Raise(static_cast<ICoreWebView2*>(this), nullptr); });
  for (auto action : {QWebEnginePage::Back, QWebEnginePage::Forward})
    QObject::connect(page_->action(action), &QAction::changed, context_, [this] { RaiseHistoryIfChanged(); });
  QObject::connect(page_, &QWebEnginePage::newWindowRequested, context_,
                   [this](QWebEngineNewWindowRequest& request) { OnNewWindowRequested(request); });
  QObject::connect(page_, &QWebEnginePage::featurePermissionRequested, context_,
                   [this](const QUrl& origin, QWebEnginePage::Feature feature) {
                     OnFeaturePermissionRequested(origin, feature);
                   });
  QObject::connect(page_, &QWebEnginePage::renderProcessTerminated, context_,
                   [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                     OnRenderProcessTerminated(status, exitCode);
                   });
  // A process that serves the page again ends the loss of the last one (Qt
  // reports no new process id when the page's next one takes the same site).
  auto served = [this] {
    if (page_ && page_->renderProcessPid() > 0) processLost_ = false;
  };
  QObject::connect(page_, &QWebEnginePage::renderProcessPidChanged, context_, served);
  QObject::connect(page_, &QWebEnginePage::loadingChanged, context_, served);
  QObject::connect(page_, &QWebEnginePage::fullScreenRequested, context_,
                   [this](QWebEngineFullScreenRequest request) { OnFullScreenRequested(std::move(request)); });
  QObject::connect(page_, &QWebEnginePage::windowCloseRequested, context_,
                   [this] { events_.WindowCloseRequested.Raise(static_cast<ICoreWebView2*>(this), nullptr); });
  QObject::connect(page_, &QWebEnginePage::linkHovered, context_, [this](const QString& url) {
    if (statusLine_) statusLine_->ShowLink(statusBarEnabled_ ? url : QString());
  });
}

void EngineWebView::ApplySettings() {
  if (!page_) return;
  page_->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, settings_->ScriptEnabled());
}

// Script dialogs, DevTools and the status bar change from the next
// navigation on, as the web view's settings promise.
void EngineWebView::ApplyNavigationSettings() {
  defaultDialogs_ = settings_->DefaultScriptDialogs();
  devToolsEnabled_ = settings_->DevToolsEnabled();
  statusBarEnabled_ = settings_->StatusBarEnabled();
  if (!statusBarEnabled_ && statusLine_) statusLine_->hide();
}

// ---- plain properties ----

QString EngineWebView::SourceText(const QUrl& url, const QUrl& stringDocument) {
  if (url.isEmpty() || (!stringDocument.isEmpty() && url == stringDocument)) return QStringLiteral("about:blank");
  return url.toString(QUrl::FullyEncoded);
}

HRESULT EngineWebView::get_Settings(ICoreWebView2Settings** settings) {
  RETURN_IF_FAILED(Alive());
  return OutRef<ICoreWebView2Settings>(settings_.Get(), settings);
}

HRESULT EngineWebView::get_Source(LPWSTR* uri) {
  RETURN_IF_FAILED(Alive());
  return OutText(SourceText(navigation_.Shown(page_->url()), navigation_.StringDocument()), uri);
}

HRESULT EngineWebView::CapturePreview(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT format, IStream* stream,
                                      ICoreWebView2CapturePreviewCompletedHandler* handler) {
  RETURN_IF_FAILED(Alive());
  return captures_->Start(format, stream, handler);
}

HRESULT EngineWebView::get_DocumentTitle(LPWSTR* title) {
  RETURN_IF_FAILED(Alive());
  return OutText(page_->title(), title);
}

HRESULT EngineWebView::get_BrowserProcessId(UINT* pid) {
  RETURN_IF_FAILED(Alive());
  return Out(static_cast<UINT>(page_->renderProcessPid()), pid);
}

HRESULT EngineWebView::get_CanGoBack(BOOL* v) {
  RETURN_IF_FAILED(Alive());
  return OutBool(page_->history()->canGoBack(), v);
}

HRESULT EngineWebView::get_CanGoForward(BOOL* v) {
  RETURN_IF_FAILED(Alive());
  return OutBool(page_->history()->canGoForward(), v);
}

HRESULT EngineWebView::get_ContainsFullScreenElement(BOOL* v) {
  RETURN_IF_FAILED(Alive());
  return OutBool(fullScreen_, v);
}

// ---- event registration ----

#define TARNWICK_EVENT_IMPL(Name, Handler)                                  \
  HRESULT EngineWebView::add_##Name(Handler* h, EventRegistrationToken* t) { \
    RETURN_IF_FAILED(Alive());                                                       \
    return events_.Name.Add(h, t);                                          \
  }                                                                         \
  HRESULT EngineWebView::remove_##Name(EventRegistrationToken t) {          \
    RETURN_IF_FAILED(Alive());                                                       \
    return events_.Name.Remove(t);                                          \
  }
TARNWICK_WEBVIEW_ALL_EVENTS(TARNWICK_EVENT_IMPL)
#undef TARNWICK_EVENT_IMPL
