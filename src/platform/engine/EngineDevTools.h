#pragma once
// A web view's DevTools: the protocol channel, made at its first use and never
// at start-up, and the DevTools window that shows the channel's front end.
#include <QPointer>

#include <memory>

#include "webview/WebView2.h"

class EngineDevToolsChannel;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

class EngineDevTools {
 public:
  EngineDevTools(QWebEnginePage* page, QWebEngineProfile* profile, ICoreWebView2* sender);
  // Closes the window, then ends the channel.
  ~EngineDevTools();
  EngineDevTools(const EngineDevTools&) = delete;
  EngineDevTools& operator=(const EngineDevTools&) = delete;

  // withUi: a channel made now runs the front end's own UI from the start.
  EngineDevToolsChannel* Channel(bool withUi);
  // Shows the window, made at the first call, and brings it to the front.
  void OpenWindow();

 private:
  QWebEnginePage* page_;
  QWebEngineProfile* profile_;
  ICoreWebView2* sender_;
  QPointer<QWebEngineView> window_;
  std::unique_ptr<EngineDevToolsChannel> channel_;
};
