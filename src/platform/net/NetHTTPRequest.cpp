/*
 * Forwards a GET to the assigned client with this request's own time-outs; setting a client copies
 * the client's current time-outs over any set before.
 */
#include "net/NetHTTPRequest.h"

#include "base/Exception.h"

void TNetHTTPRequest::SetClient(TNetHTTPClient* client) {
  client_ = client;
  if (client_) timeouts_ = client_->Timeouts();
}

void TNetHTTPRequest::SetAsynchronous(bool v) {
  if (v) throw ENetHTTPRequestException(u"Asynchronous requests are not supported");
}

_di_IHTTPResponse TNetHTTPRequest::Get(const String& url, TStream* dest, const TNetHeaders& headers) {
  if (!client_) throw ENetHTTPRequestException(u"No HTTP client assigned to the request");
  return client_->Get(url, dest, headers, timeouts_);
}
