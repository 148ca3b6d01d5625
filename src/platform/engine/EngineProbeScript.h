#pragma once
// The application-world script every page gets: it reports document creation
// and frame loads through console messages the page's own scripts cannot
// reach (they live in another world).
#include <QString>
#include <QWebEngineScript>

namespace EngineProbeScript {
// The script's name and its reports' name on the console channel.
inline constexpr char kName[] = "tarnwick-probe";
// The script, whose reports start with the channel's prefix.
QWebEngineScript Make(const QString& prefix);
// A report's body as the channel hands it over: kind is "content" (a main
// document was created), "domcontent" (its DOM content has loaded) or
// "frameloaded" (a sub-frame finished); href the document's address. False
// for anything else.
bool Parse(const QString& body, QString* kind, QString* href);
}  // namespace EngineProbeScript
