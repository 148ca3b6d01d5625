// "ソースを表示" through the real window, for pages whose source is one long
// line without a break opportunity, or many short lines.
//
// Tarnwick runs as a user runs it: its own process (a copy whose settings
// file's start page is the case's page on the benchmark's loopback server),
// its window shown on the X display, the real engine. Once the page has
// loaded, the benchmark opens the Tool menu with a click and gives
// "ソースを表示" with Down and Return (XTEST, as xdotool does), then times
// from that Return until the log pane shows text and the window answers a
// _NET_WM_PING after that. Meanwhile it pings the window without pause: the
// longest wait for an answer is how long the window stood still, which
// starts about when the script's result reaches the window.
//
// Usage: bench_logpane <tarnwick> [rounds]
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "common/ImageServer.h"
#include "common/Processes.h"
#include "common/XDisplay.h"

namespace {

using bench::Clock;

struct Case {
  const char* name;
  std::string path;    // the page
  std::string loaded;  // what the page fetches once it has loaded
  std::string page;
  double goalMs;
};

// The page tells the server once it has painted, so that the command meets
// an idle page process.
std::string Page(const std::string& loaded, const std::string& body) {
  return "<!doctype html><html><head><title>Source</title></head><body onload=\"requestAnimationFrame(() => "
         "requestAnimationFrame(() => fetch('" +
         loaded + "')))\">" + body + "</body></html>";
}

std::string Unbreakable(size_t bytes) {
  std::string s;
  s.reserve(bytes);
  while (s.size() < bytes) s += "abcdefghij";
  s.resize(bytes);
  // Hidden: Chromium's own layout of the line on the page is not what is measured.
  return "<p hidden>" + s + "</p>";
}

std::string ShortLines(int lines) {
  std::string s = "<pre>";
  char line[64];
  for (int i = 0; i < lines; ++i) {
    std::snprintf(line, sizeof line, "line %06d of a page of short lines\n", i);
    s += line;
  }
  return s + "</pre>";
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? -1 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Result {
  double total = -1;  // the Return to the text on show and the window's answer after it
  double text = -1;   // the Return to the text on show
  double stall = 0;   // the longest wait for an answer to a ping
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_logpane <tarnwick> [rounds]\n");
    return 2;
  }
  const std::string exe = argv[1];
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  const char* limitText = std::getenv("TARNWICK_BENCH_LIMIT");
  const auto limit = std::chrono::seconds(limitText ? std::atoi(limitText) : 120);
  if (rounds < 1) return 2;
  bench::LoopbackEngines();

  bench::XSession display;
  if (!display.Open()) {
    std::fprintf(stderr, "no X display (DISPLAY=%s)\n", std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
    return 2;
  }
  std::vector<Case> cases = {
      {"5 MB in one unbreakable line", "/unbreakable-5", "/loaded-5", Unbreakable(5 << 20), 1000},
      {"100,000 short lines", "/lines", "/loaded-lines", ShortLines(100000), 1000},
      {"20 MB in one unbreakable line", "/unbreakable-20", "/loaded-20", Unbreakable(20 << 20), 4000},
  };
  ImageServer server;
  for (const Case& c : cases) {
    server.Serve(c.path, "text/html", Page(c.loaded, c.page));
    server.Serve(c.loaded, "text/plain", "");
  }
  server.Start();

  std::printf("program: %s\n", exe.c_str());
  std::printf("load average at the start: %s\n", bench::LoadAverage().c_str());
  std::fflush(stdout);

  auto runOnce = [&](const Case& c, std::string& why) -> Result {
    Result r;
    const auto dir = bench::CopyProgram(exe, server.Url(c.path));
    if (dir.empty()) return why = "no folder for the program", r;
    const long before = server.Hits(c.loaded);
    const pid_t pid = bench::Spawn({(dir / "tarnwick").string()});
    Window window = 0;
    auto finish = [&](const char* failure) {
      if (failure) why = failure;
      bench::Stop(pid);
      std::filesystem::remove_all(dir);
      return r;
    };
    if (!bench::WaitUntil([&] { return server.Hits(c.loaded) > before; }, std::chrono::seconds(300),
                          std::chrono::milliseconds(5)) ||
        !bench::WaitUntil([&] { return (window = display.WindowOf(pid)) != 0; }, std::chrono::seconds(30),
                          std::chrono::milliseconds(20)))
      return finish("the page never loaded in Tarnwick's window");
    display.Focus(window);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (!display.Ping(window, std::chrono::seconds(30))) return finish("the window does not answer before the command");
    // The log pane: the bottom of the window above the status bar.
    const auto size = display.SizeOf(window);
    const int px = 8, py = size.height - 180, pw = size.width - 40, ph = 140;
    const auto empty = display.Pixels(window, px, py, pw, ph);
    if (empty.empty()) return finish("cannot read the window's pixels");
    // Tool, then its first item, "ソースを表示".
    display.Click(window, 58, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    display.PressKey(0, XK_Down);
    const auto start = Clock::now();
    display.PressKey(0, XK_Return);
    auto shown = [&] {
      const auto now = display.Pixels(window, px, py, pw, ph);
      size_t changed = 0;
      for (size_t i = 0; i < now.size() && i < empty.size(); ++i) changed += now[i] != empty[i];
      return changed > 500;
    };
    const auto end = start + limit;
    while (Clock::now() < end) {
      const auto ping = Clock::now();
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - ping);
      const bool answered = display.Ping(window, left);
      r.stall = std::max(r.stall, bench::MsSince(ping));
      if (!answered) break;
      if (r.text < 0 && shown()) {
        r.text = bench::MsSince(start);
        continue;  // the next answer comes after the text is on show
      }
      if (r.text >= 0) {
        r.total = bench::MsSince(start);
        break;
      }
    }
    if (r.total < 0) {
      char text[160];
      std::snprintf(text, sizeof text, "not on show with the window answering after %lld s",
                    static_cast<long long>(limit.count()));
      why = text;
      r.total = -1;
    }
    return finish(nullptr);
  };

  bool missed = false;
  std::vector<std::string> summary;
  for (const Case& c : cases) {
    std::vector<double> totals, stalls;
    for (int round = 1; round <= rounds; ++round) {
      std::string why;
      const Result r = runOnce(c, why);
      if (r.total < 0) {
        std::printf("%s, round %d: %s (longest wait for the window %.0f ms)\n", c.name, round, why.c_str(), r.stall);
        std::fflush(stdout);
        totals.clear();
        break;  // a round that never ends would only repeat itself
      }
      std::printf(
          "%s, round %d: %.0f ms from the key to the text on show and the window's answer "
          "(text at %.0f ms); the window stood still for at most %.0f ms\n",
          c.name, round, r.total, r.text, r.stall);
      std::fflush(stdout);
      totals.push_back(r.total);
      stalls.push_back(r.stall);
    }
    char line[256];
    if (totals.empty()) {
      std::snprintf(line, sizeof line, "%-32s not done (goal %.0f ms): missed", c.name, c.goalMs);
      missed = true;
    } else {
      const double m = Median(totals);
      std::snprintf(line, sizeof line, "%-32s median %6.0f ms, window still at most %6.0f ms (goal %.0f ms): %s",
                    c.name, m, Median(stalls), c.goalMs, m <= c.goalMs ? "met" : "missed");
      missed = missed || m > c.goalMs;
    }
    summary.push_back(line);
  }
  std::printf("\"ソースを表示\", from the Return on its menu item, %d rounds each:\n", rounds);
  for (const auto& s : summary) std::printf("  %s\n", s.c_str());
  std::printf("load average at the end: %s\n", bench::LoadAverage().c_str());
  server.Stop();
  return missed ? 2 : 0;
}
