// The tests that need a window manager: each run starts a display of its own
// (Xvfb) with openbox on it, runs the real engine there, and stops both at
// the end. Every host is mapped to 127.0.0.1, as in the other engine tests.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "WindowManagerDisplay.h"
#include "engine/QtWebEngineRuntime.h"

namespace {

// Starts the program with those arguments; it dies with this process.
pid_t Spawn(const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  const int devNull = open("/dev/null", O_WRONLY);
  if (devNull >= 0) {
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
  }
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

bool OnPath(const char* program) {
  return std::system((std::string("command -v ") + program + " > /dev/null 2>&1").c_str()) == 0;
}

// Xvfb on a free display, which it chooses and writes to the pipe; empty
// when it did not start.
std::string StartDisplay(pid_t& xvfb) {
  int fds[2];
  if (pipe(fds) != 0) return std::string();
  xvfb = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  return number.empty() ? std::string() : ":" + number;
}

bool WindowManagerRuns() {
  for (int i = 0; i < 100; ++i) {
    if (std::system("wmctrl -m > /dev/null 2>&1") == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace

std::string& WindowManagerMissing() {
  static std::string reason;
  return reason;
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests (CTest's discovery) needs no display and no engine.
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  pid_t xvfb = 0, openbox = 0;
  if (!OnPath("openbox") || !OnPath("wmctrl")) {
    WindowManagerMissing() = "openbox and wmctrl are not installed (scripts/deps installs them)";
  } else {
    const std::string display = StartDisplay(xvfb);
    if (display.empty()) {
      fprintf(stderr, "Xvfb did not start\n");
      return 1;
    }
    setenv("DISPLAY", display.c_str(), 1);
    openbox = Spawn({"openbox", "--sm-disable"});
    if (!WindowManagerRuns()) {
      fprintf(stderr, "openbox did not start on %s\n", display.c_str());
      Stop(openbox);
      Stop(xvfb);
      return 1;
    }
  }
  int result = 0;
  {
    qputenv("TARNWICK_LOOPBACK_ONLY", "1");
    PrepareQtWebEngineProcess(argc, argv);
    QApplication app(argc, argv);
    InstallQtWebEngineRuntime();
    result = RUN_ALL_TESTS();
  }
  Stop(openbox);
  Stop(xvfb);
  return result;
}
