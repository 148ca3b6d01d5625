// Printing: PrintToPdf and the print dialogs of a web view.
#include <sys/stat.h>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <memory>

#include "engine/EnginePage.h"
#include "engine/EnginePrintJobs.h"
#include "engine/EngineWebView.h"
#include "qt/QtText.h"
#include "webview/PrintSettings.h"

namespace {

struct PdfLayout {
  QPageLayout layout;
  bool backgrounds = false;
};

// What the settings object holds (a missing one stands for the defaults).
PdfLayout ReadSettings(ICoreWebView2PrintSettings* given) {
  ComPtr<ICoreWebView2PrintSettings> settings(given);
  if (!settings) settings = Make<PrintSettingsObject>();
  COREWEBVIEW2_PRINT_ORIENTATION orientation = COREWEBVIEW2_PRINT_ORIENTATION_PORTRAIT;
  double width = 8.5, height = 11, top = 0.4, bottom = 0.4, left = 0.4, right = 0.4;
  BOOL backgrounds = FALSE;
  settings->get_Orientation(&orientation);
  settings->get_PageWidth(&width);
  settings->get_PageHeight(&height);
  settings->get_MarginTop(&top);
  settings->get_MarginBottom(&bottom);
  settings->get_MarginLeft(&left);
  settings->get_MarginRight(&right);
  settings->get_ShouldPrintBackgrounds(&backgrounds);
  // The size is the page as held; the orientation turns it.
  QPageSize size(QSizeF(width, height), QPageSize::Inch, QString(), QPageSize::ExactMatch);
  PdfLayout out;
  out.layout = QPageLayout(size,
                           orientation == COREWEBVIEW2_PRINT_ORIENTATION_LANDSCAPE ? QPageLayout::Landscape
                                                                                   : QPageLayout::Portrait,
                           QMarginsF(left, top, right, bottom), QPageLayout::Inch);
  out.backgrounds = backgrounds != FALSE;
  return out;
}

// Runs the view's asynchronous print into the printer and waits for it, so a
// preview gets its pages before it shows them.
bool PrintAndWait(QWebEngineView* view, QPrinter* printer) {
  QPointer<QWebEngineView> guard(view);
  QEventLoop loop;
  bool done = false;
  bool ok = false;
  QObject::connect(view, &QWebEngineView::printFinished, &loop, [&](bool success) {
    done = true;
    ok = success;
    loop.quit();
  });
  QObject::connect(view, &QObject::destroyed, &loop, &QEventLoop::quit);
  view->print(printer);
  if (!done && guard) loop.exec();
  return ok;
}

// The engine prints a picture of the page; at the printer's full resolution
// a preview takes many seconds to come up.
std::shared_ptr<QPrinter> MakePrinter() {
  auto printer = std::make_shared<QPrinter>(QPrinter::PrinterResolution);
  printer->setResolution(300);
  return printer;
}

// The process's umask, read without setting it (umask() would change it for
// the engine's threads meanwhile).
mode_t Umask() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (status.open(QIODevice::ReadOnly))
    for (const QByteArray& line : status.readAll().split('\n'))
      if (line.startsWith("Umask:")) return static_cast<mode_t>(line.mid(6).trimmed().toUInt(nullptr, 8));
  return 022;
}

// Chromium creates the PDF readable by its owner only; the user's files
// follow the user's umask, and a file printed over keeps its bits.
unsigned PdfMode(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) == 0) return st.st_mode & 07777;
  return 0666 & ~Umask();
}

}  // namespace

EnginePrintJobs::EnginePrintJobs(QWebEnginePage* page, QWebEngineView* view) : page_(page), view_(view) {
  connect(page, &QWebEnginePage::pdfPrintingFinished, this,
          [this](const QString& path, bool ok) { PdfFinished(path, ok); });
}

EnginePrintJobs::~EnginePrintJobs() {
  delete dialog_.data();
  for (auto& job : pdfJobs_) {
    auto handler = job.handler;
    if (handler) QTimer::singleShot(0, [handler] { handler->Invoke(E_ABORT, FALSE); });
  }
}

HRESULT EnginePrintJobs::PrintToPdf(const QString& path, ICoreWebView2PrintSettings* settings,
                                    ICoreWebView2PrintToPdfCompletedHandler* handler) {
  if (!page_) return HRESULT_INVALID_STATE;
  if (path.isEmpty()) return E_INVALIDARG;
  const PdfLayout pdf = ReadSettings(settings);
  const QString absolute = QFileInfo(path).absoluteFilePath();
  pdfJobs_.push_back({absolute, ComPtr<ICoreWebView2PrintToPdfCompletedHandler>(handler), PdfMode(absolute)});
  // The background setting reaches the page's process some time after it is
  // set (a print from the next turn may still get the old value): the
  // engine sends settings from a timer of its own, started here, so the
  // script's round trip that goes ahead of the print starts after that
  // timer has run, and comes back once the page's process has them.
  page_->settings()->setAttribute(QWebEngineSettings::PrintElementBackgrounds, pdf.backgrounds);
  QPointer<QWebEnginePage> page = page_;
  QTimer::singleShot(0, page_, [page, absolute, layout = pdf.layout] {
    if (!page) return;
    page->runJavaScript(QStringLiteral("0"), QWebEngineScript::ApplicationWorld,
                        [page, absolute, layout](const QVariant&) {
                          if (page) page->printToPdf(absolute, layout);
                        });
  });
  return S_OK;
}

void EnginePrintJobs::PdfFinished(const QString& path, bool ok) {
  for (auto it = pdfJobs_.begin(); it != pdfJobs_.end(); ++it) {
    if (it->path != path) continue;
    if (ok) ::chmod(QFile::encodeName(path).constData(), it->mode);
    auto handler = it->handler;
    pdfJobs_.erase(it);
    if (handler) handler->Invoke(S_OK, ok ? TRUE : FALSE);
    return;
  }
}

HRESULT EnginePrintJobs::ShowPrintUI(COREWEBVIEW2_PRINT_DIALOG_KIND kind) {
  if (!page_ || !view_) return HRESULT_INVALID_STATE;
  if (kind != COREWEBVIEW2_PRINT_DIALOG_KIND_BROWSER && kind != COREWEBVIEW2_PRINT_DIALOG_KIND_SYSTEM)
    return E_INVALIDARG;
  // One print dialog per page at a time, as a browser has.
  if (dialog_ && dialog_->isVisible()) {
    dialog_->raise();
    dialog_->activateWindow();
    return S_OK;
  }
  if (kind == COREWEBVIEW2_PRINT_DIALOG_KIND_BROWSER)
    ShowPreview();
  else
    ShowSystemDialog();
  return S_OK;
}

void EnginePrintJobs::ShowPreview() {
  auto printer = MakePrinter();
  auto* dialog = new QPrintPreviewDialog(printer.get(), view_->window());
  dialog->setObjectName(QStringLiteral("PrintPreviewDialog"));
  dialog->setWindowTitle(QStringLiteral("Print"));
  // Answered either way, the dialog goes.
  connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
  QPointer<QWebEngineView> view = view_;
  connect(dialog, &QPrintPreviewDialog::paintRequested, dialog, [view](QPrinter* target) {
    if (view) PrintAndWait(view, target);
  });
  // The printer lives as long as the dialog that prints with it.
  connect(dialog, &QObject::destroyed, [printer] {});
  dialog_ = dialog;
  dialog->open();
}

void EnginePrintJobs::ShowSystemDialog() {
  auto printer = MakePrinter();
  auto* dialog = new QPrintDialog(printer.get(), view_->window());
  dialog->setObjectName(QStringLiteral("SystemPrintDialog"));
  connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
  QPointer<QWebEngineView> view = view_;
  connect(dialog, &QDialog::accepted, [view, printer] {
    // The dialog is going; the print runs on with the printer it chose.
    if (view) QTimer::singleShot(0, view, [view, printer] { PrintAndWait(view, printer.get()); });
  });
  connect(dialog, &QObject::destroyed, [printer] {});
  dialog_ = dialog;
  dialog->open();
}

// ---- the web view's side ----

EnginePrintJobs* EngineWebView::PrintJobs() {
  if (!printJobs_) printJobs_ = std::make_unique<EnginePrintJobs>(page_, view_.data());
  return printJobs_.get();
}

HRESULT EngineWebView::PrintToPdf(LPCWSTR resultFilePath, ICoreWebView2PrintSettings* printSettings,
                                  ICoreWebView2PrintToPdfCompletedHandler* handler) {
  RETURN_IF_FAILED(Alive());
  if (!resultFilePath) return E_INVALIDARG;
  return PrintJobs()->PrintToPdf(ToQString(resultFilePath), printSettings, handler);
}

HRESULT EngineWebView::ShowPrintUI(COREWEBVIEW2_PRINT_DIALOG_KIND printDialogKind) {
  if (!page_ || !view_) return HRESULT_INVALID_STATE;
  return PrintJobs()->ShowPrintUI(printDialogKind);
}
