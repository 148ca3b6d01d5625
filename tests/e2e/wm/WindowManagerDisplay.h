#pragma once
// What the tests under a window manager share: why there is none, and the
// window system's own view of a window, asked of the X server.
#include <gtest/gtest.h>

#include <QString>
#include <QWidget>

#include <cstdio>
#include <string>

// Empty while openbox runs on the test's display; else why it does not.
std::string& WindowManagerMissing();

// Runs a command and gives its output.
inline std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// True when the X server shows a window of that exact title (mapped and
// viewable), whatever Qt believes of it.
inline bool MappedOnScreen(const std::string& title) {
  return !Output("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null").empty();
}

#define SKIP_WITHOUT_WINDOW_MANAGER() \
  if (!WindowManagerMissing().empty()) GTEST_SKIP() << WindowManagerMissing()
