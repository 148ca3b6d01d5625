#pragma once
// What a finished HTTP exchange reports: status line, headers and the body
// written into the caller's stream.
#include <cstdint>
#include <memory>

#include "base/String.h"
#include "net/NetHTTPTypes.h"

class TStream;

class IHTTPResponse {
 public:
  virtual ~IHTTPResponse() = default;
  virtual int32_t StatusCode() const = 0;
  virtual String StatusText() const = 0;
  // "HTTP/1.1" and the like, as the status line gave it.
  virtual String Version() const = 0;
  // Headers of the final response, in the order received.
  virtual const TNetHeaders& Headers() const = 0;
  // Header names compare without regard to ASCII case; empty when absent.
  virtual String HeaderValue(StringView name) const = 0;
  virtual bool ContainsHeader(StringView name) const = 0;
  // The Content-Type header's media type, without parameters.
  virtual String MimeType() const = 0;
  // The charset parameter of Content-Type, empty when none is given.
  virtual String ContentCharSet() const = 0;
  // The stream the body went to; it belongs to the caller.
  virtual TStream* ContentStream() const = 0;
  // The body bytes written by this exchange, decoded as UTF-8 (or Latin-1
  // when the charset says so). Reads the content stream, which must still
  // be alive.
  virtual String ContentAsString() const = 0;
};

using _di_IHTTPResponse = std::shared_ptr<IHTTPResponse>;
