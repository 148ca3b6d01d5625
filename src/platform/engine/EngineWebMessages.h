#pragma once
// The page's side of web messages: window.chrome.webview in the main world of
// the top document, whose postMessage reports through a console message
// marked with the channel's nonce, and the script that hands the host's
// messages to the page as `message` events.
#include <QString>
#include <QWebEngineScript>

namespace EngineWebMessages {
// The script's name and its reports' name on the console channel.
inline constexpr char kName[] = "tarnwick-webmessage";
// The script, whose reports start with the channel's prefix.
QWebEngineScript Make(const QString& prefix);
// A report's body as the channel hands it over: its JSON text and, when the
// page posted a string, the string itself. False for anything else.
bool Parse(const QString& body, QString* json, bool* isString, QString* text);
// The script that delivers a message (JSON text) to the page; empty when the
// text is not JSON.
QString PostScript(const QString& json);
}  // namespace EngineWebMessages
