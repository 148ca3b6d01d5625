#pragma once
// The HTTP request component: sends through its client with time-outs of
// its own, taken over from the client whenever the client is set.
#include "net/NetHTTPClient.h"

class TNetHTTPRequest {
 public:
  TNetHTTPRequest() = default;
  explicit TNetHTTPRequest(TNetHTTPClient* client) { SetClient(client); }

  TNetHTTPClient* Client() const { return client_; }
  void SetClient(TNetHTTPClient* client);
  // Only the synchronous road exists; turning it on raises
  // ENetHTTPRequestException.
  bool Asynchronous() const { return false; }
  void SetAsynchronous(bool v);

  int32_t ConnectionTimeout() const { return timeouts_.ConnectionTimeout; }
  void SetConnectionTimeout(int32_t ms) { timeouts_.ConnectionTimeout = ms; }
  int32_t SendTimeout() const { return timeouts_.SendTimeout; }
  void SetSendTimeout(int32_t ms) { timeouts_.SendTimeout = ms; }
  int32_t ResponseTimeout() const { return timeouts_.ResponseTimeout; }
  void SetResponseTimeout(int32_t ms) { timeouts_.ResponseTimeout = ms; }

  // One GET on the calling thread; returns once the final body is in dest.
  // Without a client it raises ENetHTTPRequestException.
  _di_IHTTPResponse Get(const String& url, TStream* dest, const TNetHeaders& headers = {});

 private:
  TNetHTTPClient* client_ = nullptr;
  TNetHTTPTimeouts timeouts_;
};
