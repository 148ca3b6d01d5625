/*
 * Routes console messages to registered helpers. Register stores a NAME:NONCE: prefix and a
 * handler under each name. Take hands a message's remaining body to that handler only when the
 * message's source and its full prefix both match the entry.
 */
#include "engine/EngineConsoleChannel.h"

#include "engine/EngineNonce.h"

namespace {
QString SourceOf(const QString& name) { return QStringLiteral("userscript:") + name; }
}  // namespace

QString EngineConsoleChannel::Register(const QString& name, Handler handler) {
  const QString nonce = EngineNonce();
  entries_[name] = Entry{name + u':' + nonce + u':', std::move(handler)};
  return nonce;
}

QString EngineConsoleChannel::Prefix(const QString& name) const {
  const auto it = entries_.find(name);
  return it == entries_.end() ? QString() : it->second.prefix;
}

QString EngineConsoleChannel::SourceComment(const QString& name) {
  return QStringLiteral("\n//# sourceURL=") + SourceOf(name) + u'\n';
}

bool EngineConsoleChannel::Take(const QString& message, const QString& sourceId) const {
  const qsizetype colon = message.indexOf(u':');
  if (colon <= 0) return false;
  // The name is the text before the first colon; a message with no colon, or one that starts with
  // a colon, was rejected above.
  const auto it = entries_.find(message.left(colon));
  if (it == entries_.end()) return false;
  const Entry& entry = it->second;
  if (sourceId != SourceOf(it->first) || !message.startsWith(entry.prefix)) return false;
  // The handler may end the channel's owner: it runs last.
  const Handler handler = entry.handler;
  if (handler) handler(message.mid(entry.prefix.size()));
  return true;
}
