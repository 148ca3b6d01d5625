#pragma once
// Our page: hands navigation decisions and script dialogs to the web view
// that owns it, and console messages to its filter.
#include <QWebEnginePage>

#include <functional>

#include "engine/EnginePageClient.h"

class EnginePage : public QWebEnginePage {
  Q_OBJECT

 public:
  EnginePage(QWebEngineProfile* profile, EnginePageClient* client);
  // After this the page answers everything with Qt's defaults.
  void DetachClient() {
    client_ = nullptr;
    ConsoleFilter = nullptr;
  }
  // Sees every console message first; true keeps it from Qt.
  std::function<bool(const QString& message, const QString& sourceId)> ConsoleFilter;

  // Chromium's fixed text of the leave-page question.
  static bool IsBeforeUnloadText(const QString& message);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
  bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
  bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                        QString* result) override;
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                const QString& sourceID) override;

 private:
  EnginePageClient* client_;
};
