/*
 * Speaks the DevTools protocol through the front-end page the engine attaches to the inspected
 * page. The constructor creates that hidden page and registers a console channel. On each
 * successful load, Install runs the kInstall script with the report prefix, the id base, the pass
 * flag and the names of wanted events. Commands sent before that are queued and flushed after the
 * script. The script's console reports reach OnReport through console_.Take: replies are matched
 * to calls_ by id and events to receivers_. Handlers then run through Post and Deliver, and alive_
 * lets Deliver stop at once if a handler destroyed the channel.
 */
#include "engine/EngineDevToolsChannel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScriptCollection>

#include "engine/EngineDevToolsPage.h"
#include "engine/EngineUserScript.h"
#include "qt/QtText.h"

namespace {

// Our command ids sit far above the front end's own, which count from 1.
constexpr qint64 kFirstId = 1000000000;
const char kHoldName[] = "tarnwick-devtools-hold";
const char kName[] = "tarnwick-cdp";

// Keeps the front end's module from running while nobody looks at it: a
// parser-inserted script is prepared only after the observer has seen it.
QWebEngineScript HoldScript() {
  // Added only for a channel without UI, before the first load. ShowFrontEnd finds it again by
  // kHoldName and removes it, so the name given here must stay the one it searches for.
  return DocumentCreationScript(
      QString::fromLatin1(kHoldName), QWebEngineScript::MainWorld, false,
      QStringLiteral(
          "new MutationObserver(function(records){records.forEach(function(r){r.addedNodes.forEach(function(n){"
          "if(n.tagName==='SCRIPT')n.type='text/plain';});});})"
          ".observe(document,{childList:true,subtree:true});"));
}

// Wraps the embedder's entry points of the front end (DevToolsAPI's
// dispatchMessage and dispatchMessageChunk) and reports through the console:
// "r<id>\n<result>" or "r<id>\n!<error>" for our replies, and
// "e<method>\n<params>" for the events named in the list. With pass false
// nothing reaches the front end itself.
const char kInstall[] = R"JS(
(function(P, BASE, pass, names) {
  var api = window.DevToolsAPI, host = window.InspectorFrontendHost;
  if (!api || !host || typeof api.dispatchMessage !== 'function') return false;
  var s = window.__tarnwickCdp;
  if (!s) {
    s = {names: {}, pass: pass, buffer: '', size: 0};
    Object.defineProperty(window, '__tarnwickCdp', {value: s});
    var report = console.log.bind(console), dispatch = api.dispatchMessage;
    // The engine's own document scripts log too; those are not the page's.
    var ours = function(m) {
      var t = m.params && m.params.stackTrace, f = t && t.callFrames;
      return !!f && f.some(function(c) { return typeof c.url === 'string' && c.url.indexOf('userscript:') === 0; });
    };
    var take = function(text) {
      var m;
      try { m = JSON.parse(text); } catch (e) { return false; }
      if (!m || typeof m !== 'object') return false;
      if (typeof m.id === 'number' && m.id >= BASE) {
        report(P + 'r' + m.id + '\n' + ('error' in m ? '!' + JSON.stringify(m.error)
                                                      : JSON.stringify(m.result === undefined ? {} : m.result)));
        return true;
      }
      if (typeof m.method === 'string' && !m.sessionId && s.names[m.method] === true && !ours(m))
        report(P + 'e' + m.method + '\n' + JSON.stringify(m.params === undefined ? {} : m.params));
      return false;
    };
    api.dispatchMessage = function(message) {
      var text = typeof message === 'string' ? message : JSON.stringify(message);
      if (take(text) || !s.pass) return;
      return dispatch.call(api, message);
    };
    api.dispatchMessageChunk = function(chunk, size) {
      if (size) { s.buffer = ''; s.size = size; }
      s.buffer += chunk;
      if (s.buffer.length < s.size) return;
      var text = s.buffer;
      s.buffer = '';
      s.size = 0;
      if (take(text) || !s.pass) return;
      return dispatch.call(api, text);
    };
    s.send = function(command) { host.sendMessageToBackend(JSON.stringify(command)); };
  }
  s.pass = pass;
  s.names = {};
  names.forEach(function(n) { s.names[n] = true; });
  return true;
})
)JS";

// QJsonDocument holds only arrays and objects, so the value goes into a one-element array and the
// brackets are cut off. For example, the string ab becomes ["ab"] and then "ab", quotes included,
// ready to splice into the script call as a JavaScript literal.
QString Json(const QJsonValue& v) {
  // A lone value as compact JSON text.
  const QByteArray array = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(array.mid(1, array.size() - 2));
}

}  // namespace

EngineDevToolsChannel::EngineDevToolsChannel(QWebEnginePage* inspected, QWebEngineProfile* profile,
                                             ICoreWebView2* sender, bool withUi)
    : sender_(sender), withUi_(withUi) {
  // context_ owns the load connection and the Deliver timers, so deleting it in the destructor
  // cuts both before page_ is deleted.
  context_ = new QObject;
  console_.Register(QString::fromLatin1(kName), [this](const QString& body) { OnReport(body); });
  // prefix_ is what the script writes before each report, matching what console_ registered under
  // kName.
  prefix_ = console_.Prefix(QString::fromLatin1(kName));
  page_ = new EngineDevToolsPage(profile);
  page_->OnConsoleMessage = [this](const QString& message, const QString& sourceId) {
    console_.Take(message, sourceId);
  };
  if (!withUi_) page_->scripts().insert(HoldScript());
  QObject::connect(page_, &QWebEnginePage::loadFinished, context_, [this](bool ok) { OnLoaded(ok); });
  // This comes last, so the hold script and the loadFinished connection are already in place for
  // the front end's first load.
  inspected->setDevToolsPage(page_);
}

EngineDevToolsChannel::~EngineDevToolsChannel() {
  // Reset first: a Deliver further up the stack sees the expiry and returns without touching
  // members. The console callback is cleared before page_ goes, so no report re-enters during
  // teardown.
  alive_.reset();
  delete context_;
  page_->OnConsoleMessage = nullptr;
  delete page_;
  // Detached receivers may still be held outside; from now on they refuse handlers.
  for (auto& [name, receiver] : receivers_) receiver->Detach();
  AbortCalls();
}

void EngineDevToolsChannel::AbortCalls() {
  // Each pending handler gets E_ABORT on a later event-loop turn, never inside the caller. The
  // timer has no context object, so it still fires after the channel is gone; it captures only the
  // handler. Null handlers are skipped, and the cleared map makes late replies for these ids find
  // nothing.
  for (auto& [id, handler] : calls_) {
    if (handler) QTimer::singleShot(0, [handler] { handler->Invoke(E_ABORT, nullptr); });
  }
  calls_.clear();
}

QWebEnginePage* EngineDevToolsChannel::ShowFrontEnd() {
  if (!withUi_) {
    // The held-back front end starts over with its UI; replies in flight are
    // lost with the old document.
    withUi_ = true;
    // With installed_ false, Send queues until the reload's OnLoaded installs the script again
    // with pass true.
    installed_ = false;
    AbortCalls();
    for (const QWebEngineScript& s : page_->scripts().find(QString::fromLatin1(kHoldName))) page_->scripts().remove(s);
    page_->triggerAction(QWebEnginePage::Reload);
  }
  return page_;
}

void EngineDevToolsChannel::OnLoaded(bool ok) {
  if (!ok) return;
  // A new document has no window.__tarnwickCdp, so the install state and enabled domains start
  // over and every wanted domain is enabled again. A failed load leaves everything as it was.
  installed_ = false;
  enabledDomains_.clear();
  Install();
}

void EngineDevToolsChannel::Install() {
  QJsonArray names;
  for (auto& [name, receiver] : receivers_)
    if (receiver->Wanted()) names.append(name);
  // Running the script again on an installed page only refreshes pass and the name list in the
  // existing window.__tarnwickCdp object. That is why Receiver's callback can call Install
  // whenever the set of wanted events changes.
  const QString call = QString::fromLatin1(kInstall) + u'(' + Json(prefix_) + u',' + QString::number(kFirstId) + u',' +
                       QLatin1String(withUi_ ? "true" : "false") + u',' + Json(names) + u')' +
                       EngineConsoleChannel::SourceComment(QString::fromLatin1(kName));
  page_->runJavaScript(call, QWebEngineScript::MainWorld);
  // Only the first call after a load enables domains and flushes the queue.
  if (installed_) return;
  installed_ = true;
  for (auto& [name, receiver] : receivers_)
    if (receiver->Wanted()) Enable(name);
  // runJavaScript keeps its order, so these follow the script.
  auto queued = std::move(queued_);
  // A moved-from vector's contents are unspecified, so it is cleared explicitly.
  queued_.clear();
  for (const QString& command : queued)
    page_->runJavaScript(QStringLiteral("window.__tarnwickCdp&&__tarnwickCdp.send(") + command + u')',
                         QWebEngineScript::MainWorld);
}

ComPtr<EngineDevToolsEventReceiver> EngineDevToolsChannel::Receiver(const QString& eventName) {
  auto it = receivers_.find(eventName);
  if (it != receivers_.end()) return it->second;
  auto receiver = Make<EngineDevToolsEventReceiver>(eventName, sender_);
  // Reinstalling keeps the script's name list in step with the handlers. Losing the last handler
  // only drops the name: the domain stays enabled. Before installation this does nothing, and
  // OnLoaded's Install picks the wanted names up later.
  receiver->OnWantedChanged = [this](EngineDevToolsEventReceiver* r) {
    if (installed_) Install();
    if (r->Wanted()) Enable(r->Name());
  };
  receivers_.emplace(eventName, receiver);
  return receiver;
}

// Events of most domains flow only once the domain is enabled.
void EngineDevToolsChannel::Enable(const QString& eventName) {
  // For example, Network.requestWillBeSent gives the domain Network and sends Network.enable. A
  // name with no dot, or one starting with a dot, is ignored.
  const qsizetype dot = eventName.indexOf(u'.');
  if (dot <= 0) return;
  const QString domain = eventName.left(dot);
  // Not queued when the script is not installed, since Install enables every wanted domain itself.
  // The failed insert makes the enable once per domain per installation.
  if (!installed_ || !enabledDomains_.insert(domain).second) return;
  // The id is at or above kFirstId, so the script reports the reply; OnReport finds no call for it
  // and drops it.
  Send(QJsonObject{{QStringLiteral("id"), ++nextId_ + kFirstId},
                   {QStringLiteral("method"), domain + QStringLiteral(".enable")},
                   {QStringLiteral("params"), QJsonObject()}});
}

HRESULT EngineDevToolsChannel::Call(const QString& method, const QString& paramsJson,
                                    ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* handler) {
  if (method.isEmpty()) return E_INVALIDARG;
  QJsonObject params;
  // Empty or whitespace-only params become {}. Something like [1] parses but is no object, so it
  // returns E_INVALIDARG.
  if (!paramsJson.trimmed().isEmpty()) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(paramsJson.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return E_INVALIDARG;
    params = doc.object();
  }
  // nextId_ is incremented first, so the first id is 1000000001.
  const qint64 id = ++nextId_ + kFirstId;
  // A null handler is stored too; its reply removes the entry and invokes nothing.
  calls_.emplace(id, ComPtr<ICoreWebView2CallDevToolsProtocolMethodCompletedHandler>(handler));
  Send(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("method"), method}, {QStringLiteral("params"), params}});
  return S_OK;
}

void EngineDevToolsChannel::Send(const QJsonObject& command) {
  const QString text = QString::fromUtf8(QJsonDocument(command).toJson(QJsonDocument::Compact));
  // Queued commands go out in order right after the next installation.
  if (!installed_) {
    queued_.push_back(text);
    return;
  }
  page_->runJavaScript(QStringLiteral("window.__tarnwickCdp&&__tarnwickCdp.send(") + text + u')',
                       QWebEngineScript::MainWorld);
}

void EngineDevToolsChannel::OnReport(const QString& report) {
  if (report.isEmpty()) return;
  // The prefix has already been stripped, so the body starts at the kind letter. For example,
  // r1000000001, a newline and {} is kind r, head 1000000001, body {}.
  const QChar kind = report.at(0);
  const QString rest = report.mid(1);
  const qsizetype newline = rest.indexOf(u'\n');
  if (newline < 0) return;
  const QString head = rest.left(newline);
  QString body = rest.mid(newline + 1);
  if (kind == u'e') {
    auto it = receivers_.find(head);
    // The script may still report a name for a moment before reinstalling; without handlers it is
    // dropped here.
    if (it == receivers_.end() || !it->second->Wanted()) return;
    auto receiver = it->second;
    Post([receiver, body] { receiver->Raise(body); });
  } else if (kind == u'r') {
    // A head that is no number gives 0, which no call uses.
    auto it = calls_.find(head.toLongLong());
    if (it == calls_.end()) return;
    auto handler = it->second;
    // Erased before posting, so a repeated reply finds nothing.
    calls_.erase(it);
    if (!handler) return;
    const bool failed = body.startsWith(u'!');
    if (failed) body.remove(0, 1);
    Post([handler, failed, body] {
      const String json = FromQString(body);
      handler->Invoke(failed ? E_FAIL : S_OK, json.c_str());
    });
  }
}

// Handlers run from the event loop, one at a time and in order, never inside
// the front end's console callback: one may show a modal box or close the
// web view.
void EngineDevToolsChannel::Post(std::function<void()> delivery) {
  inbox_.push_back(std::move(delivery));
  // One timer per delivery, so every queued item gets a Deliver call even if an earlier one
  // returned early.
  QTimer::singleShot(0, context_, [this] { Deliver(); });
}

void EngineDevToolsChannel::Deliver() {
  // A handler running a nested event loop, such as a modal box, lets another timer call Deliver.
  // That call returns here, and the outer loop keeps the order.
  if (delivering_) return;
  delivering_ = true;
  std::weak_ptr<bool> alive = alive_;
  while (!inbox_.empty()) {
    auto delivery = std::move(inbox_.front());
    inbox_.pop_front();
    delivery();
    // The handler destroyed the channel; members must not be touched, not even delivering_.
    if (alive.expired()) return;
  }
  delivering_ = false;
}
