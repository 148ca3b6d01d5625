#pragma once
// The page's side of web messages: window.chrome.webview in the main world of
// the top document, whose postMessage reports through a console message
// marked with the web view's secret, and the script that hands the host's
// messages to the page as `message` events.
#include <QString>
#include <QWebEngineScript>

namespace EngineWebMessages {
QWebEngineScript Make(const QString& nonce);
// True when the console message is a web message: its JSON text and, when the
// page posted a string, the string itself.
bool Parse(const QString& message, const QString& nonce, QString* json, bool* isString, QString* text);
// The script that delivers a message (JSON text) to the page; empty when the
// text is not JSON.
QString PostScript(const QString& json);
}  // namespace EngineWebMessages
