#pragma once
// Inside the ui layer only: texts across the Qt boundary, and the guard that
// keeps handler exceptions out of Qt.
#include <QString>
#include <functional>

#include "base/String.h"

inline QString ToQString(StringView s) {
  return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}
inline String FromQString(const QString& q) {
  return String(reinterpret_cast<const char16_t*>(q.utf16()), static_cast<size_t>(q.size()));
}

// Runs f; whatever it throws goes to the application's error box.
void GuardedCall(const std::function<void()>& f);

class QKeyEvent;
class TObject;
// Runs a key-press handler for a typed character. Returns false when the key
// is swallowed; otherwise `replacement` holds the character to type (which may
// differ from the one pressed).
bool RunKeyPress(const std::function<void(TObject*, char16_t&)>& handler, TObject* sender, QKeyEvent* e,
                 char16_t& replacement, char16_t& original);
