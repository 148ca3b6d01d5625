// "複数画像の取得" through the real window against a minimal libcurl loop.
//
// Tarnwick runs as a user runs it: its own process, its window shown on the
// X display, the real engine showing a page of N <img> tags. Each round the
// benchmark presses Ctrl+I on that window (XTEST, as xdotool does) and times
// until the last image's file is in place and the window answers a
// _NET_WM_PING again, which it can only do once the batch has returned to
// the event loop. The peer, bench_harvest_curl, fetches the same addresses
// from the same server in a process of its own. The two take turns at going
// first; the figure is the median of the per-round ratios. Every saved file
// of both is compared with what was served.
//
// Usage: bench_harvest <tarnwick> <bench_harvest_curl> [images] [rounds]
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/ImageServer.h"
#include "common/Processes.h"
#include "common/XDisplay.h"

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::LoadAverage;
using bench::Median;
using bench::MsSince;
using bench::Spawn;
using bench::WaitUntil;
using bench::XSession;

constexpr size_t kImageBytes = 20 * 1024;
constexpr auto kRunLimit = std::chrono::seconds(180);

// --- The images: 1x1 PNGs padded to 20 KB with a private chunk, so that the
// page shows real images and every file differs from every other.

uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xffffffffu;
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::string Be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

std::string Chunk(const std::string& type, const std::string& data) {
  return Be32(static_cast<uint32_t>(data.size())) + type + data + Be32(Crc32(type + data));
}

std::string ImageBytes(int index) {
  uint32_t x = 2654435761u * static_cast<uint32_t>(index + 1);
  auto next = [&x] {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    return static_cast<char>(x);
  };
  // One RGB pixel behind filter byte 0, in a stored (uncompressed) deflate block.
  const std::string raw = {0, next(), next(), next()};
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) a = (a + c) % 65521, b = (b + a) % 65521;
  const std::string idat = std::string("\x78\x01\x01\x04\x00\xfb\xff", 7) + raw + Be32((b << 16) | a);
  const std::string head = std::string("\x89PNG\r\n\x1a\n", 8) +
                           Chunk("IHDR", Be32(1) + Be32(1) + std::string("\x08\x02\x00\x00\x00", 5)) +
                           Chunk("IDAT", idat);
  const std::string tail = Chunk("IEND", "");
  std::string pad(kImageBytes - head.size() - tail.size() - 12, '\0');
  for (auto& c : pad) c = next();
  return head + Chunk("raNd", pad) + tail;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The files in `folder` that are missing or differ from what was served.
int BadFiles(const fs::path& folder, const std::vector<std::string>& bodies) {
  int bad = 0;
  for (size_t i = 0; i < bodies.size(); ++i)
    if (ReadFile(folder / (std::to_string(i) + ".png")) != bodies[i]) ++bad;
  return bad;
}

void EmptyFolder(const fs::path& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder);
}

// --- The server's floor: a raw socket, one request after the other on one
// connection, bodies read and dropped. Neither client can beat it.

double FloorMs(int port, const std::vector<std::string>& paths) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  const auto start = Clock::now();
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return -1;
  std::string in;
  char chunk[65536];
  for (const auto& path : paths) {
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) return -1;
    size_t end;
    while ((end = in.find("\r\n\r\n")) == std::string::npos) {
      const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
      if (n <= 0) return -1;
      in.append(chunk, static_cast<size_t>(n));
    }
    const size_t length = std::strtoul(in.c_str() + in.find("Content-Length: ") + 16, nullptr, 10);
    while (in.size() < end + 4 + length) {
      const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
      if (n <= 0) return -1;
      in.append(chunk, static_cast<size_t>(n));
    }
    in.erase(0, end + 4 + length);
  }
  const double ms = MsSince(start);
  ::close(fd);
  return ms;
}

// --- Processes.

// Runs the peer and returns the time it reports, or -1.
double RunPeer(const std::string& peer, const fs::path& urlFile, const fs::path& folder, const fs::path& log) {
  int out = -1;
  const pid_t pid = Spawn({peer, urlFile.string(), folder.string()}, log.string(), &out);
  if (pid < 0) return -1;
  std::string text;
  char buf[256];
  for (ssize_t n; (n = ::read(out, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  ::close(out);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::atof(text.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_harvest <tarnwick> <bench_harvest_curl> [images] [rounds]\n");
    return 2;
  }
  const std::string peer = fs::absolute(argv[2]).string();
  const int images = argc > 3 ? std::atoi(argv[3]) : 2000;
  const int rounds = argc > 4 ? std::atoi(argv[4]) : 5;
  if (images < 1 || rounds < 1) return 2;
  bench::LoopbackEngines();

  XSession display;
  if (!display.Open()) {
    std::fprintf(stderr, "no X display (DISPLAY=%s)\n", std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
    return 2;
  }

  ImageServer server;
  std::vector<std::string> bodies, paths, urls;
  std::string page =
      "<!doctype html><html><head><title>Harvest</title></head>"
      "<body onload=\"fetch('/loaded')\"><p>Images:</p>";
  for (int i = 0; i < images; ++i) {
    paths.push_back("/img/" + std::to_string(i) + ".png");
    bodies.push_back(ImageBytes(i));
    server.Serve(paths.back(), "image/png", bodies.back());
    urls.push_back(server.Url(paths.back()));
    page += "<img src=\"" + paths.back() + "\" width=\"8\" height=\"8\">";
  }
  page += "</body></html>";
  server.Serve("/", "text/html", page);
  server.Serve("/loaded", "text/plain", "");
  server.Start();

  char tmpl[] = "/tmp/tarnwick-harvest-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const fs::path root = tmpl;
  const fs::path harvestDir = root / "harvest", curlDir = root / "curl", urlFile = root / "urls.txt";
  fs::create_directories(harvestDir);
  fs::create_directories(curlDir);
  {
    std::ofstream list(urlFile);
    for (const auto& u : urls) list << u << "\n";
  }
  // A copy of the program in a folder of its own, so that its settings file
  // (loopback start page, the output folder) is the benchmark's alone.
  fs::copy_file(argv[1], root / "tarnwick");
  fs::permissions(root / "tarnwick", fs::perms::owner_all);
  std::ofstream(root / "tarnwick.ini", std::ios::binary)
      << "[Parm1]\r\nOutpFolder=" << harvestDir.string() << "\r\nUrlStr=" << server.Url("/") << "\r\n";

  std::printf("load average at the start: %s\n", LoadAverage().c_str());
  const pid_t tarnwick = Spawn({(root / "tarnwick").string()}, (root / "tarnwick.log").string());
  int status = 1;
  Window window = 0;
  auto finish = [&] {
    ::kill(-tarnwick, SIGTERM);
    if (!WaitUntil([&] { return ::waitpid(tarnwick, nullptr, WNOHANG) == tarnwick; }, std::chrono::seconds(5),
                   std::chrono::milliseconds(20))) {
      ::kill(-tarnwick, SIGKILL);
      ::waitpid(tarnwick, nullptr, 0);
    }
    server.Stop();
    if (status == 0)
      fs::remove_all(root);
    else
      std::fprintf(stderr, "kept %s for a look (tarnwick.log)\n", root.c_str());
    return status;
  };
  if (!WaitUntil([&] { return server.Hits("/loaded") > 0; }, std::chrono::seconds(120), std::chrono::milliseconds(5)) ||
      !WaitUntil([&] { return (window = display.WindowOf(tarnwick)) != 0; }, std::chrono::seconds(30),
                 std::chrono::milliseconds(20))) {
    std::fprintf(stderr, "the page never loaded in Tarnwick's window\n");
    return finish();
  }
  display.Focus(window);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  const fs::path lastFile = harvestDir / (std::to_string(images - 1) + ".png");
  // Where the time of one command goes, from the key to the window answering.
  struct Harvest {
    double total = -1;
    double script = 0;  // the key, the page's script, its list back: to the first request
    double batch = 0;   // first request to last request
    double last = 0;    // last request to its file in place
    double answer = 0;  // then until the window answers again
  };
  auto runHarvest = [&]() -> Harvest {
    auto fail = [](const char* what) {
      std::fprintf(stderr, "harvest: %s\n", what);
      return Harvest{};
    };
    // The window is idle before the command, as a user would find it.
    if (!display.Ping(window, std::chrono::seconds(30))) return fail("the window does not answer before the command");
    const auto start = Clock::now();
    display.PressKey(XK_Control_L, XK_i);
    struct stat st {};
    if (!WaitUntil([&] { return ::stat(lastFile.c_str(), &st) == 0 && st.st_size == kImageBytes; }, kRunLimit))
      return fail("the last image's file never came");
    const auto inPlace = Clock::now();
    // The first answer can come from the event loop's turn that the batch
    // ends in; the second comes after what that turn left queued (the log
    // pane's lines among it).
    if (!display.Ping(window, kRunLimit) || !display.Ping(window, kRunLimit))
      return fail("the window does not answer after the batch");
    const auto end = Clock::now();
    const auto first = server.LastHit(paths.front()), last = server.LastHit(paths.back());
    auto ms = [](Clock::time_point from, Clock::time_point to) {
      return std::chrono::duration<double, std::milli>(to - from).count();
    };
    return {ms(start, end), ms(start, first), ms(first, last), ms(last, inPlace), ms(inPlace, end)};
  };

  struct Round {
    Harvest harvest;
    double curl, floor;
    int harvestConnections, curlConnections;
  };
  std::vector<Round> results;
  // TARNWICK_BENCH_PERF="perf record ..." records Tarnwick over the rounds.
  pid_t perf = -1;
  if (const char* command = std::getenv("TARNWICK_BENCH_PERF")) {
    perf = Spawn({"/bin/sh", "-c", std::string("exec ") + command + " -p " + std::to_string(tarnwick)},
                 (root / "perf.log").string());
    std::this_thread::sleep_for(std::chrono::seconds(2));
  }
  // Round 0 warms both clients, the server and the page cache; it is not counted.
  for (int r = 0; r <= rounds; ++r) {
    EmptyFolder(harvestDir);
    EmptyFolder(curlDir);
    Round round{};
    auto harvest = [&] {
      const int before = server.Connections();
      round.harvest = runHarvest();
      round.harvestConnections = server.Connections() - before;
    };
    auto curl = [&] {
      const int before = server.Connections();
      round.curl = RunPeer(peer, urlFile, curlDir, root / "curl.log");
      round.curlConnections = server.Connections() - before;
    };
    // The two take turns at going first, so that neither always meets the
    // warmer server and page cache or the quieter machine.
    if (r % 2 == 0)
      harvest(), curl();
    else
      curl(), harvest();
    round.floor = FloorMs(server.Port(), paths);
    const Harvest& h = round.harvest;
    if (h.total < 0 || round.curl < 0 || round.floor < 0) {
      std::fprintf(stderr, "round %d failed: harvest %.1f ms, libcurl loop %.1f ms, floor %.1f ms\n", r, h.total,
                   round.curl, round.floor);
      return finish();
    }
    const int badHarvest = BadFiles(harvestDir, bodies), badCurl = BadFiles(curlDir, bodies);
    if (badHarvest || badCurl) {
      std::fprintf(stderr,
                   "round %d: %d of Tarnwick's files and %d of the libcurl loop's differ from what was served\n", r,
                   badHarvest, badCurl);
      return finish();
    }
    std::printf("round %d%s, %s first: harvest %.1f ms, libcurl loop %.1f ms, ratio %.3f; server floor %.1f ms\n", r,
                r == 0 ? " (warm-up)" : "", r % 2 == 0 ? "harvest" : "libcurl loop", h.total, round.curl,
                h.total / round.curl, round.floor);
    std::printf(
        "  harvest: %.1f to the first request, %.1f batch, %.1f last save, %.1f to the window's answer; "
        "new connections: harvest %d, libcurl loop %d\n",
        h.script, h.batch, h.last, h.answer, round.harvestConnections, round.curlConnections);
    std::fflush(stdout);
    if (r > 0) results.push_back(round);
  }
  if (perf > 0) {
    ::kill(perf, SIGINT);
    ::waitpid(perf, nullptr, 0);
  }

  std::vector<double> ratios, harvestMs, curlMs, floorMs;
  for (const auto& r : results) {
    ratios.push_back(r.harvest.total / r.curl);
    harvestMs.push_back(r.harvest.total);
    curlMs.push_back(r.curl);
    floorMs.push_back(r.floor);
  }
  const double floor = Median(floorMs);
  std::printf("images: %d of %zu bytes, %d rounds after one warm-up, every saved file checked\n", images, kImageBytes,
              rounds);
  std::printf("harvest through the window (Ctrl+I to the last file and the window answering): median %.1f ms\n",
              Median(harvestMs));
  std::printf("libcurl loop, own process, one easy handle:                  median %.1f ms\n", Median(curlMs));
  std::printf("server floor (raw socket, one connection, bodies dropped):   median %.1f ms (%.1f us per image)\n",
              floor, floor * 1000 / images);
  std::printf("ratio harvest / libcurl loop per round: median %.3f, min %.3f, max %.3f (goal at most 1.2)\n",
              Median(ratios), *std::min_element(ratios.begin(), ratios.end()),
              *std::max_element(ratios.begin(), ratios.end()));
  std::printf("load average at the end: %s\n", LoadAverage().c_str());
  status = 0;
  return finish();
}
