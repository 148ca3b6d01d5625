// The File menu: screenshot, page title, runtime version, printing, proxy.
#include "app/MainFormU.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/EdgeBrowser.h"
#include "ui/MenuItem.h"
#include "ui/SaveDialog.h"

// Adds seven items to mniFile; only Save Screenshot gets a shortcut, Ctrl+S.
void TEdgeBrowserMainForm::BuildFileMenu() {
  using Self = TEdgeBrowserMainForm;
  mniFileSaveScreenShot = AddMenuItem(mniFile, u"mniFileSaveScreenShot", u"Save Screenshot",
                                      &Self::mniFileSaveScreenShotClick, scCtrl | 'S');
  mniFileGetDocumentTitle =
      AddMenuItem(mniFile, u"mniFileGetDocumentTitle", u"Get Document Title", &Self::mniFileGetDocumentTitleClick);
  mniFileGetBrowserVersion =
      AddMenuItem(mniFile, u"mniFileGetBrowserVersion", u"Get Browser Version", &Self::mniFileGetBrowserVersionClick);
  mniFilePrintBrowserUI =
      AddMenuItem(mniFile, u"mniFilePrintBrowserUI", u"Print (browser UI)", &Self::mniFilePrintBrowserUIClick);
  mniFilePrintSystemUI =
      AddMenuItem(mniFile, u"mniFilePrintSystemUI", u"Print (system UI)", &Self::mniFilePrintSystemUIClick);
  mniFilePrintToPDF = AddMenuItem(mniFile, u"mniFilePrintToPDF", u"Print To PDF", &Self::mniFilePrintToPDFClick);
  mniFileProxyServer = AddMenuItem(mniFile, u"mniFileProxyServer", u"Proxy Server", &Self::mniFileProxyServerClick);
}

void TEdgeBrowserMainForm::mniFileSaveScreenShotClick(TObject*) {
  // A cancelled save dialog captures nothing; otherwise the preview is written as PNG under the
  // chosen file name, whatever extension that name has.
  if (!dlgSaveScreenshot->Execute()) return;
  EdgeBrowser->CapturePreview(dlgSaveScreenshot->FileName(), TPreviewFormat::PNG);
}

void TEdgeBrowserMainForm::mniFileGetDocumentTitleClick(TObject*) {
  Application->MessageBox(EdgeBrowser->DocumentTitle(), u"Document Title", MB_ICONINFORMATION);
}

void TEdgeBrowserMainForm::mniFileGetBrowserVersionClick(TObject*) {
  // The caption tells whether the version was read before or after the web view was created, so
  // one menu item reports either state.
  const String caption = EdgeBrowser->WebViewCreated() ? u"Browser Version Info After WebView Creation"
                                                       : u"Browser Version Info Before WebView Creation";
  const String version = EdgeBrowser->BrowserVersionInfo();
  Application->MessageBox(version, caption, MB_ICONINFORMATION);
}

void TEdgeBrowserMainForm::mniFilePrintBrowserUIClick(TObject*) {
  EdgeBrowser->ShowPrintUI(TPrintUIDialogKind::Browser);
}

void TEdgeBrowserMainForm::mniFilePrintSystemUIClick(TObject*) { EdgeBrowser->ShowPrintUI(TPrintUIDialogKind::System); }

void TEdgeBrowserMainForm::mniFilePrintToPDFClick(TObject*) {
  // Cancelling the dialog, or getting no print settings from the control, prints nothing.
  if (!dlgPrintToPDF->Execute()) return;
  ComPtr<ICoreWebView2PrintSettings> settings = EdgeBrowser->CreatePrintSettings();
  if (!settings) return;
  // Only backgrounds are switched on here; every other setting stays as the control created it.
  settings->put_ShouldPrintBackgrounds(TRUE);
  EdgeBrowser->PrintToPDF(dlgPrintToPDF->FileName(), settings.Get());
  // Releases this reference to the settings once PrintToPDF has been handed the raw pointer.
  settings.Reset();
}

void TEdgeBrowserMainForm::mniFileProxyServerClick(TObject*) {
  String value;
  // A cancelled prompt leaves the arguments as they were; an empty entry still sets
  // "--proxy-server=" with no value.
  if (!InputQuery(u"Proxy Server", u"Enter proxy server:", value)) return;
  // The whole former value goes: the arguments never hold two proxies.
  EdgeBrowser->SetAdditionalBrowserArguments(u"--proxy-server=" + value);
  // With no web view created yet the new arguments simply wait; otherwise the current address is
  // read before the view is closed, then navigated to again.
  if (!EdgeBrowser->WebViewCreated()) return;
  const String url = EdgeBrowser->LocationURL();
  EdgeBrowser->CloseWebView();
  EdgeBrowser->Navigate(url);
}
