// Time from process start to the start page's load event, and the resident
// memory of the program with its engine processes once the page has loaded,
// for Tarnwick and a minimal Qt WebEngine program run in turn.
// Usage: bench_startup <tarnwick> <minimal program> [runs]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/Processes.h"
#include "support/HttpServer.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {
const char kPage[] =
    "<!doctype html><html><head><title>Bench</title></head>"
    "<body onload=\"fetch('/loaded')\"><h1>Start page</h1><p>A page to load.</p></body></html>";

struct Run {
  double seconds = -1;
  long rssKiB = 0;
};

Run RunOnce(const std::vector<std::string>& argv, HttpServer& server) {
  server.ResetCounts();
  const auto start = Clock::now();
  const pid_t pid = bench::Spawn(argv);
  Run run;
  while (Clock::now() - start < std::chrono::seconds(60)) {
    if (server.RequestCount("/loaded") > 0) {
      run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (run.seconds >= 0) {
    // Let the engine settle after the load before reading its memory.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    run.rssKiB = bench::TreeRssKiB(pid);
  }
  bench::Stop(pid);
  return run;
}

struct Figures {
  double seconds;
  double rssMiB;
  int failed;
};

// The runs of one program, gathered while the two take turns.
struct Series {
  std::vector<double> times, rss;
  int failed = 0;
  void Add(const Run& r) {
    if (r.seconds < 0) {
      ++failed;
      return;
    }
    times.push_back(r.seconds);
    rss.push_back(r.rssKiB / 1024.0);
  }
  Figures Result() const { return {bench::Median(times), bench::Median(rss), failed}; }
};
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: bench_startup <tarnwick> <minimal program> [runs]\n";
    return 2;
  }
  const int runs = argc > 3 ? std::atoi(argv[3]) : 10;
  bench::LoopbackEngines();

  HttpServer server;
  server.ServeBytes("/", kPage, "text/html");
  server.ServeBytes("/loaded", "", "text/plain");

  const fs::path dir = bench::CopyProgram(argv[1], server.Url("/"));
  if (dir.empty()) return 1;

  // Run by run in turn, so that a change of the machine's load over the
  // benchmark falls on both alike.
  const std::vector<std::string> tarnwickArgs{(dir / "tarnwick").string()};
  const std::vector<std::string> minimalArgs{fs::absolute(argv[2]).string(), server.Url("/")};
  Series tarnwickRuns, minimalRuns;
  for (int i = 0; i < runs; ++i) {
    tarnwickRuns.Add(RunOnce(tarnwickArgs, server));
    minimalRuns.Add(RunOnce(minimalArgs, server));
  }
  const Figures tarnwick = tarnwickRuns.Result();
  const Figures minimal = minimalRuns.Result();
  fs::remove_all(dir);

  std::printf("%-28s %14s %14s %8s\n", "program", "load (median)", "memory (RSS)", "failed");
  std::printf("%-28s %12.3f s %10.1f MiB %8d\n", "tarnwick", tarnwick.seconds, tarnwick.rssMiB, tarnwick.failed);
  std::printf("%-28s %12.3f s %10.1f MiB %8d\n", "minimal Qt WebEngine", minimal.seconds, minimal.rssMiB,
              minimal.failed);
  if (minimal.seconds > 0 && minimal.rssMiB > 0)
    std::printf("ratio: time %.2fx (goal 1.15x), memory %.2fx (goal 1.2x)\n", tarnwick.seconds / minimal.seconds,
                tarnwick.rssMiB / minimal.rssMiB);
  return tarnwick.failed == runs || minimal.failed == runs ? 1 : 0;
}
