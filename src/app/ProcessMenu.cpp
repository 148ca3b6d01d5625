// The Process menu: the id of the web view's browser process, and its crash.
#include "app/MainFormComponents.h"

// Both items go under mniProcess, and each click runs a member of this form.
void TEdgeBrowserMainForm::BuildProcessMenu() {
  using Self = TEdgeBrowserMainForm;
  mniProcessBrowserInfo =
      AddMenuItem(mniProcess, u"mniProcessBrowserInfo", u"Browser Process Info", &Self::mniProcessBrowserInfoClick);
  mniProcessCrashBrowser =
      AddMenuItem(mniProcess, u"mniProcessCrashBrowser", u"Crash Browser Process", &Self::mniProcessCrashBrowserClick);
}

void TEdgeBrowserMainForm::mniProcessBrowserInfoClick(TObject*) {
  // The id is read from the web view at each click, not kept.
  const UINT processId = EdgeBrowser->BrowserProcessID();
  Application->MessageBox(Format(u"Process ID: %u\n", {UIntToStr(processId)}), u"Process Info", MB_ICONINFORMATION);
}

// The crash is caused only by navigating to the configured address; what that address does is up
// to the browser.
void TEdgeBrowserMainForm::mniProcessCrashBrowserClick(TObject*) { EdgeBrowser->Navigate(AppConfig::kBrowserCrashUri); }
