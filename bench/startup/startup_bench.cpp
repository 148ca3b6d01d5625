// Time from process start to the start page's load event, and the resident
// memory of the program with its engine processes once the page has loaded,
// for Tarnwick and a minimal Qt WebEngine program run in turn.
// Usage: bench_startup <tarnwick> <minimal program> [runs]
#include <signal.h>
#include <fcntl.h>
#include <sys/wait.h>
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

#include "support/HttpServer.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {
const char kPage[] =
    "<!doctype html><html><head><title>Bench</title></head>"
    "<body onload=\"fetch('/loaded')\"><h1>Start page</h1><p>A page to load.</p></body></html>";

// Every process below `root`, `root` included.
std::vector<pid_t> Tree(pid_t root) {
  std::vector<std::pair<pid_t, pid_t>> parent;  // pid, ppid
  for (const auto& e : fs::directory_iterator("/proc")) {
    const std::string name = e.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(e.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state;
    pid_t ppid;
    rest >> state >> ppid;
    parent.emplace_back(std::stoi(name), ppid);
  }
  std::vector<pid_t> tree{root};
  for (size_t i = 0; i < tree.size(); ++i)
    for (auto [pid, ppid] : parent)
      if (ppid == tree[i]) tree.push_back(pid);
  return tree;
}

long RssKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      long kib = 0;
      status >> kib;
      return kib;
    }
    status.ignore(4096, '\n');
  }
  return 0;
}

struct Run {
  double seconds = -1;
  long rssKiB = 0;
};

Run RunOnce(const std::vector<std::string>& argv, HttpServer& server) {
  server.ResetCounts();
  const auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    dup2(devnull, 2);
    execv(args[0], args.data());
    _exit(127);
  }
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
    for (pid_t p : Tree(pid)) run.rssKiB += RssKiB(p);
  }
  kill(-pid, SIGTERM);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  kill(-pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return run;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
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
  Figures Result() const { return {Median(times), Median(rss), failed}; }
};
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: bench_startup <tarnwick> <minimal program> [runs]\n";
    return 2;
  }
  const int runs = argc > 3 ? std::atoi(argv[3]) : 10;
  setenv("TARNWICK_LOOPBACK_ONLY", "1", 1);
  setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
  setenv("QTWEBENGINE_CHROMIUM_FLAGS",
         "--host-resolver-rules=\"MAP * 127.0.0.1\" --disable-background-networking --disable-component-update "
         "--disable-sync --no-first-run",
         1);

  HttpServer server;
  server.ServeBytes("/", kPage, "text/html");
  server.ServeBytes("/loaded", "", "text/plain");

  // Tarnwick keeps its settings beside its executable: run a copy in a
  // folder of its own so the user's settings stay untouched.
  char tmpl[] = "/tmp/tarnwick-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const fs::path dir = tmpl;
  fs::copy_file(argv[1], dir / "tarnwick");
  fs::permissions(dir / "tarnwick", fs::perms::owner_all);
  std::ofstream(dir / "tarnwick.ini", std::ios::binary) << "[Parm1]\r\nUrlStr=" << server.Url("/") << "\r\n";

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
