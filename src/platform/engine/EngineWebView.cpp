/*
 * Builds the web view around one EnginePage, wires its helpers together, and forwards most
 * interface calls to them after an Alive check. The constructor's order matters: resources come
 * before navigation, and navigation before requests. The console handler is registered before its
 * script is inserted, and the view exists before the input watch, status line, captures and
 * downloads. Destroy takes these down in a fixed order and does its work only once, guarded by
 * page_. It runs both from the destructor and as a teardown registered with the profile store.
 */
#include "engine/EngineWebView.h"

#include <QWebEngineHistory>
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
#include "engine/EngineNavigation.h"
#include "engine/EngineOut.h"
#include "engine/EnginePage.h"
#include "engine/EnginePrintJobs.h"
#include "engine/EngineRequests.h"
#include "engine/EngineSettings.h"
#include "engine/EngineStatusLine.h"
#include "engine/EngineWebMessages.h"
#include "engine/EngineWebResources.h"

EngineWebView::EngineWebView(EngineEnvironment* environment, QWidget* host)
    : environment_(environment), profile_(environment->ProfileHandle()), settings_(Make<EngineSettings>()) {
  // The interface pointer every helper and event uses as the sender, taken once.
  auto* sender = static_cast<ICoreWebView2*>(this);
  // A parentless QObject owned here, used as the receiver of page connections, and deleted in
  // Destroy.
  context_ = new QObject;
  page_ = new EnginePage(profile_->profile, this);
  // Sets itself as the page's request interceptor.
  resources_ = std::make_unique<EngineWebResources>(sender, events_, page_);
  // Navigation connects to the page first: the others see its loads after it.
  navigation_ = std::make_unique<EngineNavigation>(sender, events_, page_, context_, console_,
                                                   [this] { ApplyNavigationSettings(); });
  const QString webMessages = QString::fromLatin1(EngineWebMessages::kName);
  // Registered under the same name whose prefix the inserted script reports with.
  console_.Register(webMessages, [this](const QString& body) { OnWebMessage(body); });
  page_->scripts().insert(EngineWebMessages::Make(console_.Prefix(webMessages)));
  // The page asks the channel about each console message and gets the channel's Take result back
  // unchanged.
  page_->ConsoleFilter = [this](const QString& message, const QString& sourceId) {
    return console_.Take(message, sourceId);
  };
  // Full-screen requests are enabled on the page; the Esc handler below is the way out this class
  // adds.
  page_->settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
  // Takes the navigation helper, so it is made after it.
  requests_ = std::make_unique<EngineRequests>(sender, events_, page_, context_, profile_, *navigation_);

  // The view is parented to the host widget; view_ is a QPointer, so it reads null if the host
  // deletes the view first.
  view_ = new QWebEngineView(host);
  view_->setPage(page_);
  view_->show();
  inputWatch_ = new EngineInputWatch(view_);
  navigation_->SetInputWatch(inputWatch_);
  // A lambda, so the setting is read at each use rather than copied now.
  inputWatch_->ZoomControlEnabled = [this] { return settings_->ZoomControlEnabled(); };
  inputWatch_->OnZoomChanged = [this] {
    if (OnUserZoomChanged) OnUserZoomChanged();
  };
  inputWatch_->OnEscape = [this] {
    // Esc leaves the page's full screen, as a browser's window does; Qt's
    // view leaves that to its host.
    if (!requests_->FullScreen() || !page_) return false;
    page_->triggerAction(QWebEnginePage::ExitFullScreen);
    return true;
  };
  statusLine_ = new EngineStatusLine(view_);
  captures_ = std::make_unique<EngineCaptureQueue>(page_, view_, context_, console_);
  devTools_ = std::make_unique<EngineDevTools>(page_, profile_->profile, sender);
  // Its handler raises DownloadStarting with this view as the sender.
  downloads_ = std::make_unique<EngineDownloads>(page_, view_, [this](ICoreWebView2DownloadStartingEventArgs* args) {
    events_.DownloadStarting.Raise(static_cast<ICoreWebView2*>(this), args);
  });

  // Set only once every helper exists, since ApplySettings writes to the page.
  settings_->OnChanged = [this] { ApplySettings(); };
  ConnectPage();
  // If the store's teardown runs Destroy first, the destructor's later call does nothing because
  // page_ is already null.
  teardownId_ = EngineProfileStore::Instance().RegisterTeardown([this] { Destroy(); });
}

EngineWebView::~EngineWebView() { Destroy(); }

void EngineWebView::Destroy() {
  // page_ is null only after a finished Destroy, so later calls return at once.
  if (!page_) return;
  // Unregistered first, so the store cannot start Destroy again partway through.
  EngineProfileStore::Instance().UnregisterTeardown(teardownId_);
  // Deleting the context cuts every page connection made with it before anything those connections
  // touch goes.
  delete context_;
  context_ = nullptr;
  // The page is detached from this client before the helpers it could call into are torn down.
  page_->DetachClient();
  // Requests stop reaching the host while the page still exists.
  resources_->Detach();
  downloads_.reset();
  captures_->AbortAll();
  devTools_.reset();
  printJobs_.reset();   // its waiting prints complete with a failure
  delete view_.data();  // takes the input watch and the status line along
  inputWatch_ = nullptr;
  statusLine_ = nullptr;
  // Pages go before their profile (and before the interceptor, which goes
  // with the web resources).
  delete page_;
  page_ = nullptr;
  settings_->Invalidate();
  navigation_->Detach();
  requests_->Detach();
  // Handlers are dropped only after every helper is detached, so none remains held by a closed
  // view.
  events_.Clear();
  OnUserZoomChanged = nullptr;
  // The profile share goes last, after the page that used it.
  profile_.reset();
}

void EngineWebView::ConnectPage() {
  // All three connections use context_ as the receiver, so Destroy disconnects them together.
  QObject::connect(page_, &QWebEnginePage::titleChanged, context_,
                   [this] { events_.DocumentTitleChanged.Raise(static_cast<ICoreWebView2*>(this), nullptr); });
  QObject::connect(page_, &QWebEnginePage::windowCloseRequested, context_,
                   [this] { events_.WindowCloseRequested.Raise(static_cast<ICoreWebView2*>(this), nullptr); });
  QObject::connect(page_, &QWebEnginePage::linkHovered, context_, [this](const QString& url) {
    // An empty string goes to the status line while the status bar is off; statusLine_ is null
    // after Destroy.
    if (statusLine_) statusLine_->ShowLink(statusBarEnabled_ ? url : QString());
  });
}

void EngineWebView::ApplySettings() {
  // Setting changes made after Destroy are ignored.
  if (!page_) return;
  page_->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, settings_->ScriptEnabled());
}

// Script dialogs, DevTools and the status bar change from the next
// navigation on, as the web view's settings promise.
void EngineWebView::ApplyNavigationSettings() {
  requests_->SetDefaultDialogs(settings_->DefaultScriptDialogs());
  devToolsEnabled_ = settings_->DevToolsEnabled();
  statusBarEnabled_ = settings_->StatusBarEnabled();
  // Turning the bar off also hides it at once.
  if (!statusBarEnabled_ && statusLine_) statusLine_->hide();
}

// ---- plain properties ----

QString EngineWebView::SourceText(const QUrl& url, const QUrl& stringDocument) {
  // With no url, or with a url equal to the non-empty stringDocument, the result is about:blank;
  // otherwise it is the fully encoded url.
  if (url.isEmpty() || (!stringDocument.isEmpty() && url == stringDocument)) return QStringLiteral("about:blank");
  return url.toString(QUrl::FullyEncoded);
}

HRESULT EngineWebView::get_Settings(ICoreWebView2Settings** settings) {
  RETURN_IF_FAILED(Alive());
  return OutRef<ICoreWebView2Settings>(settings_.Get(), settings);
}

HRESULT EngineWebView::get_Source(LPWSTR* uri) {
  RETURN_IF_FAILED(Alive());
  // The page's url passes through navigation's Shown before SourceText.
  return OutText(SourceText(navigation_->Shown(page_->url()), navigation_->StringDocument()), uri);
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
  // The full-screen state is the one the requests helper tracks, not read from the page.
  return OutBool(requests_->FullScreen(), v);
}

// ---- delegated to the helpers ----

HRESULT EngineWebView::Navigate(LPCWSTR uri) {
  RETURN_IF_FAILED(Alive());
  return navigation_->Navigate(uri);
}

HRESULT EngineWebView::NavigateToString(LPCWSTR html) {
  RETURN_IF_FAILED(Alive());
  return navigation_->NavigateToString(html);
}

HRESULT EngineWebView::NavigateWithWebResourceRequest(ICoreWebView2WebResourceRequest* request) {
  RETURN_IF_FAILED(Alive());
  return navigation_->NavigateWithWebResourceRequest(request);
}

HRESULT EngineWebView::Reload() {
  RETURN_IF_FAILED(Alive());
  return navigation_->Reload();
}

HRESULT EngineWebView::Stop() {
  RETURN_IF_FAILED(Alive());
  return navigation_->Stop();
}

HRESULT EngineWebView::GoBack() {
  RETURN_IF_FAILED(Alive());
  return navigation_->GoBack();
}

HRESULT EngineWebView::GoForward() {
  RETURN_IF_FAILED(Alive());
  return navigation_->GoForward();
}

bool EngineWebView::PageAcceptNavigation(const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame) {
  // Page client calls have no Alive check: they come from the page, which Destroy detaches from
  // this client.
  return navigation_->AcceptNavigation(url, type, isMainFrame);
}

EngineDialogAnswer EngineWebView::PageScriptDialog(COREWEBVIEW2_SCRIPT_DIALOG_KIND kind, const QUrl& origin,
                                                   const QString& message, const QString& defaultText) {
  return requests_->ScriptDialog(kind, origin, message, defaultText);
}

HRESULT EngineWebView::AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  RETURN_IF_FAILED(Alive());
  return resources_->AddFilter(uri, context);
}

HRESULT EngineWebView::RemoveWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  RETURN_IF_FAILED(Alive());
  return resources_->RemoveFilter(uri, context);
}

// ---- event registration ----

#define TARNWICK_EVENT_IMPL(Name, Handler)                                   \
  HRESULT EngineWebView::add_##Name(Handler* h, EventRegistrationToken* t) { \
    RETURN_IF_FAILED(Alive());                                               \
    return events_.Name.Add(h, t);                                           \
  }                                                                          \
  HRESULT EngineWebView::remove_##Name(EventRegistrationToken t) {           \
    RETURN_IF_FAILED(Alive());                                               \
    return events_.Name.Remove(t);                                           \
  }
// Expands to an add_ and remove_ pair for each listed event, each checking Alive and then using
// the matching list in events_.
TARNWICK_WEBVIEW_ALL_EVENTS(TARNWICK_EVENT_IMPL)
#undef TARNWICK_EVENT_IMPL
