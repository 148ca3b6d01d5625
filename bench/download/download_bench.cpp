// One large file, built before the runs and served from 127.0.0.1 at full
// speed (sendfile), downloaded into one folder by three programs in rounds
// whose order turns from round to round:
// - Tarnwick, its custom download scenario chosen from the menu, the file's
//   link clicked, the "Download Starting" dialog answered with a typed path,
//   all with xdotool on the real windows;
// - a minimal Qt WebEngine program that takes the same download into the
//   same folder, its link clicked the same way;
// - curl -o.
// Each time runs from the server's receipt of the file's request to the
// whole file at its final path. The resident memory of Tarnwick and of the
// minimal program, engine processes included, is sampled during the
// download against its level before; every file is compared with the one
// served.
// Usage: bench_download <tarnwick> <minimal program> [megabytes] [rounds]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/Processes.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr size_t kBlock = 1 << 20;
constexpr int kRunTimeoutS = 600;

// The start page, and the page with the file's link over the whole view, so
// that a click anywhere in the view takes it. Each tells the server when it
// has loaded.
const char kStartPage[] =
    "<!doctype html><html><head><title>Start</title></head>"
    "<body onload=\"fetch('/loaded/start')\"><p>Start page</p></body></html>";
const char kFilesPage[] =
    "<!doctype html><html><head><title>Files</title><style>"
    "a{position:fixed;left:0;top:0;right:0;bottom:0;display:block;font-size:40px}</style></head>"
    "<body onload=\"fetch('/loaded/files')\"><a href=\"/big.bin\">big.bin</a></body></html>";

// A block of the file: its number, then bytes that differ from block to block.
void FillBlock(std::string& out, size_t index) {
  uint32_t x = 2654435761u * static_cast<uint32_t>(index + 1);
  for (size_t i = 0; i < out.size(); ++i) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    out[i] = static_cast<char>(x);
  }
  std::snprintf(out.data(), 32, "block %zu", index);
}

bool BuildFile(const fs::path& path, size_t megabytes) {
  std::ofstream out(path, std::ios::binary);
  std::string block(kBlock, '\0');
  for (size_t i = 0; i < megabytes && out; ++i) {
    FillBlock(block, i);
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  return static_cast<bool>(out);
}

bool SameFiles(const fs::path& a, const fs::path& b) {
  std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
  if (!x || !y) return false;
  std::string bx(kBlock, '\0'), by(kBlock, '\0');
  while (true) {
    x.read(bx.data(), kBlock);
    y.read(by.data(), kBlock);
    if (x.gcount() != y.gcount()) return false;
    if (x.gcount() == 0) return true;
    if (std::memcmp(bx.data(), by.data(), static_cast<size_t>(x.gcount())) != 0) return false;
  }
}

// HTTP/1.1 on 127.0.0.1 with keep-alive: the two pages, the file with
// sendfile, 404 for the rest. Records when each path was last asked for.
class FileServer {
 public:
  explicit FileServer(fs::path file) : file_(std::move(file)), size_(fs::file_size(file_)) {
    listen_ = socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listen_, 64) != 0) {
      std::perror("listen");
      std::exit(1);
    }
    socklen_t len = sizeof addr;
    getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    std::thread([this] { Accept(); }).detach();
  }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  std::optional<Clock::time_point> Requested(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = requested_.find(path);
    if (it == requested_.end()) return std::nullopt;
    return it->second;
  }
  void Forget() {
    std::lock_guard<std::mutex> lock(mutex_);
    requested_.clear();
  }

 private:
  void Accept() {
    while (true) {
      int fd = accept(listen_, nullptr, nullptr);
      if (fd < 0) continue;
      std::thread([this, fd] { Serve(fd); }).detach();
    }
  }

  void Serve(int fd) {
    std::string in;
    char buffer[8192];
    while (true) {
      size_t end;
      while ((end = in.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
          close(fd);
          return;
        }
        in.append(buffer, static_cast<size_t>(n));
      }
      const std::string head = in.substr(0, end);
      in.erase(0, end + 4);
      const size_t sp1 = head.find(' '), sp2 = head.find(' ', sp1 + 1);
      std::string path = head.substr(sp1 + 1, sp2 - sp1 - 1);
      path = path.substr(0, path.find('?'));
      {
        std::lock_guard<std::mutex> lock(mutex_);
        requested_[path] = Clock::now();
      }
      if (!Answer(fd, path)) {
        close(fd);
        return;
      }
    }
  }

  static bool SendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
      const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<size_t>(n);
    }
    return true;
  }

  static std::string Head(const char* status, const char* type, size_t length, const char* extra = "") {
    return std::string("HTTP/1.1 ") + status + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(length) + "\r\nCache-Control: no-store\r\n" + extra + "\r\n";
  }

  bool Answer(int fd, const std::string& path) {
    if (path == "/" || path == "/start") {
      const std::string body = path == "/" ? kFilesPage : kStartPage;
      return SendAll(fd, Head("200 OK", "text/html", body.size()) + body);
    }
    if (path != "/big.bin") return SendAll(fd, Head("404 Not Found", "text/plain", 0));
    if (!SendAll(fd, Head("200 OK", "application/octet-stream", size_,
                          "Content-Disposition: attachment; filename=\"big.bin\"\r\n")))
      return false;
    const int file = open(file_.c_str(), O_RDONLY);
    off_t offset = 0;
    while (file >= 0 && static_cast<size_t>(offset) < size_) {
      const ssize_t n = sendfile(fd, file, &offset, size_ - static_cast<size_t>(offset));
      if (n <= 0) break;
    }
    if (file >= 0) close(file);
    return static_cast<size_t>(offset) == size_;
  }

  fs::path file_;
  size_t size_;
  int listen_ = -1;
  int port_ = 0;
  std::mutex mutex_;
  std::map<std::string, Clock::time_point> requested_;
};

bool WaitFor(const std::function<bool()>& done, double seconds, int pollMs = 5) {
  const auto until = Clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
  }
  return true;
}

// Runs a command to its end and answers its standard output.
std::string Output(const std::vector<std::string>& argv) {
  int pipes[2];
  if (pipe(pipes) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipes[1], 1);
    close(pipes[0]);
    close(pipes[1]);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(pipes[1]);
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipes[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  close(pipes[0]);
  waitpid(pid, nullptr, 0);
  return out;
}

void Xdotool(std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  Output(args);
}

// The first visible window that xdotool finds for the search, or "".
std::string FindWindow(const std::vector<std::string>& search) {
  std::vector<std::string> args{"xdotool", "search", "--onlyvisible"};
  args.insert(args.end(), search.begin(), search.end());
  const std::string out = Output(args);
  return out.substr(0, out.find('\n'));
}

std::string WaitForWindow(const std::vector<std::string>& search, double seconds) {
  std::string id;
  WaitFor([&] { return !(id = FindWindow(search)).empty(); }, seconds, 20);
  return id;
}

// The link covers the view; a point well inside the window is on it.
void ClickLink(const std::string& window) {
  Xdotool({"mousemove", "--window", window, "400", "400"});
  Xdotool({"click", "1"});
}

// The highest resident memory of a process tree while it runs. The tree is
// looked up again twice a second only: reading /proc whole every time would
// take the CPU that the download needs.
class PeakSampler {
 public:
  explicit PeakSampler(pid_t root) : root_(root) {
    thread_ = std::thread([this] {
      std::vector<bench::Process> tree;
      for (int tick = 0; !stop_; ++tick) {
        if (tick % 25 == 0) tree = bench::Tree(root_);
        long sum = 0;
        for (const bench::Process& p : tree) sum += bench::RssKiB(p.pid);
        peak_ = std::max(peak_.load(), sum);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
  }
  long Stop() {
    stop_ = true;
    thread_.join();
    return std::max(peak_.load(), bench::TreeRssKiB(root_));
  }

 private:
  pid_t root_;
  std::atomic<bool> stop_{false};
  std::atomic<long> peak_{0};
  std::thread thread_;
};

struct Result {
  bool ok = false;
  double seconds = 0;
  long beforeKiB = 0, aboveKiB = 0;
  double cpuSeconds = 0;                       // of the whole tree, from the click to the file
  double dialogShown = 0, dialogAnswered = 0;  // seconds after the request
  std::string error;
};

Result Failed(const char* why) {
  Result r;
  r.error = why;
  return r;
}

bool Complete(const fs::path& path, size_t size) {
  std::error_code ec;
  return fs::file_size(path, ec) == size && !ec;
}

struct Setup {
  FileServer* server;
  fs::path served;
  size_t size;
  fs::path dir;       // the benchmark's folder
  fs::path out;       // where all three save the file
  fs::path tarnwick;  // the copy of Tarnwick, its settings file beside it
  fs::path minimal;
  std::string log;
};

// Waits for the file after the link's click, samples the tree meanwhile.
Result Download(const Setup& s, pid_t pid, const fs::path& target, const std::string& window,
                const std::function<std::optional<Clock::time_point>()>& answerDialog) {
  Result r;
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // let the page settle
  r.beforeKiB = bench::TreeRssKiB(pid);
  const double cpuBefore = bench::TreeCpuSeconds(pid);
  PeakSampler sampler(pid);
  s.server->Forget();
  ClickLink(window);
  std::optional<Clock::time_point> start;
  if (!WaitFor([&] { return (start = s.server->Requested("/big.bin")).has_value(); }, 30)) {
    sampler.Stop();
    return Failed("the file was never asked for");
  }
  const auto shown = answerDialog();
  if (!shown) {
    sampler.Stop();
    return Failed("no download dialog");
  }
  r.dialogShown = std::chrono::duration<double>(*shown - *start).count();
  r.dialogAnswered = std::chrono::duration<double>(Clock::now() - *start).count();
  const bool done = WaitFor([&] { return Complete(target, s.size); }, kRunTimeoutS);
  r.seconds = std::chrono::duration<double>(Clock::now() - *start).count();
  r.aboveKiB = sampler.Stop() - r.beforeKiB;
  r.cpuSeconds = bench::TreeCpuSeconds(pid) - cpuBefore;
  if (!done) return Failed("the file did not arrive");
  r.ok = true;
  return r;
}

// The window of a program just started, once its page has told the server
// that it loaded; "" when either never came.
std::string WaitForPage(const Setup& s, pid_t pid, const std::string& loaded) {
  if (!WaitFor([&] { return s.server->Requested(loaded).has_value(); }, 60)) return std::string();
  return WaitForWindow({"--pid", std::to_string(pid)}, 30);
}

// Ends the program (pid 0: it has ended by itself), compares the saved file
// with the served one, then removes it.
Result Finished(const Setup& s, pid_t pid, const fs::path& target, Result r) {
  if (pid > 0) bench::Stop(pid);
  if (r.ok && !SameFiles(target, s.served)) r = Failed("the saved file differs");
  std::error_code ec;
  fs::remove(target, ec);
  return r;
}

Result RunTarnwick(const Setup& s) {
  const fs::path target = s.out / "tarnwick.bin";
  s.server->Forget();
  const pid_t pid = bench::Spawn({s.tarnwick.string()}, s.log);
  const std::string window = WaitForPage(s, pid, "/loaded/start");
  if (window.empty()) {
    bench::Stop(pid);
    return Failed("the start page did not load");
  }
  // Scenario > Custom Download Experience > Use Deferred Download Dialog.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Xdotool({"windowfocus", "--sync", window});
  Xdotool({"key", "alt+c"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Xdotool({"key", "Right"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Xdotool({"key", "Return"});
  if (!WaitFor([&] { return s.server->Requested("/loaded/files").has_value(); }, 30)) {
    bench::Stop(pid);
    return Failed("the scenario's page did not load");
  }
  Result r = Download(s, pid, target, window, [&]() -> std::optional<Clock::time_point> {
    const std::string dialog = WaitForWindow({"--name", "^Download Starting$"}, 60);
    if (dialog.empty()) return std::nullopt;
    const auto shown = Clock::now();
    // The field comes with its proposed path selected: the typing replaces it.
    Xdotool({"windowfocus", "--sync", dialog});
    Xdotool({"type", "--delay", "1", target.string()});
    Xdotool({"key", "Return"});
    return shown;
  });
  // The part file went to the final path: nothing stays behind.
  std::error_code ec;
  if (r.ok && !WaitFor([&] { return fs::is_empty(s.dir / "home" / "Downloads", ec); }, 5))
    r = Failed("a part file stayed in the download folder");
  return Finished(s, pid, target, r);
}

Result RunMinimal(const Setup& s) {
  const fs::path target = s.out / "minimal.bin";
  s.server->Forget();
  const pid_t pid = bench::Spawn({s.minimal.string(), s.server->Url("/"), (s.dir / "minimal-profile").string(),
                                  s.out.string(), "minimal.bin"},
                                 s.log);
  const std::string window = WaitForPage(s, pid, "/loaded/files");
  if (window.empty()) {
    bench::Stop(pid);
    return Failed("the page did not load");
  }
  Result r = Download(s, pid, target, window, [] { return std::optional(Clock::now()); });
  // It quits by itself when the download has completed.
  int status = -1;
  if (r.ok && !(WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 30) && WIFEXITED(status) &&
                WEXITSTATUS(status) == 0))
    r = Failed("it did not see its download complete");
  return Finished(s, pid, target, r);
}

Result RunCurl(const Setup& s) {
  const fs::path target = s.out / "curl.bin";
  s.server->Forget();
  Result r;
  const pid_t pid = bench::Spawn({"curl", "-s", "--noproxy", "*", "-o", target.string(), s.server->Url("/big.bin")});
  int status = 0;
  waitpid(pid, &status, 0);
  const auto end = Clock::now();
  const auto start = s.server->Requested("/big.bin");
  if (!start || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return Finished(s, 0, target, Failed("curl failed"));
  r.ok = true;
  r.seconds = std::chrono::duration<double>(end - *start).count();
  return Finished(s, 0, target, r);
}

std::string Load() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

struct Spread {
  double median, min, max;
};
Spread SpreadOf(const std::vector<double>& v) {
  if (v.empty()) return {-1, -1, -1};
  return {bench::Median(v), *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end())};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_download <tarnwick> <minimal program> [megabytes] [rounds]\n");
    return 2;
  }
  const size_t megabytes = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1024;
  const int rounds = argc > 4 ? std::atoi(argv[4]) : 3;
  bench::LoopbackEngines();

  char tmpl[] = "/tmp/tarnwick-bench-download-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  Setup s;
  s.dir = tmpl;
  s.out = s.dir / "out";
  s.served = s.dir / "big.bin";
  s.size = megabytes * kBlock;
  s.log = (s.dir / "programs.log").string();
  fs::create_directories(s.out);
  fs::create_directories(s.dir / "home");
  // Tarnwick's own folder (settings file, web view data) and a home of the
  // benchmark's, where its download folder is.
  setenv("HOME", (s.dir / "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (s.dir / "home" / ".config").c_str(), 1);
  if (!BuildFile(s.served, megabytes)) {
    std::fprintf(stderr, "could not build %s\n", s.served.c_str());
    return 1;
  }
  FileServer server(s.served);
  s.server = &server;
  s.tarnwick = s.dir / "app" / "tarnwick";
  s.minimal = fs::absolute(argv[2]);
  fs::create_directories(s.tarnwick.parent_path());
  fs::copy_file(argv[1], s.tarnwick);
  std::ofstream(s.tarnwick.string() + ".ini", std::ios::binary)
      << "[Parm1]\r\nUrlStr=" << server.Url("/start") << "\r\n";
  setenv("TARNWICK_DOWNLOAD_SCENARIO_URI", server.Url("/").c_str(), 1);

  std::printf("%zu MB from %s, %d rounds; load before: %s\n", megabytes, server.Url("/big.bin").c_str(), rounds,
              Load().c_str());
  const char* names[] = {"tarnwick", "minimal", "curl"};
  std::function<Result(const Setup&)> runs[] = {RunTarnwick, RunMinimal, RunCurl};
  std::vector<double> toMinimal, toCurl, minimalToCurl, tarnwickAbove, minimalAbove, tarnwickCpu, minimalCpu;
  bool failed = false;
  for (int round = 0; round < rounds; ++round) {
    Result results[3];
    std::string order;
    for (int i = 0; i < 3; ++i) {
      const int which = (i + round) % 3;
      results[which] = runs[which](s);
      order += std::string(i ? ", " : "") + names[which];
      if (!results[which].ok) {
        std::printf("round %d: %s failed: %s\n", round + 1, names[which], results[which].error.c_str());
        failed = true;
      }
    }
    const Result &t = results[0], &m = results[1], &c = results[2];
    std::printf(
        "round %d (%s): tarnwick %.2f s (dialog shown at %.2f s, answered at %.2f s; CPU %.2f s), "
        "minimal %.2f s (CPU %.2f s), curl %.2f s; above before: tarnwick %ld MB (of %ld), minimal %ld MB "
        "(of %ld); load %s\n",
        round + 1, order.c_str(), t.seconds, t.dialogShown, t.dialogAnswered, t.cpuSeconds, m.seconds, m.cpuSeconds,
        c.seconds, t.aboveKiB / 1024, t.beforeKiB / 1024, m.aboveKiB / 1024, m.beforeKiB / 1024, Load().c_str());
    std::fflush(stdout);
    if (!t.ok || !m.ok || !c.ok) continue;
    toMinimal.push_back(t.seconds / m.seconds);
    toCurl.push_back(t.seconds / c.seconds);
    minimalToCurl.push_back(m.seconds / c.seconds);
    tarnwickAbove.push_back(static_cast<double>(t.aboveKiB) / 1024);
    minimalAbove.push_back(static_cast<double>(m.aboveKiB) / 1024);
    tarnwickCpu.push_back(t.cpuSeconds);
    minimalCpu.push_back(m.cpuSeconds);
  }
  const Spread a = SpreadOf(toMinimal), b = SpreadOf(toCurl), c = SpreadOf(minimalToCurl);
  const Spread mt = SpreadOf(tarnwickAbove), mm = SpreadOf(minimalAbove);
  std::printf("tarnwick / minimal Qt WebEngine: median %.2f (min %.2f, max %.2f), goal at most 1.10\n", a.median, a.min,
              a.max);
  std::printf("tarnwick / curl -o:              median %.2f (min %.2f, max %.2f)\n", b.median, b.min, b.max);
  std::printf("minimal / curl -o:               median %.2f (min %.2f, max %.2f)\n", c.median, c.min, c.max);
  std::printf(
      "memory above before, engine processes included: tarnwick median %.0f MB (max %.0f), goal at most "
      "64; minimal median %.0f MB (max %.0f)\n",
      mt.median, mt.max, mm.median, mm.max);
  std::printf(
      "CPU time during the download, engine processes included: tarnwick median %.2f s, minimal median "
      "%.2f s\n",
      bench::Median(tarnwickCpu), bench::Median(minimalCpu));
  std::printf("files identical: %s; load after: %s\n", failed ? "NO (or a run failed)" : "yes", Load().c_str());
  std::error_code ec;
  if (failed) {
    // Keep the programs' output for a look; the big files go.
    fs::remove(s.served, ec);
    fs::remove_all(s.out, ec);
    std::printf("the programs' output: %s\n", s.log.c_str());
    return 1;
  }
  fs::remove_all(s.dir, ec);
  if (toMinimal.empty()) return 1;
  return a.median <= 1.10 && mt.max <= 64 ? 0 : 2;
}
