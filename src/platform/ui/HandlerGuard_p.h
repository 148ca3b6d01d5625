#pragma once
// Inside the ui layer only: the guard that keeps handler exceptions out of Qt.
#include <functional>

// Runs f; whatever it throws goes to the application's error box.
void GuardedCall(const std::function<void()>& f);
