/*
 * Builds the document-creation script that installs window.chrome.webview, parses its console
 * reports back into JSON and string, and builds the script that delivers a host message as a
 * message event. Values cross as JSON text, and the prefix and messages are embedded as JSON
 * literals by serializing a one-element array and stripping its brackets.
 */
#include "engine/EngineWebMessages.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "engine/EngineUserScript.h"

namespace {

// Parses one JSON value of any kind; Qt parses only arrays and objects.
bool ParseValue(const QString& json, QJsonValue* value) {
  QJsonParseError error;
  // The brackets let Qt parse a bare number, string or literal; e.g. "42" becomes "[42]", while
  // "1,2" gives two elements and is rejected.
  const QJsonDocument doc = QJsonDocument::fromJson((u'[' + json + u']').toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1) return false;
  *value = doc.array().at(0);
  return true;
}

}  // namespace

namespace EngineWebMessages {

// Everything the script relies on is taken before the page's own scripts run,
// so the page cannot read the secret by replacing console or JSON.
QWebEngineScript Make(const QString& prefix) {
  return DocumentCreationScript(
      QString::fromLatin1(kName), QWebEngineScript::MainWorld, false,
      QStringLiteral(R"JS(
(function(P) {
  if (window !== window.top) return;
  var report = console.debug.bind(console), stringify = JSON.stringify;
  var webview = new EventTarget();
  Object.defineProperty(webview, 'postMessage', {value: function(value) {
    var json = stringify(value);
    report(P + (typeof value === 'string' ? 's' : 'j') + (json === undefined ? 'null' : json));
  }});
  var chrome = window.chrome;
  if (!chrome || typeof chrome !== 'object') {
    chrome = {};
    Object.defineProperty(window, 'chrome', {value: chrome, configurable: true, writable: true});
  }
  Object.defineProperty(chrome, 'webview', {value: webview, enumerable: true});
})(%1);
)JS")
          .arg(QString::fromUtf8(QJsonDocument(QJsonArray{prefix}).toJson(QJsonDocument::Compact)).mid(1).chopped(1)));
}

bool Parse(const QString& body, QString* json, bool* isString, QString* text) {
  if (body.isEmpty()) return false;
  const QChar kind = body.at(0);
  // The first character tells a posted string ('s') from any other value ('j'); the rest is its
  // JSON text.
  if (kind != u's' && kind != u'j') return false;
  *json = body.mid(1);
  *text = QString();
  *isString = kind == u's';
  if (*isString) {
    QJsonValue value;
    // For a string the JSON must decode to a string, which becomes the text; otherwise the report
    // is rejected.
    if (!ParseValue(*json, &value) || !value.isString()) return false;
    *text = value.toString();
  }
  return true;
}

QString PostScript(const QString& json) {
  QJsonValue value;
  // Text that is not one JSON value gives an empty script, which the caller turns into
  // E_INVALIDARG.
  if (!ParseValue(json, &value)) return QString();
  const QByteArray compact = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
  return QStringLiteral(
             "(function(w){if(w)w.dispatchEvent(new MessageEvent('message',{data:%1}));})"
             "(window.chrome&&window.chrome.webview);")
      .arg(QString::fromUtf8(compact.mid(1, compact.size() - 2)));
}

}  // namespace EngineWebMessages
