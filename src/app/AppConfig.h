#pragma once
// The program's built-in addresses and names, in one place.
#include "base/String.h"

namespace AppConfig {
// Opened while the settings hold no start address at all.
inline const String kDefaultStartUrl = u"http://www.bing.com";
// Tested in this order; a host ending with either is refused.
inline const String kBlockedDomains[2] = {u"doubleclick.net", u"googlesyndication.com"};
// The custom-download scenario's page.
inline const String kDownloadScenarioUri = u"https://www.7-zip.org/";
// The POST scenario's sample form target.
inline const String kPostScenarioUri = u"https://www.w3schools.com/action_page.php";
// What the web view is asked to be compatible with.
inline const String kTargetCompatibleBrowserVersion = u"101.0.1210.39";
// The web view's data folder, beside the executable.
inline const String kUserDataFolderName = u"CustomCache";
// The engine's internal page whose loading makes the browser process crash.
inline const String kBrowserCrashUri = u"edge://crash";
}  // namespace AppConfig
