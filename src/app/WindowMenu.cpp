// The Window menu: drop the web view and create it again (also from another
// engine folder), close this window, open a further one.
#include "app/MainFormComponents.h"
#include "base/Path.h"
#include "winapi/Windows.h"

void TEdgeBrowserMainForm::BuildWindowMenu() {
  using Self = TEdgeBrowserMainForm;
  mniWindowCloseWebView = AddMenuItem(mniWindow, u"mniWindowCloseWebView", u"Close WebView",
                                      &Self::mniWindowCloseWebViewClick, scCtrl | 'W');
  mniWindowCreateWebView =
      AddMenuItem(mniWindow, u"mniWindowCreateWebView", u"Create WebView", &Self::mniWindowCreateWebViewClick);
  mniWindowCreateWebViewFixedVersion =
      AddMenuItem(mniWindow, u"mniWindowCreateWebViewFixedVersion", u"Create WebView from Fixed Version distribution",
                  &Self::mniWindowCreateWebViewFixedVersionClick);
  mniWindowCloseWindow =
      AddMenuItem(mniWindow, u"mniWindowCloseWindow", u"Close Window", &Self::mniWindowCloseWindowClick, scCtrl | 'Q');
  mniWindowCreateNewWindow = AddMenuItem(mniWindow, u"mniWindowCreateNewWindow", u"Create New Window",
                                         &Self::mniWindowCreateNewWindowClick, scCtrl | 'N');
}

void TEdgeBrowserMainForm::mniWindowCloseWebViewClick(TObject*) {
  // Nothing to close while none exists, one is being created or it failed.
  if (EdgeBrowser->WebViewCreated()) EdgeBrowser->CloseWebView();
}

void TEdgeBrowserMainForm::mniWindowCreateWebViewClick(TObject*) {
  mniWindowCloseWebView->Click();
  EdgeBrowser->CreateWebView();
}

void TEdgeBrowserMainForm::mniWindowCreateWebViewFixedVersionClick(TObject*) {
  mniWindowCloseWebView->Click();
  if (dlgLocateWebView2Executable->Execute())
    EdgeBrowser->SetBrowserExecutableFolder(TPath::GetDirectoryName(dlgLocateWebView2Executable->FileName()));
  // A cancel creates again with the folder there was.
  EdgeBrowser->CreateWebView();
}

void TEdgeBrowserMainForm::mniWindowCloseWindowClick(TObject*) { Close(); }

void TEdgeBrowserMainForm::mniWindowCreateNewWindowClick(TObject*) {
  auto* window = new TEdgeBrowserMainForm(Application);
  const HWND handle = window->Handle();
  SetWindowLongPtrW(handle, GWLP_HWNDPARENT, static_cast<LONG_PTR>(Application->Handle()));
  window->SetBorderIcons(window->BorderIcons() - TBorderIcons{biMinimize});
  window->Show();
}
