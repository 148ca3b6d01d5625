#pragma once
// A loopback HTTP server for tests: listens on 127.0.0.1 at a free port in
// background threads, serves what a test registers, and records every
// request and every accepted connection.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

class HttpServer {
 public:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  struct RecordedRequest {
    std::string method;
    std::string path;    // without the query
    std::string target;  // as sent, query included
    httplib::Headers headers;
    int remotePort = -1;
    std::string body;  // a POST's body as received
    // Empty when the header was not sent.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
  };

  HttpServer();
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  int Port() const { return port_; }
  // "http://127.0.0.1:<port>" followed by the path ("/a/b?c").
  std::string Url(const std::string& path) const;
  std::u16string UrlW(const std::string& path) const;

  // Registers a GET handler for a path pattern (std::regex, whole path
  // matched, query excluded). Later registrations take precedence; safe to
  // call while the server runs. Unregistered paths answer 404. POST requests
  // reach the same handlers, their body recorded.
  void Get(const std::string& pattern, Handler handler);

  // Canned handlers.
  void ServeBytes(const std::string& path, std::string body, std::string contentType = "application/octet-stream",
                  int status = 200);
  void ServeRedirect(const std::string& path, std::string location, int status = 302);
  // Every path the pattern matches answers body(target), the target as sent
  // (query included), so each answer tells what was asked for.
  void ServeByTarget(const std::string& pattern, std::function<std::string(const std::string& target)> body,
                     std::string contentType);
  // /<prefix>/0 -> /<prefix>/1 -> ... -> /<prefix>/<hops>, which answers
  // finalBody. A GET of /<prefix>/0 therefore meets `hops` redirects.
  void ServeRedirectChain(const std::string& prefix, int hops, std::string finalBody);
  // The body in `chunks` pieces with `pause` between them (length known up
  // front, so the client waits for all of it).
  void ServeSlowBody(const std::string& path, std::string body, int chunks, std::chrono::milliseconds pause);
  // Sends nothing for `stall` (or until the server stops), then the body.
  void ServeStall(const std::string& path, std::chrono::milliseconds stall, std::string body);

  // Counts: requests to a path (query excluded), all requests, accepted TCP
  // connections.
  int RequestCount(const std::string& path) const;
  int TotalRequests() const;
  int ConnectionCount() const { return connections_.load(); }
  std::vector<RecordedRequest> Requests() const;
  // The last request to a path; throws std::out_of_range when there is none.
  RecordedRequest LastRequest(const std::string& path) const;
  void ResetCounts();

  // A loopback port on which nothing listens (bound once, then closed).
  static int RefusingPort();

 private:
  class CountingQueue;
  void Dispatch(const httplib::Request& req, httplib::Response& res);
  // Waits up to `d`; returns early (false) when the server is stopping.
  bool SleepUnlessStopping(std::chrono::milliseconds d);

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<int> connections_{0};
  std::atomic<bool> listenEnded_{false};

  mutable std::mutex mutex_;
  std::vector<std::pair<std::regex, std::shared_ptr<Handler>>> routes_;
  std::vector<RecordedRequest> requests_;
  std::map<std::string, int> counts_;

  std::mutex stopMutex_;
  std::condition_variable stopCv_;
  bool stopping_ = false;
};
