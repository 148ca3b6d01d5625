#include "engine/EngineScriptResult.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace EngineScriptResult {

namespace {
// A JSON array of one value, without its brackets.
QString OneValue(const QJsonValue& value) {
  QString text = QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
  return text.mid(1, text.size() - 2);
}
}  // namespace

QString Wrap(const QString& script) {
  // Undefined, a cycle, anything JSON cannot hold, and a script that throws
  // all give null.
  return QStringLiteral(
             "(function(){try{var r=(0,eval)(%1);var j=JSON.stringify(r);return 'j'+(j===undefined?'null':j);}"
             "catch(e){if(e instanceof EvalError&&/unsafe-eval|Content Security Policy/.test(String(e.message)))"
             "return 'c';return 'jnull';}})()")
      .arg(OneValue(QJsonValue(script)));
}

QString Unwrap(const QVariant& value, bool* refused) {
  *refused = false;
  if (value.typeId() != QMetaType::QString) return QStringLiteral("null");
  const QString text = value.toString();
  if (text == u"c") {
    *refused = true;
    return QString();
  }
  if (!text.startsWith(u'j')) return QStringLiteral("null");
  return text.mid(1);
}

QString VariantToJson(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return QStringLiteral("null");
  const QJsonValue json = QJsonValue::fromVariant(value);
  if (json.isUndefined()) return QStringLiteral("null");
  return OneValue(json);
}

}  // namespace EngineScriptResult
