#pragma once
// The HTTP client component: settings, a cookie store and one libcurl
// handle whose connection cache lets a batch of requests share a
// keep-alive connection. Used from one thread at a time. Nothing of libcurl
// is loaded or made before the first request.
#include <cstdint>
#include <memory>

#include "base/String.h"
#include "net/HTTPResponse.h"
#include "net/NetHTTPTypes.h"

class TStream;

class TNetHTTPClient {
 public:
  static constexpr char16_t kDefaultUserAgent[] = u"Tarnwick HTTP Client/1.0";
  static constexpr int32_t kDefaultTimeout = 60000;
  static constexpr int32_t kDefaultMaxRedirects = 5;

  TNetHTTPClient();
  ~TNetHTTPClient();
  TNetHTTPClient(const TNetHTTPClient&) = delete;
  TNetHTTPClient& operator=(const TNetHTTPClient&) = delete;

  const String& UserAgent() const { return userAgent_; }
  void SetUserAgent(String v) { userAgent_ = std::move(v); }
  int32_t ConnectionTimeout() const { return timeouts_.ConnectionTimeout; }
  void SetConnectionTimeout(int32_t ms) { timeouts_.ConnectionTimeout = ms; }
  int32_t SendTimeout() const { return timeouts_.SendTimeout; }
  void SetSendTimeout(int32_t ms) { timeouts_.SendTimeout = ms; }
  int32_t ResponseTimeout() const { return timeouts_.ResponseTimeout; }
  void SetResponseTimeout(int32_t ms) { timeouts_.ResponseTimeout = ms; }
  const TNetHTTPTimeouts& Timeouts() const { return timeouts_; }
  bool HandleRedirects() const { return handleRedirects_; }
  void SetHandleRedirects(bool v) { handleRedirects_ = v; }
  int32_t MaxRedirects() const { return maxRedirects_; }
  void SetMaxRedirects(int32_t v) { maxRedirects_ = v; }
  // Off: cookies are neither sent nor stored; the store keeps what it had.
  bool AllowCookies() const { return allowCookies_; }
  void SetAllowCookies(bool v) { allowCookies_ = v; }

  // One GET with the client's time-outs. The body of the final response is
  // written into dest at its position, whatever the status. Transport
  // failures and too many redirects raise ENetHTTPClientException.
  _di_IHTTPResponse Get(const String& url, TStream* dest, const TNetHeaders& headers = {});
  // The same with the time-outs a request component carries.
  _di_IHTTPResponse Get(const String& url, TStream* dest, const TNetHeaders& headers, const TNetHTTPTimeouts& timeouts);

 private:
  struct Curl;
  std::unique_ptr<Curl> curl_;  // made by the first Get
  String userAgent_ = kDefaultUserAgent;
  TNetHTTPTimeouts timeouts_;
  bool handleRedirects_ = true;
  int32_t maxRedirects_ = kDefaultMaxRedirects;
  bool allowCookies_ = true;
};
