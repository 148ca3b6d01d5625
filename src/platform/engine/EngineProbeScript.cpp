/*
 * Builds the probe script that runs at document creation in the application world, and turns its
 * console reports back into a kind and an address. A top-level document reports "content" at once
 * and "domcontent" on DOMContentLoaded, while a sub-frame reports "frameloaded" on its load event.
 */
#include "engine/EngineProbeScript.h"

#include "engine/EngineUserScript.h"

namespace {
const char kName[] = "tarnwick-probe";
const char kPrefix[] = "tarnwick-probe:";
}  // namespace

namespace EngineProbeScript {

QWebEngineScript Make() {
  // The script's literal prefix must match kPrefix, or Parse rejects every report.
  return DocumentCreationScript(QString::fromLatin1(kName), QWebEngineScript::ApplicationWorld, true,
                                QStringLiteral(
      "(function(){var p='tarnwick-probe:';"
      "if(window===window.top){console.log(p+'content:'+location.href);"
      "document.addEventListener('DOMContentLoaded',function(){console.log(p+'domcontent:'+location.href);});}"
      "else{addEventListener('load',function(){console.log(p+'frameloaded:'+location.href);});}"
      "})();"));
}

bool Parse(const QString& message, const QString& sourceId, QString* kind, QString* href) {
  // Only messages from this script's own source are accepted, so a page logging the same text is
  // ignored.
  if (sourceId != QStringLiteral("userscript:") + QString::fromLatin1(kName)) return false;
  if (!message.startsWith(QLatin1String(kPrefix))) return false;
  // sizeof counts the terminating NUL, hence the minus one.
  const QString rest = message.mid(int(sizeof(kPrefix)) - 1);
  const qsizetype colon = rest.indexOf(u':');
  if (colon < 0) return false;
  *kind = rest.left(colon);
  *href = rest.mid(colon + 1);
  return true;
}

}  // namespace EngineProbeScript
