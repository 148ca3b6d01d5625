#pragma once
// What our page asks of the web view that owns it (console messages go
// through the page's ConsoleFilter).
#include <QString>
#include <QUrl>
#include <QWebEnginePage>

#include "webview/WebView2.h"

struct EngineDialogAnswer {
  bool useDefault = true;  // leave the dialog to Qt's own
  bool accepted = false;
  QString result;
};

class EnginePageClient {
 public:
  virtual bool PageAcceptNavigation(const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame) = 0;
  virtual EngineDialogAnswer PageScriptDialog(COREWEBVIEW2_SCRIPT_DIALOG_KIND kind, const QUrl& origin,
                                              const QString& message, const QString& defaultText) = 0;

 protected:
  ~EnginePageClient() = default;
};
