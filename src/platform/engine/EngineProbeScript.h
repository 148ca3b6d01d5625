#pragma once
// The application-world script every page gets: it reports document creation
// and frame loads through console messages the page's own scripts cannot
// reach (they live in another world).
#include <QString>
#include <QWebEngineScript>

namespace EngineProbeScript {
QWebEngineScript Make();
// True when the console message came from the probe; kind is "content"
// (a main document was created), "domcontent" (its DOM content has loaded)
// or "frameloaded" (a sub-frame finished).
bool Parse(const QString& message, const QString& sourceId, QString* kind, QString* href);
}  // namespace EngineProbeScript
