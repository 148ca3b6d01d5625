#pragma once
// The page that runs the DevTools front end. Its console carries the channel's
// reports; everything else the front end logs is dropped.
#include <QWebEnginePage>

#include <functional>

class EngineDevToolsPage : public QWebEnginePage {
 public:
  explicit EngineDevToolsPage(QWebEngineProfile* profile) : QWebEnginePage(profile) {}
  std::function<void(const QString& message, const QString& sourceId)> OnConsoleMessage;

 protected:
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                const QString& sourceId) override {
    if (OnConsoleMessage) OnConsoleMessage(message, sourceId);
  }
};
