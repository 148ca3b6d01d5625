#include "engine/EngineProbeScript.h"

namespace {
const char kName[] = "tarnwick-probe";
const char kPrefix[] = "tarnwick-probe:";
}  // namespace

namespace EngineProbeScript {

QWebEngineScript Make() {
  QWebEngineScript script;
  script.setName(QString::fromLatin1(kName));
  script.setWorldId(QWebEngineScript::ApplicationWorld);
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setRunsOnSubFrames(true);
  script.setSourceCode(QStringLiteral(
      "(function(){var p='tarnwick-probe:';"
      "if(window===window.top){console.log(p+'content:'+location.href);}"
      "else{addEventListener('load',function(){console.log(p+'frameloaded:'+location.href);});}"
      "})();"));
  return script;
}

bool Parse(const QString& message, const QString& sourceId, QString* kind, QString* href) {
  if (sourceId != QStringLiteral("userscript:") + QString::fromLatin1(kName)) return false;
  if (!message.startsWith(QLatin1String(kPrefix))) return false;
  const QString rest = message.mid(int(sizeof(kPrefix)) - 1);
  const int colon = rest.indexOf(u':');
  if (colon < 0) return false;
  *kind = rest.left(colon);
  *href = rest.mid(colon + 1);
  return true;
}

}  // namespace EngineProbeScript
