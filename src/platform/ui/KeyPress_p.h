#pragma once
// Inside the ui layer only: what the line edit and the memo do alike with a
// typed key, their OnKeyPress first.
#include <functional>

class QKeyEvent;
class QString;
class TObject;

// Gives a typed character to the handler before the widget sees it. True when
// the key is dealt with: swallowed (the handler cleared it, or failed and had
// its say in the error box) or replaced by another character, which goes
// through `insert`. False leaves the key to the widget.
bool TakeKeyPress(const std::function<void(TObject*, char16_t&)>& handler, TObject* sender, QKeyEvent* e,
                  const std::function<void(const QString&)>& insert);
