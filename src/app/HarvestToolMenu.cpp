// The Tool menu: each command notes what the next script result is for and
// asks the page for it; the answer comes back through EdgeBrowserExecuteScript.
#include "app/MainFormComponents.h"
#include "ui/EdgeBrowser.h"

namespace {
const String kSourceScript = u"encodeURI(document.documentElement.outerHTML)";
const String kImageSourcesScript = u"Array.from(document.querySelectorAll('img')).map(img => img.src);";
}  // namespace

void TEdgeBrowserMainForm::BuildToolMenu() {
  using Self = TEdgeBrowserMainForm;
  MnDispSource = AddMenuItem(ool1, u"MnDispSource", u"ソースを表示", &Self::MnDispSourceClick);
  MnSaveImage1 = AddMenuItem(ool1, u"MnSaveImage1", u"表示画像を保存する", &Self::MnSaveImage1Click, scCtrl | 'X');
  MnGetImages = AddMenuItem(ool1, u"MnGetImages", u"複数画像の取得", &Self::MnGetImagesClick, scCtrl | 'I');
}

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
