// The HTTP library is opened by the first request, not at start-up, and a
// library that cannot be opened turns every request into an exception.
// Each case runs in a fresh copy of this executable, since opening happens
// once per process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "NetTestHelpers.h"
#include "base/Exception.h"
#include "net/CurlLibrary.h"
#include "net/NetHTTPRequest.h"
#include "support/HttpServer.h"

namespace {

constexpr char kProbeVariable[] = "TARNWICK_NET_PROBE";

bool CurlMapped() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find("libcurl") != std::string::npos) return true;
  return false;
}

// Runs this executable as `<probe> <argument>` and returns what it printed
// (stdout and stderr), with its exit status in status.
std::string RunProbe(const std::string& probe, const std::string& argument, int& status) {
  // Everything the child needs is made before fork: the server's threads
  // may hold the allocator's lock at that moment.
  const std::string variable = std::string(kProbeVariable) + "=" + probe;
  std::vector<char*> env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  env.push_back(const_cast<char*>(variable.c_str()));
  env.push_back(nullptr);
  char name[] = "tests_net";
  char* args[] = {name, const_cast<char*>(argument.c_str()), nullptr};
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    close(fds[0]);
    close(fds[1]);
    execve("/proc/self/exe", args, env.data());
    _exit(127);
  }
  close(fds[1]);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int raw = 0;
  waitpid(pid, &raw, 0);
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return out;
}

// Probe "lazy": whether libcurl is mapped at each step, then the status of
// one GET of the address given.
int LazyProbe(const std::string& url) {
  std::cout << "start:" << CurlMapped() << (TCurlLibrary::Loaded() ? " loaded" : "") << "\n";
  auto* client = new TNetHTTPClient();
  client->SetAllowCookies(false);
  client->SetUserAgent(u"probe");
  TNetHTTPRequest request(client);
  std::cout << "constructed:" << CurlMapped() << (TCurlLibrary::Loaded() ? " loaded" : "") << "\n";
  TMemoryStream body;
  auto response = request.Get(FromUtf8(url), &body);
  std::cout << "requested:" << CurlMapped() << (TCurlLibrary::Loaded() ? " loaded" : "") << "\n";
  std::cout << "status:" << response->StatusCode() << " body:" << BytesOf(body) << "\n";
  delete client;
  return 0;
}

// Probe "missing": opens the library named instead of libcurl, then prints
// the message of each of two GETs (through two clients).
int MissingProbe(const std::string& library) {
  TCurlLibrary::SetCurlLibraryNameForTests(library.c_str());
  for (int i = 0; i < 2; ++i) {
    TNetHTTPClient client;
    TMemoryStream body;
    try {
      client.Get(u"http://127.0.0.1:1/x", &body);
      std::cout << "no exception\n";
    } catch (const ENetHTTPClientException& e) {
      std::cout << Narrow(e.Message()) << "\n";
    }
  }
  std::cout << "loaded:" << TCurlLibrary::Loaded() << "\n";
  return 0;
}

}  // namespace

// Called by main before the tests run; -1 when this process is no probe.
int RunNetProbeIfAsked(int argc, char** argv) {
  const char* probe = std::getenv(kProbeVariable);
  if (!probe) return -1;
  const std::string argument = argc > 1 ? argv[1] : "";
  try {
    if (std::string(probe) == "lazy") return LazyProbe(argument);
    if (std::string(probe) == "missing") return MissingProbe(argument);
  } catch (const std::exception& e) {
    std::cout << "exception: " << e.what() << "\n";
    return 3;
  }
  std::cout << "unknown probe " << probe << "\n";
  return 2;
}

TEST(CurlLoading, LibcurlIsMappedOnlyOnceTheFirstRequestIsMade) {
  HttpServer server;
  server.ServeBytes("/a", "hello", "text/plain");
  int status = -1;
  const std::string out = RunProbe("lazy", server.Url("/a"), status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out,
            "start:0\n"
            "constructed:0\n"
            "requested:1 loaded\n"
            "status:200 body:hello\n");
  EXPECT_EQ(server.TotalRequests(), 1);
}

TEST(CurlLoading, AnUnusableLibraryMakesEveryRequestRaise) {
  struct Case {
    const char* library;
    const char* reason;  // part of the loader's own words
  };
  const Case cases[] = {
      {"libtarnwick-nonexistent.so", "libtarnwick-nonexistent.so: cannot open shared object file"},
      {"libc.so.6", "undefined symbol: curl_global_init"},  // opens, but is not libcurl
  };
  for (const auto& c : cases) {
    int status = -1;
    const std::string out = RunProbe("missing", c.library, status);
    EXPECT_EQ(status, 0) << c.library << ": " << out;
    const std::string head =
        std::string("Error sending data: the HTTP library (") + c.library + ") could not be loaded: ";
    std::vector<std::string> lines;
    for (size_t from = 0, nl; (nl = out.find('\n', from)) != std::string::npos; from = nl + 1)
      lines.push_back(out.substr(from, nl - from));
    ASSERT_EQ(lines.size(), 3u) << c.library << ": " << out;
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(lines[i].rfind(head, 0), 0u) << c.library << ": " << lines[i];
      EXPECT_NE(lines[i].find(c.reason), std::string::npos) << c.library << ": " << lines[i];
    }
    EXPECT_EQ(lines[1], lines[0]);
    EXPECT_EQ(lines[2], "loaded:0");
  }
}
