/*
 * Runs a loopback HTTP server on a background thread and records what reaches it. The constructor
 * installs a task queue that counts connections, sends every GET and POST to Dispatch, binds a
 * free port and waits until the accept loop is up. Dispatch records and counts each request under
 * mutex_, then runs the newest matching handler outside the lock. The Serve helpers build handlers
 * on top of Get. The destructor wakes handlers blocked in SleepUnlessStopping before it stops the
 * server and joins the thread.
 */
#include "HttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

// Every accepted connection becomes one task of the server's queue, so
// counting the tasks counts the connections.
class HttpServer::CountingQueue : public httplib::TaskQueue {
 public:
  // counter_ refers to the server's connections_, so ConnectionCount and ResetCounts see and reset
  // the same number this queue increments.
  CountingQueue(std::atomic<int>& counter, size_t threads) : counter_(counter), pool_(threads) {}
  void enqueue(std::function<void()> fn) override {
    // Counted before the task is handed on, so a connection still waiting for a free pool thread
    // is already included.
    ++counter_;
    pool_.enqueue(std::move(fn));
  }
  void shutdown() override { pool_.shutdown(); }

 private:
  std::atomic<int>& counter_;
  httplib::ThreadPool pool_;
};

std::string HttpServer::RecordedRequest::Header(const std::string& name) const {
  auto it = headers.find(name);  // httplib's header map ignores case
  return it == headers.end() ? std::string() : it->second;
}

bool HttpServer::RecordedRequest::HasHeader(const std::string& name) const {
  return headers.find(name) != headers.end();
}

HttpServer::HttpServer() {
  // The factory hands httplib a fresh CountingQueue backed by a pool of 16 threads.
  server_.new_task_queue = [this] { return new CountingQueue(connections_, 16); };
  // A benchmark sends hundreds of requests over one connection.
  server_.set_tcp_nodelay(true);
  // The very high keep-alive limit keeps a long run of requests on one connection, so
  // ConnectionCount stays at one.
  server_.set_keep_alive_max_count(1000000);
  server_.set_keep_alive_timeout(30);
  server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { Dispatch(req, res); });
  server_.Post(".*", [this](const httplib::Request& req, httplib::Response& res) { Dispatch(req, res); });
  // bind_to_any_port picks a free port; a result of zero or below means binding failed, and the
  // constructor throws.
  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("HttpServer: cannot bind 127.0.0.1");
  // listenEnded_ is set when the loop returns, so the wait below also ends if listening fails at
  // once.
  thread_ = std::thread([this] {
    server_.listen_after_bind();
    listenEnded_ = true;
  });
  // stop() is a no-op until the accept loop runs, so a server destroyed
  // right away would never end: wait for the loop.
  while (!server_.is_running() && !listenEnded_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

HttpServer::~HttpServer() {
  {
    // stopping_ is set under stopMutex_, so a handler between checking the predicate and waiting
    // cannot miss the notification.
    std::lock_guard<std::mutex> lock(stopMutex_);
    stopping_ = true;
  }
  // This wakes handlers sleeping in SleepUnlessStopping, so stop() and join() do not wait out
  // their full pauses or stalls.
  stopCv_.notify_all();
  server_.stop();
  if (thread_.joinable()) thread_.join();
}

std::string HttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::u16string HttpServer::UrlW(const std::string& path) const {
  std::string u = Url(path);
  // Each char is widened on its own, which gives the right UTF-16 only for ASCII.
  return std::u16string(u.begin(), u.end());  // addresses here are ASCII
}

void HttpServer::Get(const std::string& pattern, Handler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The handler is held by shared_ptr so Dispatch can copy it under the lock and run it after the
  // lock is released.
  routes_.emplace_back(std::regex(pattern), std::make_shared<Handler>(std::move(handler)));
}

void HttpServer::Dispatch(const httplib::Request& req, httplib::Response& res) {
  std::shared_ptr<Handler> handler;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The request is recorded before any route is matched, so requests that end in 404 are also
    // recorded and counted.
    requests_.push_back({req.method, req.path, req.target, req.headers, req.remote_port, req.body});
    ++counts_[req.path];
    // Routes are searched newest first. For example, after Get(".*", a) and then ServeBytes("/x",
    // ...), "/x" gets the bytes and every other path goes to a.
    for (auto it = routes_.rbegin(); it != routes_.rend(); ++it) {
      if (std::regex_match(req.path, it->first)) {
        handler = it->second;
        break;
      }
    }
  }
  if (!handler) {
    res.status = 404;
    res.set_content("no handler for " + req.path, "text/plain");
    return;
  }
  (*handler)(req, res);
}

bool HttpServer::SleepUnlessStopping(std::chrono::milliseconds d) {
  std::unique_lock<std::mutex> lock(stopMutex_);
  // wait_for returns true once stopping_ holds, so the result is true only when the full duration
  // passed without a stop.
  return !stopCv_.wait_for(lock, d, [this] { return stopping_; });
}

void HttpServer::ServeBytes(const std::string& path, std::string body, std::string contentType, int status) {
  Get(path, [body = std::move(body), contentType = std::move(contentType), status](const httplib::Request&,
                                                                                   httplib::Response& res) {
    res.status = status;
    res.set_content(body, contentType.c_str());
  });
}

void HttpServer::ServeRedirect(const std::string& path, std::string location, int status) {
  Get(path, [location = std::move(location), status](const httplib::Request&, httplib::Response& res) {
    res.set_redirect(location, status);
    // The redirect also carries a short plain-text body.
    res.set_content("redirecting", "text/plain");
  });
}

void HttpServer::ServeByTarget(const std::string& pattern, std::function<std::string(const std::string&)> body,
                               std::string contentType) {
  Get(pattern, [body = std::move(body), contentType = std::move(contentType)](const httplib::Request& req,
                                                                              httplib::Response& res) {
    // The body function receives the target as sent, query included, not the bare path.
    res.set_content(body(req.target), contentType.c_str());
  });
}

void HttpServer::ServeRedirectChain(const std::string& prefix, int hops, std::string finalBody) {
  // With hops = 2: /p/0 redirects to /p/1, /p/1 redirects to /p/2, and /p/2 serves finalBody.
  for (int i = 0; i < hops; ++i) ServeRedirect(prefix + "/" + std::to_string(i), prefix + "/" + std::to_string(i + 1));
  ServeBytes(prefix + "/" + std::to_string(hops), std::move(finalBody));
}

void HttpServer::ServeSlowBody(const std::string& path, std::string body, int chunks, std::chrono::milliseconds pause) {
  // The shared body outlives each response, because the provider lambda keeps a reference to it.
  auto data = std::make_shared<std::string>(std::move(body));
  const size_t parts = static_cast<size_t>(std::max(1, chunks));
  // The piece size is the body size divided by the chunk count, rounded up and at least 1. For
  // example, 10 bytes in 3 chunks gives pieces of 4, 4 and 2.
  const size_t piece = std::max<size_t>(1, (data->size() + parts - 1) / parts);
  Get(path, [this, data, piece, pause](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(data->size(), "application/octet-stream",
                             [this, data, piece, pause](size_t offset, size_t, httplib::DataSink& sink) {
                               // Only pieces after the first one pause first. Returning false when
                               // the server is stopping abandons the response.
                               if (offset > 0 && !SleepUnlessStopping(pause)) return false;
                               // The last piece takes whatever remains, which can be shorter than
                               // piece.
                               size_t n = std::min(piece, data->size() - offset);
                               sink.write(data->data() + offset, n);
                               return true;
                             });
  });
}

void HttpServer::ServeStall(const std::string& path, std::chrono::milliseconds stall, std::string body) {
  Get(path, [this, stall, body = std::move(body)](const httplib::Request&, httplib::Response& res) {
    // The result is ignored, so the body is still sent after an early wake by the destructor.
    SleepUnlessStopping(stall);
    res.set_content(body, "application/octet-stream");
  });
}

int HttpServer::RequestCount(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = counts_.find(path);
  // A path that was never requested counts 0.
  return it == counts_.end() ? 0 : it->second;
}

int HttpServer::TotalRequests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(requests_.size());
}

std::vector<HttpServer::RecordedRequest> HttpServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Returns a copy made under the lock, so callers can read it while requests keep arriving.
  return requests_;
}

HttpServer::RecordedRequest HttpServer::LastRequest(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Searched newest first, so the most recent request to the path is returned.
  for (auto it = requests_.rbegin(); it != requests_.rend(); ++it)
    if (it->path == path) return *it;
  throw std::out_of_range("HttpServer: no request to " + path);
}

void HttpServer::ResetCounts() {
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.clear();
  counts_.clear();
  connections_ = 0;
}

int HttpServer::RefusingPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("HttpServer: socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port, which getsockname then reads back. The socket is
  // closed before returning, so nothing listens on that port.
  addr.sin_port = 0;
  socklen_t len = sizeof(addr);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    throw std::runtime_error("HttpServer: cannot find a free port");
  }
  ::close(fd);
  return ntohs(addr.sin_port);
}
