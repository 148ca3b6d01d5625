// The settings file beside the executable: section "Parm1".
#include <memory>

#include "app/MainFormU.h"
#include "base/IniFiles.h"
#include "base/Path.h"
#include "ui/Edit.h"
#include "winapi/Module.h"

namespace {
const String kSection = u"Parm1";
constexpr int32_t kDefaultChkSize = 800;
}  // namespace

// The path is the executable's own with its extension replaced. For example, C:\App\Glim.exe gives
// C:\App\Glim.ini.
String GetIniFileName() { return TPath::ChangeExtension(GetModuleFileName(), u".ini"); }

void TEdgeBrowserMainForm::LoadSettings() {
  // Missing keys take their defaults: an empty output folder, the configured start URL, and 800
  // for ChkSize.
  auto ini = std::make_unique<TMemIniFile>(GetIniFileName());
  EdOutpFolder->SetText(ini->ReadString(kSection, u"OutpFolder", u""));
  FUrlStr = ini->ReadString(kSection, u"UrlStr", AppConfig::kDefaultStartUrl);
  FChkSize = ini->ReadInteger(kSection, u"ChkSize", kDefaultChkSize);
}

void TEdgeBrowserMainForm::SaveSettings() {
  auto ini = std::make_unique<TMemIniFile>(GetIniFileName());
  ini->WriteString(kSection, u"OutpFolder", EdOutpFolder->Text());
  // UrlStr is saved from the address box rather than FUrlStr, so the last typed address is what
  // loads next time.
  ini->WriteString(kSection, u"UrlStr", edtAddress->Text());
  ini->WriteInteger(kSection, u"ChkSize", FChkSize);
  // Without UpdateFile the writes stay in memory and the file is not changed.
  ini->UpdateFile();
}
