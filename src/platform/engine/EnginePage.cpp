#include "engine/EnginePage.h"

#include <QCoreApplication>
#include <QWebEngineView>

#include "qt/FittedDialogs.h"

namespace {
const char kBeforeUnloadText[] = "Are you sure you want to leave this page? Changes that you made may not be saved.";

// The engine's own script dialogs, in place of Qt's: those pass the page's
// text through HTML escaping into labels that do not read it as HTML, so an
// "&" shows as "&amp;" (and in the prompt as a mnemonic), and a long text
// runs off the screen. These show the text as it is and fit the screen.
QString DialogTitle(const char* kind, const QUrl& page) {
  return FittedDialogs::LiteralTitle(QStringLiteral("Javascript %1 - %2").arg(QLatin1String(kind), page.toString()));
}

bool ShowBox(QWidget* view, const char* kind, const QUrl& page, const QString& msg,
             QMessageBox::StandardButtons buttons) {
  FittedDialogs::FittedMessageBox box(QMessageBox::Information, DialogTitle(kind, page), msg, buttons, view);
  box.setTextFormat(Qt::PlainText);
  return box.exec() == QMessageBox::Ok;
}
}  // namespace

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
  if (QWidget* view = QWebEngineView::forPage(this)) ShowBox(view, "Alert", url(), msg, QMessageBox::Ok);
}

bool EnginePage::javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) {
  if (client_) {
    // Leaving a page with a beforeunload handler arrives here with a fixed text.
    const auto kind = IsBeforeUnloadText(msg) ? COREWEBVIEW2_SCRIPT_DIALOG_KIND_BEFOREUNLOAD
                                              : COREWEBVIEW2_SCRIPT_DIALOG_KIND_CONFIRM;
    auto answer = client_->PageScriptDialog(kind, securityOrigin, msg, QString());
    if (!answer.useDefault) return answer.accepted;
  }
  QWidget* view = QWebEngineView::forPage(this);
  return view && ShowBox(view, "Confirm", url(), msg, QMessageBox::Ok | QMessageBox::Cancel);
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
  QWidget* view = QWebEngineView::forPage(this);
  if (!view) return false;
  FittedDialogs::PromptDialog dialog(view, DialogTitle("Prompt", url()), msg, defaultValue,
                                     QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  if (dialog.exec() != QDialog::Accepted) return false;
  if (result) *result = dialog.Edit()->text();
  return true;
}

void EnginePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                          const QString& sourceID) {
  if (ConsoleFilter && ConsoleFilter(message, sourceID)) return;
  QWebEnginePage::javaScriptConsoleMessage(level, message, lineNumber, sourceID);
}
