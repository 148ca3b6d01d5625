#pragma once
// Printing one page: PDF files written by the engine, and the two print
// dialogs (a preview of the page, and the system's dialog).
#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>

#include "webview/WebView2.h"

class QWebEnginePage;
class QWebEngineView;

class EnginePrintJobs : public QObject {
 public:
  EnginePrintJobs(QWebEnginePage* page, QWebEngineView* view);
  // Prints still waiting complete with a failure, after this returns.
  ~EnginePrintJobs() override;

  HRESULT PrintToPdf(const QString& path, ICoreWebView2PrintSettings* settings,
                     ICoreWebView2PrintToPdfCompletedHandler* handler);
  HRESULT ShowPrintUI(COREWEBVIEW2_PRINT_DIALOG_KIND kind);

 private:
  struct PdfJob {
    QString path;
    ComPtr<ICoreWebView2PrintToPdfCompletedHandler> handler;
    // The permission bits the file is to have: its own when it exists,
    // else those the user's umask gives a new file.
    unsigned mode = 0;
  };
  void PdfFinished(const QString& path, bool ok);
  void ShowPreview();
  void ShowSystemDialog();

  QPointer<QWebEnginePage> page_;
  QPointer<QWebEngineView> view_;
  std::deque<PdfJob> pdfJobs_;
  QPointer<QWidget> dialog_;
};
