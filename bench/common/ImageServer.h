/*
 * Serve turns each path into a complete 200 response in a map that is only read after Start, so
 * connection threads look paths up without the mutex and touch only each entry's atomics. Start
 * runs the accept loop, which gives each connection an Answer thread and records its socket and
 * thread under the mutex. Stop works in order: it ends the accept loop, shuts every open socket so
 * blocked recv calls return, then joins the connection threads.
 */
#pragma once
// A loopback HTTP server that stays out of the way of its clients: every
// answer is built in memory before the server starts, each connection has a
// thread of its own blocked in recv, and Nagle is off, so an answer leaves
// in one send as soon as its request is read. GET only, keep-alive always.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class ImageServer {
 public:
  ImageServer() {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Port 0 stays in addr, so bind picks a free port, and getsockname reads it back into addr for
    // port_.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listen_, 128) != 0 || ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      throw std::runtime_error("cannot listen on 127.0.0.1");
    port_ = ntohs(addr.sin_port);
  }
  ~ImageServer() { Stop(); }
  ImageServer(const ImageServer&) = delete;
  ImageServer& operator=(const ImageServer&) = delete;

  int Port() const { return port_; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  // Before Start only: the table is read without a lock afterwards.
  void Serve(const std::string& path, const std::string& contentType, const std::string& body) {
    auto entry = std::make_unique<Entry>();
    entry->response = "HTTP/1.1 200 OK\r\nContent-Type: " + contentType +
                      "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    // A repeated path replaces the earlier entry and its counters. Entries are held by pointer
    // because atomics cannot be moved, and this keeps each one at a fixed address when the map
    // rehashes.
    routes_[path] = std::move(entry);
  }

  void Start() {
    acceptor_ = std::thread([this] { AcceptLoop(); });
  }

  void Stop() {
    // exchange makes any later call return at once, such as the destructor's after an explicit
    // Stop.
    if (stopped_.exchange(true)) return;
    ::shutdown(listen_, SHUT_RDWR);
    if (acceptor_.joinable()) acceptor_.join();
    ::close(listen_);
    std::vector<std::thread> threads;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Each shut socket makes its Answer's recv return 0, so that thread reaches Forget and ends.
      // Slots already set to -1 only make shutdown fail.
      for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
      // The threads are taken out under the lock but joined after it is released, because the
      // exiting threads call Forget, which needs mutex_.
      threads.swap(threads_);
    }
    for (auto& t : threads) t.join();
  }

  int Connections() const { return connections_.load(); }
  long Hits(const std::string& path) const {
    auto it = routes_.find(path);
    return it == routes_.end() ? 0 : it->second->hits.load();
  }
  // When the path was last asked for (the clock's epoch when never).
  std::chrono::steady_clock::time_point LastHit(const std::string& path) const {
    auto it = routes_.find(path);
    const int64_t ns = it == routes_.end() ? 0 : it->second->lastHit.load();
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ns));
  }

 private:
  struct Entry {
    std::string response;
    std::atomic<long> hits{0};
    std::atomic<int64_t> lastHit{0};
  };

  void AcceptLoop() {
    for (;;) {
      const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) {
        // Any other accept failure is retried.
        if (stopped_) return;
        continue;
      }
      const int on = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      ++connections_;
      std::lock_guard<std::mutex> lock(mutex_);
      // This is checked under the lock Stop takes, so no socket is added after Stop has shut the
      // open ones.
      if (stopped_) {
        ::close(fd);
        return;
      }
      open_.push_back(fd);
      threads_.emplace_back([this, fd] { Answer(fd); });
    }
  }

  void Answer(int fd) {
    static const std::string kNotFound = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
    std::string in;
    char chunk[16384];
    for (;;) {
      size_t end;
      while ((end = in.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return Forget(fd);
        in.append(chunk, static_cast<size_t>(n));
      }
      // "GET /path?query HTTP/1.1": the path alone picks the answer.
      const size_t from = in.find(' ') + 1;
      // For "GET /a.png?x=1 HTTP/1.1", from is just past the first space and to is at '?', so the
      // key is "/a.png".
      const size_t to = in.find_first_of(" ?\r", from);
      auto it = routes_.find(in.substr(from, to - from));
      const std::string* answer = &kNotFound;
      if (it != routes_.end()) {
        ++it->second->hits;
        // The steady_clock count in nanoseconds is what LastHit turns back into a time_point.
        it->second->lastHit =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        answer = &it->second->response;
      }
      // Bytes after the blank line, such as the next pipelined request, stay in the buffer for the
      // next pass.
      in.erase(0, end + 4);
      for (size_t sent = 0; sent < answer->size();) {
        const ssize_t n = ::send(fd, answer->data() + sent, answer->size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return Forget(fd);
        sent += static_cast<size_t>(n);
      }
    }
  }

  void Forget(int fd) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The slot is set to -1 rather than removed, so Stop does not shut a descriptor number the
    // system may have reused.
    for (auto& open : open_)
      if (open == fd) open = -1;
    ::close(fd);
  }

  int listen_ = -1;
  int port_ = 0;
  std::unordered_map<std::string, std::unique_ptr<Entry>> routes_;
  std::atomic<bool> stopped_{false};
  std::atomic<int> connections_{0};
  std::thread acceptor_;
  std::mutex mutex_;
  // open_ and threads_ are guarded by mutex_.
  std::vector<int> open_;
  std::vector<std::thread> threads_;
};
