#pragma once
// The handlers of one DevTools protocol event. The channel that made it tells
// it the web view to name as sender and learns when its first handler comes
// and its last one goes; once the web view is closed it takes no handler.
#include <QString>

#include <functional>

#include "webview/EventList.h"
#include "webview/WebView2.h"

class EngineDevToolsEventReceiver : public RuntimeClass<ICoreWebView2DevToolsProtocolEventReceiver> {
 public:
  EngineDevToolsEventReceiver(QString name, ICoreWebView2* sender) : name_(std::move(name)), sender_(sender) {}

  TARNWICK_DEVTOOLS_RECEIVER_EVENTS(TARNWICK_EVENT_OVERRIDE)

  const QString& Name() const { return name_; }
  bool Wanted() const { return !handlers_.Empty(); }
  void Raise(const QString& paramsJson);
  // The web view is gone: handlers are dropped, later calls fail.
  void Detach();

  // Called when the receiver gains its first handler or loses its last one.
  std::function<void(EngineDevToolsEventReceiver*)> OnWantedChanged;

 private:
  QString name_;
  ICoreWebView2* sender_;
  EventList<ICoreWebView2DevToolsProtocolEventReceivedEventHandler> handlers_;
};
