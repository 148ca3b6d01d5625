// The Tool menu: each command notes what the next script result is for and
// asks the page for it; the answer comes back through EdgeBrowserExecuteScript.
#include "MainFormU.h"

namespace {
const String kSourceScript = u"encodeURI(document.documentElement.outerHTML)";
const String kImageSourcesScript = u"Array.from(document.querySelectorAll('img')).map(img => img.src);";
}  // namespace

void TEdgeBrowserMainForm::MnDispSourceClick(TObject*) {
  FScriptPurpose = 1;
  EdgeBrowser->ExecuteScript(kSourceScript);
}

void TEdgeBrowserMainForm::MnSaveImage1Click(TObject*) {
  FScriptPurpose = 2;
  EdgeBrowser->ExecuteScript(kImageSourcesScript);
}

void TEdgeBrowserMainForm::MnGetImagesClick(TObject*) {
  FScriptPurpose = 3;
  EdgeBrowser->ExecuteScript(kImageSourcesScript);
}
