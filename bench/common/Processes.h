#pragma once
// What the benchmarks need of the programs they run: the loopback settings
// of their engines, start one in a process group of its own, read the
// resident memory and CPU time of its whole tree (the engine's processes are
// its children), end it, and the median of a series.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace bench {

// What the programs started from here inherit: Tarnwick keeps to loopback,
// and every engine, Tarnwick's and the minimal programs', gets the Chromium
// flags that Tarnwick gives its own, every host mapped to 127.0.0.1.
inline void LoopbackEngines() {
  setenv("TARNWICK_LOOPBACK_ONLY", "1", 1);
  setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
  setenv("QTWEBENGINE_CHROMIUM_FLAGS",
         "--host-resolver-rules=\"MAP * 127.0.0.1\" --disable-background-networking --disable-component-update "
         "--disable-sync --no-first-run",
         1);
}

// Every process below `root`, `root` included.
inline std::vector<pid_t> Tree(pid_t root) {
  namespace fs = std::filesystem;
  std::vector<std::pair<pid_t, pid_t>> parent;  // pid, ppid
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc", ec)) {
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

inline long RssKiB(pid_t pid) {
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

inline long TreeRssKiB(pid_t root) {
  long sum = 0;
  for (pid_t p : Tree(root)) sum += RssKiB(p);
  return sum;
}

// User and system time that a process has used, all its threads together.
inline double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return 0;
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(line.substr(close + 2));
  std::string field;
  // utime and stime are the 12th and 13th fields after the name.
  for (int i = 0; i < 11; ++i) rest >> field;
  unsigned long long utime = 0, stime = 0;
  rest >> utime >> stime;
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

inline double TreeCpuSeconds(pid_t root) {
  double sum = 0;
  for (pid_t p : Tree(root)) sum += CpuSeconds(p);
  return sum;
}

// Starts argv[0] in a process group of its own, its output into `log`
// (/dev/null when empty).
inline pid_t Spawn(const std::vector<std::string>& argv, const std::string& log = std::string()) {
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int out = log.empty() ? open("/dev/null", O_WRONLY) : open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    dup2(out, 1);
    dup2(out, 2);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

// Ends the group that Spawn started, politely first.
inline void Stop(pid_t pid) {
  kill(-pid, SIGTERM);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  kill(-pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
}

}  // namespace bench
