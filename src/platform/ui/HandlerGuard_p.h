#pragma once
// Inside the ui layer only: the guard that keeps handler exceptions out of Qt.
#include <functional>

class QKeyEvent;
class TObject;

// Runs f; whatever it throws goes to the application's error box.
void GuardedCall(const std::function<void()>& f);

// Runs a key-press handler for a typed character. Returns false when the key
// is swallowed; otherwise `replacement` holds the character to type (which may
// differ from the one pressed).
bool RunKeyPress(const std::function<void(TObject*, char16_t&)>& handler, TObject* sender, QKeyEvent* e,
                 char16_t& replacement, char16_t& original);
