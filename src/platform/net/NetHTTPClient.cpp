#include "net/NetHTTPClient.h"

#include <chrono>
#include <exception>
#include <new>
#include <string>

#include "base/Exception.h"
#include "base/Streams.h"
#include "net/CurlLibrary.h"
#include "net/NetHTTPResponse.h"

namespace {

using Clock = std::chrono::steady_clock;

// What the callbacks of one transfer share.
struct Transfer {
  TStream* dest = nullptr;
  TNetHTTPResponse* response = nullptr;
  TNetHTTPTimeouts timeouts;
  std::exception_ptr error;
  bool connected = false;
  Clock::time_point lastActivity = Clock::now();
  curl_off_t lastDown = 0;
  curl_off_t lastUp = 0;
  int32_t timedOutAfter = 0;
  bool bodyStarted = false;  // of the response whose headers came last
};

// A memory stream takes the announced length at once, so that a large body
// is held once instead of being copied at every step of growth.
void ReserveAnnouncedLength(const Transfer& t) {
  auto* memory = dynamic_cast<TMemoryStream*>(t.dest);
  if (!memory) return;
  const std::string text = ToUtf8(t.response->HeaderValue(u"Content-Length"));
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) return;
  try {
    memory->SetCapacity(memory->Position() + std::stoll(text));
  } catch (const std::bad_alloc&) {
    // A length beyond what memory can hold: grow as the bytes arrive.
  }
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  t->lastActivity = Clock::now();
  if (!t->dest) return n;
  try {
    if (!t->bodyStarted) {
      t->bodyStarted = true;
      ReserveAnnouncedLength(*t);
    }
    int64_t written = t->dest->Write(data, static_cast<int64_t>(n));
    if (written > 0) t->response->AddContentLength(written);
    return written < 0 ? 0 : static_cast<size_t>(written);
  } catch (...) {
    // Nothing may unwind through libcurl; rethrown after the transfer.
    t->error = std::current_exception();
    return 0;
  }
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  t->lastActivity = Clock::now();
  try {
    if (n >= 5 && std::string_view(data, 5) == "HTTP/") t->bodyStarted = false;
    t->response->AddHeaderLine(std::string_view(data, n));
  } catch (...) {
    t->error = std::current_exception();
    return 0;
  }
  return n;
}

// Called once a connection is ready (new or reused), before each request
// of the transfer, redirects included: the send/receive clocks start here.
int OnConnected(void* user, char*, char*, int, int) {
  auto* t = static_cast<Transfer*>(user);
  t->connected = true;
  t->lastActivity = Clock::now();
  return CURL_PREREQFUNC_OK;
}

// libcurl has no per-phase send and receive time-outs, so the idle time
// since the last byte moved is checked here (about once a second while idle).
int OnProgress(void* user, curl_off_t, curl_off_t down, curl_off_t upTotal, curl_off_t up) {
  auto* t = static_cast<Transfer*>(user);
  if (t->error) return 1;
  if (!t->connected) return 0;
  const auto now = Clock::now();
  if (down != t->lastDown || up != t->lastUp) {
    t->lastDown = down;
    t->lastUp = up;
    t->lastActivity = now;
    return 0;
  }
  const bool sending = upTotal > 0 && up < upTotal;
  const int32_t limit = sending ? t->timeouts.SendTimeout : t->timeouts.ResponseTimeout;
  if (limit <= 0) return 0;
  auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(now - t->lastActivity).count();
  if (idle < limit) return 0;
  t->timedOutAfter = limit;
  return 1;
}

[[noreturn]] void RaiseTransportError(const TCurlLibrary& curl, const char* phase, CURLcode code,
                                      const std::string& detail) {
  const std::string reason = curl.easy_strerror(code);
  std::string text = std::string(phase) + ": (" + std::to_string(static_cast<int>(code)) + ") " + reason;
  if (!detail.empty() && detail != reason) text += ": " + detail;
  throw ENetHTTPClientException(FromUtf8(text));
}

// Refuses what libcurl would otherwise guess at: an address without a
// scheme would be taken as a host name and looked up.
void CheckUrl(const TCurlLibrary& curl, const std::string& url) {
  CURLU* u = curl.url();
  if (!u) throw std::bad_alloc();
  CURLUcode rc = curl.url_set(u, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME);
  curl.url_cleanup(u);
  if (rc != CURLUE_OK) RaiseTransportError(curl, "Error sending data", CURLE_URL_MALFORMAT, curl.url_strerror(rc));
}

}  // namespace

// Made on the first request, so that a client costs nothing until used.
struct TNetHTTPClient::Curl {
  const TCurlLibrary& lib;
  CURL* easy = nullptr;
  CURLSH* share = nullptr;
  bool cookiesAttached = false;
  char errors[CURL_ERROR_SIZE] = {};

  explicit Curl(const TCurlLibrary& library) : lib(library) {
    share = lib.share_init();
    easy = lib.easy_init();
    if (!share || !easy) {
      Release();
      throw std::bad_alloc();
    }
    // The share holds the client's cookie store, so it survives while the
    // easy handle is detached from it (cookies off).
    lib.share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    lib.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    lib.easy_setopt(easy, CURLOPT_ERRORBUFFER, errors);
    lib.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    lib.easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    lib.easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    lib.easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
    lib.easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
    lib.easy_setopt(easy, CURLOPT_PREREQFUNCTION, &OnConnected);
    lib.easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    lib.easy_setopt(easy, CURLOPT_SHARE, share);
    lib.easy_setopt(easy, CURLOPT_COOKIEFILE, "");
    // A proxy named in the environment never carries requests to this machine.
    lib.easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    cookiesAttached = true;
  }
  ~Curl() { Release(); }

  void Release() {
    if (easy) lib.easy_cleanup(easy);
    if (share) lib.share_cleanup(share);
    easy = nullptr;
    share = nullptr;
  }

  void AttachCookies(bool on) {
    if (on == cookiesAttached) return;
    lib.easy_setopt(easy, CURLOPT_SHARE, on ? share : nullptr);
    cookiesAttached = on;
  }
};

TNetHTTPClient::TNetHTTPClient() = default;

TNetHTTPClient::~TNetHTTPClient() = default;

_di_IHTTPResponse TNetHTTPClient::Get(const String& url, TStream* dest, const TNetHeaders& headers) {
  return Get(url, dest, headers, timeouts_);
}

_di_IHTTPResponse TNetHTTPClient::Get(const String& url, TStream* dest, const TNetHeaders& headers,
                                      const TNetHTTPTimeouts& timeouts) {
  const TCurlLibrary& curl = TCurlLibrary::Instance();
  const std::string address = ToUtf8(url);
  CheckUrl(curl, address);
  if (!curl_) curl_ = std::make_unique<Curl>(curl);

  auto response = std::make_shared<TNetHTTPResponse>(dest, dest ? dest->Position() : 0);
  Transfer t;
  t.dest = dest;
  t.response = response.get();
  t.timeouts = timeouts;

  struct SList {
    curl_slist* head = nullptr;
    decltype(&::curl_slist_free_all) release;
    ~SList() { release(head); }
  } list{nullptr, curl.slist_free_all};
  for (const auto& h : headers) {
    // "Name;" is libcurl's way to send a header with an empty value.
    std::string line = ToUtf8(h.Name) + (h.Value.empty() ? ";" : ": " + ToUtf8(h.Value));
    curl_slist* next = curl.slist_append(list.head, line.c_str());
    if (!next) throw std::bad_alloc();
    list.head = next;
  }

  CURL* e = curl_->easy;
  const std::string agent = ToUtf8(userAgent_);
  curl_->errors[0] = '\0';
  curl_->AttachCookies(allowCookies_);
  curl.easy_setopt(e, CURLOPT_URL, address.c_str());
  curl.easy_setopt(e, CURLOPT_HTTPGET, 1L);
  curl.easy_setopt(e, CURLOPT_USERAGENT, agent.empty() ? nullptr : agent.c_str());
  curl.easy_setopt(e, CURLOPT_HTTPHEADER, list.head);
  curl.easy_setopt(e, CURLOPT_FOLLOWLOCATION, handleRedirects_ ? 1L : 0L);
  curl.easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(maxRedirects_ < 0 ? -1 : maxRedirects_));
  curl.easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(timeouts.ConnectionTimeout > 0 ? timeouts.ConnectionTimeout : 0));
  curl.easy_setopt(e, CURLOPT_WRITEDATA, &t);
  curl.easy_setopt(e, CURLOPT_HEADERDATA, &t);
  curl.easy_setopt(e, CURLOPT_PREREQDATA, &t);
  curl.easy_setopt(e, CURLOPT_XFERINFODATA, &t);

  const CURLcode rc = curl.easy_perform(e);
  // The handle outlives this call; leave it pointing at nothing of ours.
  curl.easy_setopt(e, CURLOPT_HTTPHEADER, nullptr);

  if (t.error) std::rethrow_exception(t.error);
  if (rc == CURLE_OK) return response;
  if (rc == CURLE_TOO_MANY_REDIRECTS)
    throw ENetHTTPClientException(Format(u"リダイレクトの最大数 (%d) を超えました", {IntToStr(maxRedirects_)}));
  if (t.timedOutAfter > 0)
    RaiseTransportError(curl, "Error receiving data", CURLE_OPERATION_TIMEDOUT,
                        "no data for " + std::to_string(t.timedOutAfter) + " ms");
  const bool receiving = t.connected && (response->HasStatusLine() || rc == CURLE_RECV_ERROR ||
                                         rc == CURLE_GOT_NOTHING || rc == CURLE_PARTIAL_FILE);
  RaiseTransportError(curl, receiving ? "Error receiving data" : "Error sending data", rc, curl_->errors);
}
