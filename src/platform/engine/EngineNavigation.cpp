// Navigation of the web view: starting (with the engine's own ids and
// user-gesture flags), content loading, source, history, completion.
#include "engine/EngineNavigation.h"

#include <QAction>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScriptCollection>

#include "engine/EngineConsoleChannel.h"
#include "engine/EngineInputWatch.h"
#include "engine/EngineNavigationArgs.h"
#include "engine/EnginePage.h"
#include "engine/EngineProbeScript.h"
#include "engine/EngineWebResourceRequest.h"
#include "qt/QtText.h"
#include "webview/Stream.h"

namespace {

// A link click or form post this soon after a real press counts as the user's.
constexpr qint64 kGestureWindowMs = 1000;
// NavigateToString's limit, as setHtml has it.
constexpr qsizetype kMaxStringDocumentBytes = 2 * 1024 * 1024;

// Maps a failed or stopped load to a WebView2 status. A stop counts as a cancel, and every
// certificate error maps to one status. Only internal, connection and DNS errors are looked at by
// code; any other domain gives UNKNOWN.
COREWEBVIEW2_WEB_ERROR_STATUS ErrorStatus(const QWebEngineLoadingInfo& info) {
  if (info.status() == QWebEngineLoadingInfo::LoadStoppedStatus)
    return COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED;
  if (info.errorDomain() == QWebEngineLoadingInfo::CertificateErrorDomain)
    return COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_IS_INVALID;
  if (info.errorDomain() != QWebEngineLoadingInfo::InternalErrorDomain &&
      info.errorDomain() != QWebEngineLoadingInfo::ConnectionErrorDomain &&
      info.errorDomain() != QWebEngineLoadingInfo::DnsErrorDomain)
    return COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
  // A code not listed in these three domains gives UNEXPECTED_ERROR rather than UNKNOWN.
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

// Only link clicks and form posts can count as the user's; every other navigation type never does
// here, whatever the last press was.
bool IsGestureType(QWebEnginePage::NavigationType type) {
  return type == QWebEnginePage::NavigationTypeLinkClicked || type == QWebEnginePage::NavigationTypeFormSubmitted;
}

}  // namespace

// Registers the probe script's console channel, injects the script, and follows Qt's loading, URL
// and back/forward action signals. The connections are tied to context_, but the lambdas capture
// this, so they rely on context_ ending no later than this object.
EngineNavigation::EngineNavigation(ICoreWebView2* sender, WebViewEventLists& events, EnginePage* page, QObject* context,
                                   EngineConsoleChannel& console, std::function<void()> onStarting)
    : sender_(sender), events_(events), page_(page), context_(context), onStarting_(std::move(onStarting)) {
  const QString probe = QString::fromLatin1(EngineProbeScript::kName);
  console.Register(probe, [this](const QString& body) { OnProbeReport(body); });
  // The probe reports through console messages carrying this prefix; OnProbeReport turns them into
  // content, domcontent and frameloaded reports.
  page_->scripts().insert(EngineProbeScript::Make(console.Prefix(probe)));
  QObject::connect(page_, &QWebEnginePage::loadingChanged, context_,
                   [this](const QWebEngineLoadingInfo& info) { OnLoadingChanged(info); });
  QObject::connect(page_, &QWebEnginePage::urlChanged, context_, [this](const QUrl& url) { OnUrlChanged(url); });
  // The back and forward actions' changed signals serve only as a hint; RaiseHistoryIfChanged
  // raises only when canGoBack or canGoForward differ from what was last reported.
  for (auto action : {QWebEnginePage::Back, QWebEnginePage::Forward})
    QObject::connect(page_->action(action), &QAction::changed, context_, [this] { RaiseHistoryIfChanged(); });
}

// After this, CompleteFrame, RaiseHistoryChanged and CrashPageProcess return early, and the
// tracker is reset.
void EngineNavigation::Detach() {
  page_ = nullptr;
  inputWatch_ = nullptr;
  onStarting_ = nullptr;
  tracker_.Reset();
}

// Frames still in flight are dropped without completions of their own, while a main navigation
// still open completes as failed with CONNECTION_ABORTED.
void EngineNavigation::AbortForLostProcess() {
  tracker_.ClearFrames();
  if (tracker_.Current()) CompleteNavigation(false, COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED);
}

// ---- host calls ----

HRESULT EngineNavigation::Navigate(LPCWSTR uri) {
  if (!uri) return E_POINTER;
  // StrictMode refuses malformed input instead of repairing it. A relative address such as
  // "page.html" fails, and http or https needs a host, so "http:foo" is refused.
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
  // Marks the next navigation that starts as host-made; AcceptNavigation or OnLoadingChanged takes
  // the mark to set the user-initiated flag.
  tracker_.MarkHostNavigation();
  page_->load(url);
  return S_OK;
}

HRESULT EngineNavigation::NavigateToString(LPCWSTR html) {
  if (!html) return E_POINTER;
  const QString text = ToQString(html);
  // The limit counts UTF-8 bytes, not characters: a million characters of three bytes each, about
  // 3 MB, is refused.
  if (text.toUtf8().size() > kMaxStringDocumentBytes) return E_INVALIDARG;
  tracker_.MarkHostNavigation();
  // Lets the navigation that starts next be flagged as coming from a string, through
  // TakeStringDocument.
  tracker_.ExpectString();
  page_->setHtml(text);
  return S_OK;
}

// The body is read whole from the start of the request's stream now; the
// request then keeps a copy of its own, so nothing can read through the
// caller's stream after this call.
HRESULT EngineNavigation::NavigateWithWebResourceRequest(ICoreWebView2WebResourceRequest* request) {
  // Only request objects this engine made can be navigated, since the URI, method, content and
  // headers are read through its own accessors.
  auto* ours = dynamic_cast<EngineWebResourceRequest*>(request);
  if (!ours) return E_INVALIDARG;
  const QUrl url(ToQString(ours->Uri()), QUrl::StrictMode);
  if (!url.isValid() || url.isRelative()) return E_INVALIDARG;
  // The method is compared upper-cased, so "post" works; anything but GET or POST is refused.
  const QString method = ToQString(ours->Method()).toUpper();
  if (method != u"GET" && method != u"POST") return E_INVALIDARG;
  QByteArray body;
  if (IStream* content = ours->Content()) {
    // A stream that cannot seek to its start is refused, while a failed read just ends the body
    // where it stopped.
    if (FAILED(content->Seek(0, soBeginning, nullptr))) return E_INVALIDARG;
    char buffer[64 * 1024];
    for (;;) {
      ULONG got = 0;
      if (FAILED(content->Read(buffer, sizeof buffer, &got)) || got == 0) break;
      body.append(buffer, static_cast<qsizetype>(got));
    }
    auto copy = new TMemoryStream;
    copy->WriteData(body.constData(), body.size());
    // soOwned hands the memory stream to the adapter, which the request then holds in place of the
    // caller's stream.
    ours->put_Content(ComPtr<IStream>(new TStreamAdapter(copy, soOwned)).Get());
  }
  QWebEngineHttpRequest http(url, method == u"POST" ? QWebEngineHttpRequest::Post : QWebEngineHttpRequest::Get);
  for (const auto& [name, value] : ours->HeaderObject()->All())
    http.setHeader(ToQString(name).toLatin1(), ToQString(value).toUtf8());
  if (method == u"POST") http.setPostData(body);
  tracker_.MarkHostNavigation();
  page_->load(http);
  return S_OK;
}

// A reload counts as host-made, just like Navigate; Stop marks nothing because it starts no
// navigation.
HRESULT EngineNavigation::Reload() {
  tracker_.MarkHostNavigation();
  page_->triggerAction(QWebEnginePage::Reload);
  return S_OK;
}

HRESULT EngineNavigation::Stop() {
  page_->triggerAction(QWebEnginePage::Stop);
  return S_OK;
}

// history()->back() rather than the view's action: after a script navigation
// without a gesture the action silently does nothing.
HRESULT EngineNavigation::GoBack() {
  // With no history in that direction the call does nothing and returns S_OK, so no host mark is
  // left over for a later, unrelated navigation to take.
  if (!page_->history()->canGoBack()) return S_OK;
  tracker_.MarkHostNavigation();
  page_->history()->back();
  return S_OK;
}

HRESULT EngineNavigation::GoForward() {
  if (!page_->history()->canGoForward()) return S_OK;
  tracker_.MarkHostNavigation();
  page_->history()->forward();
  return S_OK;
}

// The crash address: the page's process ends through Chromium's own crash
// page, announced like any navigation.
void EngineNavigation::CrashPageProcess() {
  // The web view may have been detached before this queued call ran.
  if (!page_) return;
  // A navigation still open is completed as cancelled first, because the crash begins a navigation
  // of its own.
  if (tracker_.Current()) CompleteNavigation(false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED);
  // The crash is raised as user-initiated. A handler that cancels it gets an immediate failed
  // completion, and the page's process is left running.
  if (RaiseStarting(tracker_.Begin(QUrl(QStringLiteral("edge://crash")), true))) {
    CompleteNavigation(false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED);
    return;
  }
  if (auto& current = tracker_.Current()) current->loading = true;
  // The crash page never becomes a page of its own: the address stays the
  // page that was on show, so a recreated web view can open it again.
  tracker_.NoteCrash(page_->url());
  page_->load(QUrl(QStringLiteral("chrome://crash")));
}

// ---- user gestures ----

bool EngineNavigation::RecentUserGesture() const {
  // Without an input watch there is no gesture; otherwise a press at most 1000 ms ago counts, so
  // 1000 ms counts and 1001 ms does not.
  const qint64 since = inputWatch_ ? inputWatch_->SinceLastGesture() : -1;
  return since >= 0 && since <= kGestureWindowMs;
}

// ---- raising ----

bool EngineNavigation::RaiseStarting(const Navigation& nav) {
  // The URL goes to the host fully percent-encoded; the result is whether any handler set Cancel,
  // read after every handler has run.
  auto args = Make<EngineNavigationStartingArgs>(FromQString(nav.url.toString(QUrl::FullyEncoded)), nav.userInitiated,
                                                 nav.redirected, nav.id);
  events_.NavigationStarting.Raise(sender_, args.Get());
  return args->Cancelled();
}

bool EngineNavigation::RaiseFrameStarting(const FrameNavigation& frame, bool userInitiated) {
  auto args = Make<EngineNavigationStartingArgs>(FromQString(frame.url.toString(QUrl::FullyEncoded)), userInitiated,
                                                 false, frame.id);
  events_.FrameNavigationStarting.Raise(sender_, args.Get());
  return args->Cancelled();
}

// Does nothing when no navigation is open, so a second call raises no second completion; the id is
// taken from the tracker through End before the event is raised.
void EngineNavigation::CompleteNavigation(bool success, COREWEBVIEW2_WEB_ERROR_STATUS status) {
  if (!tracker_.Current()) return;
  const UINT64 id = tracker_.End();
  auto args = Make<EngineNavigationCompletedArgs>(success, status, id);
  events_.NavigationCompleted.Raise(sender_, args.Get());
}

// The id is the one given when the frame started; nothing is raised after Detach.
void EngineNavigation::CompleteFrame(UINT64 id, bool success, COREWEBVIEW2_WEB_ERROR_STATUS status) {
  if (!page_) return;
  auto args = Make<EngineNavigationCompletedArgs>(success, status, id);
  events_.FrameNavigationCompleted.Raise(sender_, args.Get());
}

// Raised at most once per navigation, guarded by contentLoading. It can be reached from the
// probe's content report or from the end of the load, whichever comes first, and is always
// followed by a history change.
void EngineNavigation::RaiseContentLoading(bool errorPage) {
  auto& current = tracker_.Current();
  if (!current || current->contentLoading) return;
  current->contentLoading = true;
  auto args = Make<EngineContentLoadingArgs>(errorPage, current->id);
  events_.ContentLoading.Raise(sender_, args.Get());
  RaiseHistoryChanged();
}

// Records the back/forward state it reports, so RaiseHistoryIfChanged can skip repeats; the event
// carries no arguments.
void EngineNavigation::RaiseHistoryChanged() {
  if (!page_) return;
  tracker_.NoteHistory(page_->history()->canGoBack(), page_->history()->canGoForward());
  events_.HistoryChanged.Raise(sender_, nullptr);
}

void EngineNavigation::RaiseHistoryIfChanged() {
  if (!page_) return;
  if (!tracker_.HistoryDiffers(page_->history()->canGoBack(), page_->history()->canGoForward())) return;
  RaiseHistoryChanged();
}

// ---- what Qt reports ----

bool EngineNavigation::AcceptNavigation(const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame) {
  // Subframe navigations get their own ids and events and never touch the main navigation. A
  // cancelled one is refused to Qt, and its failed completion is queued so it arrives after the
  // starting handlers have returned.
  if (!isMainFrame) {
    const FrameNavigation frame{tracker_.NextId(), url};
    if (RaiseFrameStarting(frame, IsGestureType(type) && RecentUserGesture())) {
      const UINT64 id = frame.id;
      QTimer::singleShot(0, context_,
                         [this, id] { CompleteFrame(id, false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED); });
      return false;
    }
    tracker_.AddFrame(frame);
    return true;
  }

  auto& current = tracker_.Current();
  // A redirect with no open navigation falls through and starts a new one.
  if (type == QWebEnginePage::NavigationTypeRedirect && current) {
    // A redirect keeps its navigation's id and user-gesture flag.
    current->url = url;
    current->redirected = true;
    if (RaiseStarting(*current)) {
      // The cancelled URL is remembered, so OnLoadingChanged ignores the load start and stop Qt
      // may still report for it.
      tracker_.NoteCancelled(url);
      CompleteNavigation(false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED);
      return false;
    }
    return true;
  }

  // The host mark is taken whether or not it applies, so it covers at most one navigation.
  const bool host = tracker_.TakeHostNavigation();
  if (current) CompleteNavigation(false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED);  // replaced
  tracker_.ClearFrames();
  // A host call always counts as user-initiated; a page navigation counts only for a link click or
  // form post inside the gesture window. A link clicked 300 ms after a mouse press counts, while
  // one followed by script 5 s after the last press does not.
  auto& begun = tracker_.Begin(url, host || (IsGestureType(type) && RecentUserGesture()));
  begun.fromString = tracker_.TakeStringDocument(url);
  // A copy is raised, so handlers that change the tracker cannot change what is being reported.
  const Navigation nav = begun;
  // Dialog settings apply from the next navigation on.
  if (onStarting_) onStarting_();
  if (RaiseStarting(nav)) {
    tracker_.NoteCancelled(url);
    // Checked again after the handlers ran: if one started another navigation, the current id
    // differs and that navigation is left alone; otherwise the cancelled one is closed here.
    if (current && current->id == nav.id) {
      tracker_.End();
      const UINT64 id = nav.id;
      // Reported after the handler's own work, as a completion of its own.
      QTimer::singleShot(0, context_, [this, id] {
        auto args = Make<EngineNavigationCompletedArgs>(false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED, id);
        events_.NavigationCompleted.Raise(sender_, args.Get());
      });
    }
    return false;
  }
  return true;
}

void EngineNavigation::OnLoadingChanged(const QWebEngineLoadingInfo& info) {
  // The load start and abort of a navigation that was cancelled.
  const bool stale = tracker_.IsCancelledLoad(info.url());
  auto& current = tracker_.Current();
  // A load start joins the open navigation when that one has not begun loading yet or is loading
  // this same URL.
  if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
    if (stale) return;
    if (current && (!current->loading || current->url == info.url())) {
      current->loading = true;
      return;
    }
    // A navigation Qt never asked us about (about:blank, Chromium's pages).
    const bool host = tracker_.TakeHostNavigation();
    if (current) CompleteNavigation(false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED);
    auto& begun = tracker_.Begin(info.url(), host);
    begun.loading = true;
    const Navigation nav = begun;
    if (onStarting_) onStarting_();
    // Such a load can be stopped only after it has begun, so a cancel stops the page; the
    // completion then comes from the stop's own load report, as OPERATION_CANCELED.
    if (RaiseStarting(nav) && page_) page_->triggerAction(QWebEnginePage::Stop);
    return;
  }
  // The finished load of a cancelled URL ends the stale watch and is otherwise dropped.
  if (stale) {
    tracker_.ClearCancelled();
    return;
  }
  if (!current) return;
  const bool success = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus;
  // ContentLoading is raised for every finished load except a stop before commit: a stop while
  // waiting on a slow server completes the navigation as cancelled with no ContentLoading.
  if (info.status() != QWebEngineLoadingInfo::LoadStoppedStatus || current->committed)
    RaiseContentLoading(info.isErrorPage());
  CompleteNavigation(success, success ? COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN : ErrorStatus(info));
}

void EngineNavigation::OnUrlChanged(const QUrl& url) {
  Q_UNUSED(url);
  // The first URL change of an open navigation is its commit into a new document; any other change
  // stays within the same document and also raises a history change.
  if (auto& current = tracker_.Current(); current && !current->committed) {
    current->committed = true;
    auto args = Make<EngineSourceChangedArgs>(true);
    events_.SourceChanged.Raise(sender_, args.Get());
    return;
  }
  // A fragment or history-API change inside the same document.
  auto args = Make<EngineSourceChangedArgs>(false);
  events_.SourceChanged.Raise(sender_, args.Get());
  RaiseHistoryChanged();
}

void EngineNavigation::OnProbeReport(const QString& body) {
  QString kind, href;
  if (!EngineProbeScript::Parse(body, &kind, &href)) return;
  if (kind == u"content") {
    const auto& current = tracker_.Current();
    // A content report counts for the open navigation once that has committed, or when the
    // reported address equals its URL; a chrome-error: address marks it as an error page.
    if (current && (current->committed || QUrl(href) == current->url))
      RaiseContentLoading(href.startsWith(u"chrome-error:"));
    return;
  }
  if (kind == u"domcontent") {
    const auto& current = tracker_.Current();
    // DOMContentLoaded carries id 0 when no navigation is open.
    auto args = Make<EngineDOMContentLoadedArgs>(current ? current->id : 0);
    events_.DOMContentLoaded.Raise(sender_, args.Get());
    return;
  }
  if (kind != u"frameloaded") return;
  // The report is matched to a tracked frame by URL. A chrome-error: address completes that frame
  // as failed with UNEXPECTED_ERROR, and a report that matches no frame raises nothing.
  if (auto frame = tracker_.TakeLoadedFrame(QUrl(href), href.startsWith(u"chrome-error:"))) {
    const auto [id, loaded] = *frame;
    CompleteFrame(id, loaded,
                  loaded ? COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN : COREWEBVIEW2_WEB_ERROR_STATUS_UNEXPECTED_ERROR);
  }
}
