#pragma once
// What the benchmarks need of the programs they run: the loopback settings
// of their engines, a copy of Tarnwick with a settings file of its own, a
// program started in a process group of its own and that group ended, the
// program's process tree (the engine's processes are its children) with the
// memory and CPU time of each process from /proc, and the median of a series.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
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

// Tarnwick keeps its settings beside its executable: a copy in a folder of
// its own, whose start address is the given one, leaves the user's settings
// untouched. The folder ("" when none could be made); remove it afterwards.
inline std::filesystem::path CopyProgram(const std::string& exe, const std::string& startUrl) {
  namespace fs = std::filesystem;
  char tmpl[] = "/tmp/tarnwick-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return {};
  const fs::path dir = tmpl;
  fs::copy_file(exe, dir / "tarnwick");
  fs::permissions(dir / "tarnwick", fs::perms::owner_all);
  std::ofstream(dir / "tarnwick.ini", std::ios::binary) << "[Parm1]\r\nUrlStr=" << startUrl << "\r\n";
  return dir;
}

// Starts argv[0] (found on PATH unless the path says where) in a process
// group of its own, so that Stop reaches its children too; its output goes
// into `log` (thrown away when empty). With `out`, its standard output comes
// through a pipe whose reading end `out` takes instead.
inline pid_t Spawn(const std::vector<std::string>& argv, const std::string& log = std::string(), int* out = nullptr) {
  int pipeFds[2] = {-1, -1};
  if (out && pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const int logFd =
        log.empty() ? open("/dev/null", O_WRONLY) : open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    dup2(out ? pipeFds[1] : logFd, 1);
    dup2(logFd, 2);
    execvp(args[0], args.data());
    _exit(127);
  }
  if (out) {
    close(pipeFds[1]);
    *out = pipeFds[0];
  }
  return pid;
}

// Asks the group that Spawn started to end, then ends it after half a second.
inline void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(-pid, SIGTERM);
  for (int i = 0; i < 25 && waitpid(pid, nullptr, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  kill(-pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

struct Process {
  pid_t pid;
  pid_t ppid;
  char state;
};

// The process and every live process below it, the process first.
inline std::vector<Process> Tree(pid_t root) {
  std::vector<Process> all;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = e.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(e.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    Process p{std::stoi(name), 0, '?'};
    rest >> p.state >> p.ppid;
    all.push_back(p);
  }
  std::vector<Process> tree{{root, 0, 'R'}};
  for (size_t i = 0; i < tree.size(); ++i)
    for (const Process& p : all)
      if (p.ppid == tree[i].pid && p.state != 'Z') tree.push_back(p);
  return tree;
}

// A value in KiB of a /proc file of the process ("status" and "VmRSS:",
// "smaps_rollup" and "Pss:"); 0 when there is none.
inline long KiB(pid_t pid, const std::string& file, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  std::string word;
  while (in >> word) {
    if (word == key) {
      long kib = 0;
      in >> kib;
      return kib;
    }
    in.ignore(4096, '\n');
  }
  return 0;
}

inline long RssKiB(pid_t pid) { return KiB(pid, "status", "VmRSS:"); }

inline long TreeRssKiB(pid_t root) {
  long sum = 0;
  for (const Process& p : Tree(root)) sum += RssKiB(p.pid);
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
  for (const Process& p : Tree(root)) sum += CpuSeconds(p.pid);
  return sum;
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
}

}  // namespace bench
