// The Tool menu: each command notes what the next script result is for and
// asks the page for it; the answer comes back through EdgeBrowserExecuteScript.
#include "app/MainFormU.h"
#include "ui/EdgeBrowser.h"

namespace {
const String kSourceScript = u"encodeURI(document.documentElement.outerHTML)";
const String kImageSourcesScript = u"Array.from(document.querySelectorAll('img')).map(img => img.src);";
}  // namespace

void TEdgeBrowserMainForm::MnDispSourceClick(TObject*) {
  FScriptPurpose = kPurposeShowSource;
  EdgeBrowser->ExecuteScript(kSourceScript);
}

void TEdgeBrowserMainForm::MnSaveImage1Click(TObject*) {
  FScriptPurpose = kPurposeSaveShownImages;
  EdgeBrowser->ExecuteScript(kImageSourcesScript);
}

void TEdgeBrowserMainForm::MnGetImagesClick(TObject*) {
  FScriptPurpose = kPurposeFetchAllImages;
  EdgeBrowser->ExecuteScript(kImageSourcesScript);
}
