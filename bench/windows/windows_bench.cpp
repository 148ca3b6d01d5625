// Memory and engine processes of the running program before and after
// further windows are opened and closed as a user does: Window > "Create New
// Window" by its shortcut, then each window closed in turn by Window > "Close
// Window" (its shortcut) and by the window manager's close (openbox, as the
// title bar's button does). Every page pings the benchmark's server from a
// timer, so pings that go on after the closes tell of pages still running.
// Usage: bench_windows <tarnwick> [windows]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/Processes.h"
#include "support/HttpServer.h"
#include "support/WaitFor.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {
// The goals: the memory of the program and its engine processes within 15%
// of its level before, and no engine process more.
constexpr double kMemoryGoal = 1.15;

const char kPage[] =
    "<!doctype html><html><head><title>Bench</title></head>"
    "<body onload=\"fetch('/loaded')\"><h1>A further window</h1><p>Its page pings the server.</p><script>"
    "setInterval(function(){ fetch('/ping'); }, 200);</script></body></html>";

// What a command prints; empty when it fails.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = popen((command + " 2>/dev/null").c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    if (pclose(p) != 0) out.clear();
  }
  return out;
}

bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

bool WaitFor(const std::function<bool()>& pred, int timeoutMs) {
  return ::WaitFor(pred, std::chrono::milliseconds(timeoutMs),
                   [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
}

// The program's windows that the window manager shows (its hint window, a
// tooltip, is none of them), by their X window ids.
std::vector<std::string> VisibleWindows(pid_t program) {
  std::vector<std::string> ids;
  std::istringstream in(Output("wmctrl -lp"));
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string id, desktop;
    pid_t pid = 0;
    if (fields >> id >> desktop >> pid && pid == program) ids.push_back(id);
  }
  return ids;
}

// The engine's kind of process: its "--type=" (zygote, gpu-process, ...);
// a zygote's children are the page processes, which keep its command line.
std::string Kind(const bench::Process& p, pid_t root) {
  if (p.ppid != root) return "renderer";
  std::ifstream in("/proc/" + std::to_string(p.pid) + "/cmdline", std::ios::binary);
  std::string arg;
  while (std::getline(in, arg, '\0'))
    if (arg.rfind("--type=", 0) == 0) return arg.substr(7);
  return "other";
}

struct Snapshot {
  long mainRss = 0, mainPss = 0, engineRss = 0, enginePss = 0;
  int engineProcesses = 0;
  std::map<std::string, int> kinds;
  long TotalPss() const { return mainPss + enginePss; }
  long TotalRss() const { return mainRss + engineRss; }
};

Snapshot Measure(pid_t root) {
  Snapshot s;
  for (const bench::Process& p : bench::Tree(root)) {
    const long rss = bench::KiB(p.pid, "status", "VmRSS:");
    const long pss = bench::KiB(p.pid, "smaps_rollup", "Pss:");
    if (p.pid == root) {
      s.mainRss = rss;
      s.mainPss = pss;
      continue;
    }
    s.engineRss += rss;
    s.enginePss += pss;
    ++s.engineProcesses;
    ++s.kinds[Kind(p, root)];
  }
  return s;
}

std::string Kinds(const Snapshot& s) {
  std::string out;
  for (const auto& [kind, n] : s.kinds) out += (out.empty() ? "" : ", ") + std::to_string(n) + " " + kind;
  return out;
}

double MiB(long kib) { return kib / 1024.0; }

// Waits until the number of engine processes has stayed the same for two
// seconds (processes of closed pages take a moment to end), then for the
// memory to settle.
Snapshot Settled(pid_t root) {
  int last = -1;
  auto steadySince = Clock::now();
  const auto end = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < end) {
    const int now = Measure(root).engineProcesses;
    if (now != last) {
      last = now;
      steadySince = Clock::now();
    } else if (Clock::now() - steadySince > std::chrono::seconds(2)) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  std::this_thread::sleep_for(std::chrono::seconds(2));
  return Measure(root);
}

// Pings that arrive within the time: pages still running.
int PingsWithin(HttpServer& server, int ms) {
  const int before = server.RequestCount("/ping");
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  return server.RequestCount("/ping") - before;
}

// Opens a further window from the first one by its shortcut and closes it
// again, by Close Window's shortcut or the window manager's close in turn.
bool OpenAndClose(pid_t program, const std::string& firstWindow, int index, HttpServer& server) {
  const int loaded = server.RequestCount("/loaded");
  if (!Run("xdotool windowactivate --sync " + firstWindow + " key --clearmodifiers ctrl+n")) return false;
  std::string further;
  if (!WaitFor(
          [&] {
            for (const std::string& id : VisibleWindows(program))
              if (id != firstWindow) further = id;
            return !further.empty() && server.RequestCount("/loaded") > loaded;
          },
          30000)) {
    std::cerr << "window " << index << " did not open its page\n";
    return false;
  }
  const bool byShortcut = index % 2 == 0;
  const bool asked = byShortcut ? Run("xdotool windowactivate --sync " + further + " key --clearmodifiers ctrl+q")
                                : Run("wmctrl -i -c " + further);
  if (!asked || !WaitFor([&] { return VisibleWindows(program).size() == 1; }, 30000)) {
    std::cerr << "window " << index << " did not close (" << (byShortcut ? "ctrl+q" : "window manager") << ")\n";
    return false;
  }
  return true;
}

void Print(const char* label, const Snapshot& s) {
  std::printf("%-8s %9.1f %9.1f %9.1f %9.1f %9.1f %6d  (%s)\n", label, MiB(s.mainRss), MiB(s.mainPss), MiB(s.engineRss),
              MiB(s.enginePss), MiB(s.TotalRss()), s.engineProcesses, Kinds(s).c_str());
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: bench_windows <tarnwick> [windows]\n";
    return 2;
  }
  const int windows = argc > 2 ? std::atoi(argv[2]) : 20;
  if (!getenv("DISPLAY")) {
    std::cerr << "bench_windows needs a display (run it under xvfb-run)\n";
    return 2;
  }
  setenv("TARNWICK_LOOPBACK_ONLY", "1", 1);
  setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);

  HttpServer server;
  server.ServeBytes("/", kPage, "text/html");
  server.ServeBytes("/loaded", "", "text/plain");
  server.ServeBytes("/ping", "", "text/plain");

  const fs::path dir = bench::CopyProgram(argv[1], server.Url("/"));
  if (dir.empty()) return 1;

  const pid_t wm = bench::Spawn({"openbox"});
  const pid_t program = bench::Spawn({(dir / "tarnwick").string()});
  int status = 1;
  std::string first;
  if (!WaitFor([] { return Run("wmctrl -m"); }, 10000)) {
    std::cerr << "no window manager (openbox) came up\n";
  } else if (!WaitFor(
                 [&] {
                   const auto ids = VisibleWindows(program);
                   if (ids.size() == 1) first = ids[0];
                   return !first.empty() && server.RequestCount("/loaded") > 0;
                 },
                 60000)) {
    std::cerr << "the program's first window did not load its page\n";
  } else {
    const Snapshot before = Settled(program);
    const int pingsBefore = PingsWithin(server, 2000);
    const auto start = Clock::now();
    int done = 0;
    while (done < windows && OpenAndClose(program, first, done, server)) ++done;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const Snapshot after = Settled(program);
    const int pingsAfter = PingsWithin(server, 2000);

    std::printf(
        "%d further windows opened and closed in %.1f s (half by Close Window's Ctrl+Q, half by the "
        "window manager's close)\n",
        done, seconds);
    std::printf("%-8s %9s %9s %9s %9s %9s %6s\n", "MiB", "main RSS", "main PSS", "eng. RSS", "eng. PSS", "total RSS",
                "eng.");
    Print("before", before);
    Print("after", after);
    // The goal is on resident memory: proportional memory also shifts with
    // every other program on the machine that maps the same libraries.
    const double ratio = before.TotalRss() > 0 ? static_cast<double>(after.TotalRss()) / before.TotalRss() : 0;
    std::printf("memory (RSS, main + engine): %.1f -> %.1f MiB, %.2fx of before (goal at most %.2fx); PSS %.2fx\n",
                MiB(before.TotalRss()), MiB(after.TotalRss()), ratio, kMemoryGoal,
                before.TotalPss() > 0 ? static_cast<double>(after.TotalPss()) / before.TotalPss() : 0);
    std::printf("engine processes: %d before, %d after (goal: none more)\n", before.engineProcesses,
                after.engineProcesses);
    std::printf("pings in 2 s: %d before, %d after (the first window's page alone pings about 10)\n", pingsBefore,
                pingsAfter);
    const bool met = done == windows && ratio <= kMemoryGoal && after.engineProcesses <= before.engineProcesses;
    std::printf("%s\n", met ? "goals met" : "GOALS NOT MET");
    status = met ? 0 : 1;
  }
  bench::Stop(program);
  bench::Stop(wm);
  fs::remove_all(dir);
  return status;
}
