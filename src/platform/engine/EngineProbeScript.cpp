#include "engine/EngineProbeScript.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "engine/EngineUserScript.h"

namespace EngineProbeScript {

QWebEngineScript Make(const QString& prefix) {
  const QByteArray quoted = QJsonDocument(QJsonArray{prefix}).toJson(QJsonDocument::Compact);
  return DocumentCreationScript(
      QString::fromLatin1(kName), QWebEngineScript::ApplicationWorld, true,
      QStringLiteral(
          "(function(p){"
          "if(window===window.top){console.log(p+'content:'+location.href);"
          "document.addEventListener('DOMContentLoaded',function(){console.log(p+'domcontent:'+location.href);});}"
          "else{addEventListener('load',function(){console.log(p+'frameloaded:'+location.href);});}"
          "})(%1);")
          .arg(QString::fromUtf8(quoted.mid(1, quoted.size() - 2))));
}

bool Parse(const QString& body, QString* kind, QString* href) {
  const qsizetype colon = body.indexOf(u':');
  if (colon < 0) return false;
  const QString k = body.left(colon);
  if (k != u"content" && k != u"domcontent" && k != u"frameloaded") return false;
  *kind = k;
  *href = body.mid(colon + 1);
  return true;
}

}  // namespace EngineProbeScript
