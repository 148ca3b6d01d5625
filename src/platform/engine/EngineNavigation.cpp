// Navigation of the web view: starting (with the engine's own ids and
// user-gesture flags), content loading, source, history, completion.
#include <QAction>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>

#include "engine/EngineInputWatch.h"
#include "engine/EngineNavigationArgs.h"
#include "engine/EnginePage.h"
#include "engine/EngineProbeScript.h"
#include "engine/EngineSettings.h"
#include "engine/EngineCaptureQueue.h"
#include "engine/EngineWebResourceRequest.h"
#include "engine/EngineWebView.h"
#include "qt/QtText.h"
#include "webview/Stream.h"

namespace {

// A link click or form post this soon after a real press counts as the user's.
constexpr qint64 kGestureWindowMs = 1000;
// NavigateToString's limit, as setHtml has it.
constexpr qsizetype kMaxStringDocumentBytes = 2 * 1024 * 1024;

COREWEBVIEW2_WEB_ERROR_STATUS ErrorStatus(const QWebEngineLoadingInfo& info) {
  if (info.status() == QWebEngineLoadingInfo::LoadStoppedStatus) return COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED;
  if (info.errorDomain() == QWebEngineLoadingInfo::CertificateErrorDomain)
    return COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_IS_INVALID;
  if (info.errorDomain() != QWebEngineLoadingInfo::InternalErrorDomain &&
      info.errorDomain() != QWebEngineLoadingInfo::ConnectionErrorDomain &&
      info.errorDomain() != QWebEngineLoadingInfo::DnsErrorDomain)
    return COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
  switch (info.errorCode()) {  // Chromium's net error codes
    case -3: return COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED;
    case -7: return COREWEBVIEW2_WEB_ERROR_STATUS_TIMEOUT;
    case -100: return COREWEBVIEW2_WEB_ERROR_STATUS_DISCONNECTED;
    case -101: return COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_RESET;
    case -102: return COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT;
    case -103: return COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED;
    case -105: return COREWEBVIEW2_WEB_ERROR_STATUS_HOST_NAME_NOT_RESOLVED;
    case -109: return COREWEBVIEW2_WEB_ERROR_STATUS_SERVER_UNREACHABLE;
    case -310: return COREWEBVIEW2_WEB_ERROR_STATUS_REDIRECT_FAILED;
    case -320: return COREWEBVIEW2_WEB_ERROR_STATUS_ERROR_HTTP_INVALID_SERVER_RESPONSE;
    default: return COREWEBVIEW2_WEB_ERROR_STATUS_UNEXPECTED_ERROR;
  }
}

bool IsGestureType(QWebEnginePage::NavigationType type) {
  return type == QWebEnginePage::NavigationTypeLinkClicked || type == QWebEnginePage::NavigationTypeFormSubmitted;
}

}  // namespace

// ---- host calls ----

HRESULT EngineWebView::Navigate(LPCWSTR uri) {
  RETURN_IF_FAILED(Alive());
  if (!uri) return E_POINTER;
  const QUrl url(ToQString(uri), QUrl::StrictMode);
  if (!url.isValid() || url.isRelative()) return E_INVALIDARG;
  const QString scheme = url.scheme().toLower();
  if ((scheme == u"http" || scheme == u"https") && url.host().isEmpty()) return E_INVALIDARG;
  if (scheme == u"edge") {
    if (url.host().compare(u"crash", Qt::CaseInsensitive) != 0) return E_INVALIDARG;
    QTimer::singleShot(0, context_, [this] { CrashPageProcess(); });
    return S_OK;
  }
  // Some of Chromium's own pages end the whole process; none is reachable.
  if (scheme == u"chrome" || scheme == u"chrome-devtools" || scheme == u"devtools") return E_ACCESSDENIED;
  navigation_.MarkHostNavigation();
  page_->load(url);
  return S_OK;
}

HRESULT EngineWebView::NavigateToString(LPCWSTR html) {
  RETURN_IF_FAILED(Alive());
  if (!html) return E_POINTER;
  const QString text = ToQString(html);
  if (text.toUtf8().size() > kMaxStringDocumentBytes) return E_INVALIDARG;
  navigation_.MarkHostNavigation();
  navigation_.ExpectString();
  page_->setHtml(text);
  return S_OK;
}

// The body is read whole from the start of the request's stream now; the
// request then keeps a copy of its own, so nothing can read through the
// caller's stream after this call.
HRESULT EngineWebView::NavigateWithWebResourceRequest(ICoreWebView2WebResourceRequest* request) {
  RETURN_IF_FAILED(Alive());
  auto* ours = dynamic_cast<EngineWebResourceRequest*>(request);
  if (!ours) return E_INVALIDARG;
  const QUrl url(ToQString(ours->Uri()), QUrl::StrictMode);
  if (!url.isValid() || url.isRelative()) return E_INVALIDARG;
  const QString method = ToQString(ours->Method()).toUpper();
  if (method != u"GET" && method != u"POST") return E_INVALIDARG;
  QByteArray body;
  if (IStream* content = ours->Content()) {
    if (FAILED(content->Seek(0, soBeginning, nullptr))) return E_INVALIDARG;
    char buffer[64 * 1024];
    for (;;) {
      ULONG got = 0;
      if (FAILED(content->Read(buffer, sizeof buffer, &got)) || got == 0) break;
      body.append(buffer, static_cast<qsizetype>(got));
    }
    auto copy = new TMemoryStream;
    copy->WriteData(body.constData(), body.size());
    ours->put_Content(ComPtr<IStream>(new TStreamAdapter(copy, soOwned)).Get());
  }
  QWebEngineHttpRequest http(url, method == u"POST" ? QWebEngineHttpRequest::Post : QWebEngineHttpRequest::Get);
  for (const auto& [name, value] : ours->HeaderObject()->All())
    http.setHeader(ToQString(name).toLatin1(), ToQString(value).toUtf8());
  if (method == u"POST") http.setPostData(body);
  navigation_.MarkHostNavigation();
  page_->load(http);
  return S_OK;
}

HRESULT EngineWebView::Reload() {
  RETURN_IF_FAILED(Alive());
  navigation_.MarkHostNavigation();
  page_->triggerAction(QWebEnginePage::Reload);
  return S_OK;
}

HRESULT EngineWebView::Stop() {
  RETURN_IF_FAILED(Alive());
  page_->triggerAction(QWebEnginePage::Stop);
  return S_OK;
}

// history()->back() rather than the view's action: after a script navigation
// without a gesture the action silently does nothing.
HRESULT EngineWebView::GoBack() {
  RETURN_IF_FAILED(Alive());
  if (!page_->history()->canGoBack()) return S_OK;
  navigation_.MarkHostNavigation();
  page_->history()->back();
  return S_OK;
}

HRESULT EngineWebView::GoForward() {
  RETURN_IF_FAILED(Alive());
  if (!page_->history()->canGoForward()) return S_OK;
  navigation_.MarkHostNavigation();
  page_->history()->forward();
  return S_OK;
}

// The crash address: the page's process ends through Chromium's own crash
// page, announced like any navigation.
void EngineWebView::CrashPageProcess() {
  if (!page_) return;
  if (navigation_.Current()) CompleteNavigation(false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED);
  if (RaiseStarting(navigation_.Begin(QUrl(QStringLiteral("edge://crash")), true))) {
    CompleteNavigation(false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED);
    return;
  }
  if (auto& current = navigation_.Current()) current->loading = true;
  // The crash page never becomes a page of its own: the address stays the
  // page that was on show, so a recreated web view can open it again.
  navigation_.NoteCrash(page_->url());
  page_->load(QUrl(QStringLiteral("chrome://crash")));
}

// ---- user gestures ----

bool EngineWebView::RecentUserGesture() const {
  const qint64 since = inputWatch_ ? inputWatch_->SinceLastGesture() : -1;
  return since >= 0 && since <= kGestureWindowMs;
}

// ---- raising ----

bool EngineWebView::RaiseStarting(const Navigation& nav) {
  auto args = Make<EngineNavigationStartingArgs>(FromQString(nav.url.toString(QUrl::FullyEncoded)),
                                                 nav.userInitiated, nav.redirected, nav.id);
  events_.NavigationStarting.Raise(static_cast<ICoreWebView2*>(this), args.Get());
  return args->Cancelled();
}

bool EngineWebView::RaiseFrameStarting(const FrameNavigation& frame, bool userInitiated) {
  auto args = Make<EngineNavigationStartingArgs>(FromQString(frame.url.toString(QUrl::FullyEncoded)), userInitiated,
                                                 false, frame.id);
  events_.FrameNavigationStarting.Raise(static_cast<ICoreWebView2*>(this), args.Get());
  return args->Cancelled();
}

void EngineWebView::CompleteNavigation(bool success, COREWEBVIEW2_WEB_ERROR_STATUS status) {
  if (!navigation_.Current()) return;
  const UINT64 id = navigation_.End();
  auto args = Make<EngineNavigationCompletedArgs>(success, status, id);
  events_.NavigationCompleted.Raise(static_cast<ICoreWebView2*>(this), args.Get());
}

void EngineWebView::CompleteFrame(UINT64 id, bool success, COREWEBVIEW2_WEB_ERROR_STATUS status) {
  if (!page_) return;
  auto args = Make<EngineNavigationCompletedArgs>(success, status, id);
  events_.FrameNavigationCompleted.Raise(static_cast<ICoreWebView2*>(this), args.Get());
}

void EngineWebView::RaiseContentLoading(bool errorPage) {
  auto& current = navigation_.Current();
  if (!current || current->contentLoading) return;
  current->contentLoading = true;
  auto args = Make<EngineContentLoadingArgs>(errorPage, current->id);
  events_.ContentLoading.Raise(static_cast<ICoreWebView2*>(this), args.Get());
  RaiseHistoryChanged();
}

void EngineWebView::RaiseHistoryChanged() {
  if (!page_) return;
  navigation_.NoteHistory(page_->history()->canGoBack(), page_->history()->canGoForward());
  events_.HistoryChanged.Raise(static_cast<ICoreWebView2*>(this), nullptr);
}

void EngineWebView::RaiseHistoryIfChanged() {
  if (!page_) return;
  if (!navigation_.HistoryDiffers(page_->history()->canGoBack(), page_->history()->canGoForward())) return;
  RaiseHistoryChanged();
}

// ---- what Qt reports ----

bool EngineWebView::PageAcceptNavigation(const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame) {
  if (!isMainFrame) {
    const FrameNavigation frame{navigation_.NextId(), url};
    if (RaiseFrameStarting(frame, IsGestureType(type) && RecentUserGesture())) {
      const UINT64 id = frame.id;
      QTimer::singleShot(0, context_,
                         [this, id] { CompleteFrame(id, false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED); });
      return false;
    }
    navigation_.AddFrame(frame);
    return true;
  }

  auto& current = navigation_.Current();
  if (type == QWebEnginePage::NavigationTypeRedirect && current) {
    // A redirect keeps its navigation's id and user-gesture flag.
    current->url = url;
    current->redirected = true;
    if (RaiseStarting(*current)) {
      navigation_.NoteCancelled(url);
      CompleteNavigation(false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED);
      return false;
    }
    return true;
  }

  const bool host = navigation_.TakeHostNavigation();
  if (current) CompleteNavigation(false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED);  // replaced
  navigation_.ClearFrames();
  auto& begun = navigation_.Begin(url, host || (IsGestureType(type) && RecentUserGesture()));
  begun.fromString = navigation_.TakeStringDocument(url);
  const Navigation nav = begun;
  // Dialog settings apply from the next navigation on.
  ApplyNavigationSettings();
  if (RaiseStarting(nav)) {
    navigation_.NoteCancelled(url);
    if (current && current->id == nav.id) {
      navigation_.End();
      const UINT64 id = nav.id;
      // Reported after the handler's own work, as a completion of its own.
      QTimer::singleShot(0, context_, [this, id] {
        auto args = Make<EngineNavigationCompletedArgs>(false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED, id);
        events_.NavigationCompleted.Raise(static_cast<ICoreWebView2*>(this), args.Get());
      });
    }
    return false;
  }
  return true;
}

void EngineWebView::OnLoadingChanged(const QWebEngineLoadingInfo& info) {
  // The load start and abort of a navigation that was cancelled.
  const bool stale = navigation_.IsCancelledLoad(info.url());
  auto& current = navigation_.Current();
  if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
    if (stale) return;
    if (current && (!current->loading || current->url == info.url())) {
      current->loading = true;
      return;
    }
    // A navigation Qt never asked us about (about:blank, Chromium's pages).
    const bool host = navigation_.TakeHostNavigation();
    if (current) CompleteNavigation(false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED);
    auto& begun = navigation_.Begin(info.url(), host);
    begun.loading = true;
    const Navigation nav = begun;
    ApplyNavigationSettings();
    if (RaiseStarting(nav) && page_) page_->triggerAction(QWebEnginePage::Stop);
    return;
  }
  if (stale) {
    navigation_.ClearCancelled();
    return;
  }
  if (!current) return;
  const bool success = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus;
  if (info.status() != QWebEngineLoadingInfo::LoadStoppedStatus || current->committed) RaiseContentLoading(info.isErrorPage());
  CompleteNavigation(success, success ? COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN : ErrorStatus(info));
}

void EngineWebView::OnUrlChanged(const QUrl& url) {
  Q_UNUSED(url);
  if (auto& current = navigation_.Current(); current && !current->committed) {
    current->committed = true;
    auto args = Make<EngineSourceChangedArgs>(true);
    events_.SourceChanged.Raise(static_cast<ICoreWebView2*>(this), args.Get());
    return;
  }
  // A fragment or history-API change inside the same document.
  auto args = Make<EngineSourceChangedArgs>(false);
  events_.SourceChanged.Raise(static_cast<ICoreWebView2*>(this), args.Get());
  RaiseHistoryChanged();
}

void EngineWebView::OnProbeMessage(const QString& kind, const QString& href) {
  if (kind == u"content") {
    const auto& current = navigation_.Current();
    if (current && (current->committed || QUrl(href) == current->url))
      RaiseContentLoading(href.startsWith(u"chrome-error:"));
    return;
  }
  if (kind == u"domcontent") {
    const auto& current = navigation_.Current();
    auto args = Make<EngineDOMContentLoadedArgs>(current ? current->id : 0);
    events_.DOMContentLoaded.Raise(static_cast<ICoreWebView2*>(this), args.Get());
    return;
  }
  if (kind != u"frameloaded") return;
  if (auto frame = navigation_.TakeLoadedFrame(QUrl(href), href.startsWith(u"chrome-error:"))) {
    const auto [id, loaded] = *frame;
    CompleteFrame(id, loaded, loaded ? COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN : COREWEBVIEW2_WEB_ERROR_STATUS_UNEXPECTED_ERROR);
  }
}

void EngineWebView::PageConsoleMessage(const QString& message, const QString& sourceId) {
  QString kind, href;
  if (EngineProbeScript::Parse(message, sourceId, &kind, &href)) {
    OnProbeMessage(kind, href);
    return;
  }
  static const QString painted = QStringLiteral("tarnwick-painted:");
  if (message.startsWith(painted)) captures_->OnPainted(message.mid(painted.size()).toInt());
}
