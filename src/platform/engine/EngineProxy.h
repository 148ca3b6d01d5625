#pragma once
// The proxy of a creation's "--proxy-server=" argument. Qt WebEngine has one
// proxy for the whole process, so the newest creation that names one sets it
// for every web view; a creation without the argument leaves it as it is.
#include <QNetworkProxy>
#include <QString>

#include <functional>
#include <optional>

class QWebEngineProfile;

namespace EngineProxy {
// The proxy the arguments ask for; empty when they name none. The last
// "--proxy-server=" wins; an empty or unreadable value means no proxy.
std::optional<QNetworkProxy> FromArguments(const QString& arguments);
// Applies the arguments' proxy, then calls `then` once the engine uses it
// (a change reaches the engine only with the request after it, so a
// loopback request runs first); at once when they name none.
void Apply(const QString& arguments, QWebEngineProfile* profile, std::function<void()> then);
}  // namespace EngineProxy
