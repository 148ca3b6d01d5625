#pragma once
// The one road from the engine's own scripts to the engine: console messages
// of a page. Each helper registers the name of its script and gets a nonce;
// its reports read "NAME:NONCE:BODY" and count only when they come from its
// script, whose source is "userscript:NAME" (Qt names its user scripts so;
// a script run by runJavaScript ends with SourceComment). The nonce is what
// a page cannot imitate: a page may name its own scripts at will.
#include <QString>

#include <functional>
#include <map>

class EngineConsoleChannel {
 public:
  using Handler = std::function<void(const QString& body)>;

  // The nonce of a new registration; a second registration of a name replaces
  // the first.
  QString Register(const QString& name, Handler handler);
  // "NAME:NONCE:", the start of the name's reports; empty when not registered.
  QString Prefix(const QString& name) const;
  // The line that gives a script of runJavaScript the name's source.
  static QString SourceComment(const QString& name);

  // True when the message was a registered helper's report: its body has
  // been handed to that helper. Anything else is the page's own.
  bool Take(const QString& message, const QString& sourceId) const;

 private:
  struct Entry {
    QString prefix;
    Handler handler;
  };
  std::map<QString, Entry> entries_;
};
