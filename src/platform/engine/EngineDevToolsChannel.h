#pragma once
// The DevTools protocol spoken through a DevTools front end that the engine
// attaches to the page itself, never through a debugging port. The front
// end's page stays hidden with its own UI held back until the DevTools window
// shows it; a script of ours wraps the front end's message entry and host
// object to send commands and to report replies and events.
#include <QJsonObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "engine/EngineConsoleChannel.h"
#include "engine/EngineDevToolsEventReceiver.h"
#include "webview/WebView2.h"

class EngineDevToolsPage;
class QWebEnginePage;
class QWebEngineProfile;

class EngineDevToolsChannel {
 public:
  // withUi: the front end runs its own UI from the start (the DevTools window).
  EngineDevToolsChannel(QWebEnginePage* inspected, QWebEngineProfile* profile, ICoreWebView2* sender, bool withUi);
  ~EngineDevToolsChannel();
  EngineDevToolsChannel(const EngineDevToolsChannel&) = delete;
  EngineDevToolsChannel& operator=(const EngineDevToolsChannel&) = delete;

  // One receiver per event name, kept for the channel's life.
  ComPtr<EngineDevToolsEventReceiver> Receiver(const QString& eventName);
  // paramsJson must be a JSON object (empty means none); the handler gets the
  // result object, or E_FAIL and the protocol's error object.
  HRESULT Call(const QString& method, const QString& paramsJson,
               ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* handler);
  // The front end's page for the DevTools window; its UI runs from now on,
  // and subscriptions keep being served through it.
  QWebEnginePage* ShowFrontEnd();

 private:
  void OnLoaded(bool ok);
  void Install();
  void Enable(const QString& eventName);
  void Send(const QJsonObject& command);
  void OnReport(const QString& report);
  void Post(std::function<void()> delivery);
  void Deliver();
  void AbortCalls();

  ICoreWebView2* sender_;
  QObject* context_ = nullptr;
  EngineDevToolsPage* page_ = nullptr;
  // The front end's console, where the script reports.
  EngineConsoleChannel console_;
  QString prefix_;
  bool withUi_;
  bool installed_ = false;
  std::vector<QString> queued_;       // commands waiting for the front end to load
  std::set<QString> enabledDomains_;  // since the script was last installed
  std::map<QString, ComPtr<EngineDevToolsEventReceiver>> receivers_;
  std::map<qint64, ComPtr<ICoreWebView2CallDevToolsProtocolMethodCompletedHandler>> calls_;
  qint64 nextId_ = 0;
  std::deque<std::function<void()>> inbox_;
  bool delivering_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
