#include "engine/EnginePage.h"

#include <QCoreApplication>

namespace {
const char kBeforeUnloadText[] = "Are you sure you want to leave this page? Changes that you made may not be saved.";
}

EnginePage::EnginePage(QWebEngineProfile* profile, EnginePageClient* client)
    : QWebEnginePage(profile), client_(client) {}

bool EnginePage::IsBeforeUnloadText(const QString& message) {
  return message == QLatin1String(kBeforeUnloadText) ||
         message == QCoreApplication::translate("QWebEnginePage", kBeforeUnloadText);
}

bool EnginePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
  if (!client_) return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
  return client_->PageAcceptNavigation(url, type, isMainFrame);
}

void EnginePage::javaScriptAlert(const QUrl& securityOrigin, const QString& msg) {
  if (client_) {
    auto answer = client_->PageScriptDialog(COREWEBVIEW2_SCRIPT_DIALOG_KIND_ALERT, securityOrigin, msg, QString());
    if (!answer.useDefault) return;
  }
  QWebEnginePage::javaScriptAlert(securityOrigin, msg);
}

bool EnginePage::javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) {
  if (client_) {
    // Leaving a page with a beforeunload handler arrives here with a fixed text.
    const auto kind =
        IsBeforeUnloadText(msg) ? COREWEBVIEW2_SCRIPT_DIALOG_KIND_BEFOREUNLOAD : COREWEBVIEW2_SCRIPT_DIALOG_KIND_CONFIRM;
    auto answer = client_->PageScriptDialog(kind, securityOrigin, msg, QString());
    if (!answer.useDefault) return answer.accepted;
  }
  return QWebEnginePage::javaScriptConfirm(securityOrigin, msg);
}

bool EnginePage::javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                                  QString* result) {
  if (client_) {
    auto answer = client_->PageScriptDialog(COREWEBVIEW2_SCRIPT_DIALOG_KIND_PROMPT, securityOrigin, msg, defaultValue);
    if (!answer.useDefault) {
      if (answer.accepted && result) *result = answer.result;
      return answer.accepted;
    }
  }
  return QWebEnginePage::javaScriptPrompt(securityOrigin, msg, defaultValue, result);
}

void EnginePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                          int lineNumber, const QString& sourceID) {
  if (ConsoleFilter && ConsoleFilter(message, sourceID)) return;
  if (client_) client_->PageConsoleMessage(message, sourceID);
  QWebEnginePage::javaScriptConsoleMessage(level, message, lineNumber, sourceID);
}
