#pragma once
// What the benchmarks that run the real program share: a copy of it with a
// settings file of its own, starting a program in a process group of its
// own, ending that group, and the program's process tree with the memory of
// each process from /proc.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace bench {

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

// Starts the program (found on PATH unless the path says where), its output
// thrown away, in a process group of its own so that Stop reaches its
// children too.
inline pid_t Start(const std::vector<std::string>& argv) {
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    dup2(devnull, 2);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

// Asks the group to end, then ends it after half a second.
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
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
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

}  // namespace bench
