/*
 * Passes a typed character through an OnKeyPress handler, then swallows the key, inserts a
 * replacement, or leaves the key to the widget.
 */
#include "ui/KeyPress_p.h"

#include <QKeyEvent>
#include <QString>

#include "ui/HandlerGuard_p.h"

bool TakeKeyPress(const std::function<void(TObject*, char16_t&)>& handler, TObject* sender, QKeyEvent* e,
                  const std::function<void(const QString&)>& insert) {
  const QString text = e->text();
  const char16_t original = text.isEmpty() ? 0 : text.at(0).unicode();
  // With no handler or no text, such as a bare modifier key, the widget handles the key.
  if (!handler || original == 0) return false;
  char16_t key = original;
  // This stays true if the handler throws, so a failing handler swallows the key.
  bool failed = true;
  GuardedCall([&] {
    handler(sender, key);
    failed = false;
  });
  if (failed || key == 0) {
    e->accept();
    return true;
  }
  if (key != original && key >= 0x20) {
    insert(QString(QChar(key)));
    e->accept();
    return true;
  }
  return false;
}
