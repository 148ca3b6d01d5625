#pragma once
// The client's response object, filled while libcurl reports the exchange.
#include "net/HTTPResponse.h"

class TNetHTTPResponse : public IHTTPResponse {
 public:
  explicit TNetHTTPResponse(TStream* content, int64_t contentStart);

  int32_t StatusCode() const override { return statusCode_; }
  String StatusText() const override { return statusText_; }
  String Version() const override { return version_; }
  const TNetHeaders& Headers() const override { return headers_; }
  String HeaderValue(StringView name) const override;
  bool ContainsHeader(StringView name) const override;
  String MimeType() const override;
  String ContentCharSet() const override;
  TStream* ContentStream() const override { return content_; }
  String ContentAsString() const override;

  // Feeds one raw header line as libcurl delivers it (CRLF included). A
  // status line starts a new response, so a followed redirect leaves only
  // the final response's headers.
  void AddHeaderLine(std::string_view line);
  bool HasStatusLine() const { return statusCode_ != 0; }
  void AddContentLength(int64_t n) { contentLength_ += n; }

 private:
  TStream* content_;
  int64_t contentStart_;
  int64_t contentLength_ = 0;
  int32_t statusCode_ = 0;
  String statusText_;
  String version_;
  TNetHeaders headers_;
};
