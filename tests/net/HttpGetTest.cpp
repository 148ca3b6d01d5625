/*
 * Runs plain GETs and checks what reaches the caller's stream and the response object. The cases
 * cover binary bodies of several sizes byte for byte, appending at the stream's position, and
 * error bodies kept with their status. They also cover the default headers, caller headers and
 * query passed unchanged, encoded bodies left as delivered, stream exceptions passing through, and
 * loopback requests skipping an environment proxy. Each test starts its own HttpServer and reads
 * back the requests it recorded.
 */
#include <gtest/gtest.h>

#include <random>

#include "NetTestHelpers.h"
#include "base/Exception.h"
#include "net/NetHTTPRequest.h"
#include "support/HttpServer.h"

namespace {

// The fixed seed gives the same bytes for a given size on every run, using the low 8 bits of each
// draw. A size below 6 comes back 6 bytes long, because the replace below inserts all six fixed
// bytes.
std::string BinaryBody(size_t size) {
  std::string s(size, '\0');
  std::mt19937 gen(42);
  for (auto& c : s) c = static_cast<char>(gen() & 0xff);
  // Make sure NULs and CR/LF are in there whatever the generator gives.
  s.replace(0, 6, std::string("\0\r\n\0\xff\0", 6));
  return s;
}

}  // namespace

TEST(HttpGet, BinaryBodyArrivesByteForByte) {
  HttpServer server;
  // A 6-byte body is only the fixed prefix, 4096 is a round size, and 3 MiB + 17 (3145745 bytes)
  // is large and falls on no round boundary.
  for (size_t size : {size_t(6), size_t(4096), size_t(3 * 1024 * 1024 + 17)}) {
    const std::string path = "/img" + std::to_string(size);
    const std::string bytes = BinaryBody(size);
    server.ServeBytes(path, bytes, "image/png");

    // A fresh client for each size, and a distinct path for each, so each path's request count is
    // exactly 1.
    TNetHTTPClient client;
    TNetHTTPRequest request(&client);
    TMemoryStream body;
    _di_IHTTPResponse response = request.Get(server.UrlW(path), &body);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->StatusCode(), 200);
    EXPECT_EQ(response->StatusText(), u"OK");
    EXPECT_EQ(response->MimeType(), u"image/png");
    EXPECT_EQ(response->HeaderValue(u"content-length"), FromUtf8(std::to_string(size)));
    // The response points at the caller's own stream, not at a copy of the body.
    EXPECT_EQ(response->ContentStream(), &body);
    ASSERT_EQ(body.Size(), static_cast<int64_t>(size));
    EXPECT_TRUE(BytesOf(body) == bytes) << "body differs for size " << size;
    EXPECT_EQ(server.RequestCount(path), 1);
  }
}

TEST(HttpGet, WritesAtTheStreamPosition) {
  HttpServer server;
  server.ServeBytes("/t", "hello", "text/plain; charset=utf-8");
  TNetHTTPClient client;
  TMemoryStream body;
  body.Write("abc", 3);
  auto response = client.Get(server.UrlW("/t"), &body);
  // Get writes from position 3 without truncating, and ContentAsString reads only this response's
  // five bytes, not the "abc" before them.
  EXPECT_EQ(BytesOf(body), "abchello");
  EXPECT_EQ(response->ContentAsString(), u"hello");
}

TEST(HttpGet, ErrorStatusBodiesAreSavedWithTheirStatus) {
  struct Case {
    int status;
    std::string body;
    const char* type;
  } cases[] = {
      {404, "<html><body>Not here</body></html>", "text/html"},
      {500, std::string("broken\0server", 13), "application/octet-stream"},
      {403, "forbidden", "text/plain"},
      {200, "", "image/gif"},
  };
  HttpServer server;
  TNetHTTPClient client;
  TNetHTTPRequest request(&client);
  // One request component serves every status in turn, so an error response must not spoil the
  // next request. The cases include a 13-byte 500 body with a NUL in it and an empty 200 body.
  for (const auto& c : cases) {
    const std::string path = "/s" + std::to_string(c.status);
    server.ServeBytes(path, c.body, c.type, c.status);
    TMemoryStream body;
    auto response = request.Get(server.UrlW(path), &body);
    EXPECT_EQ(response->StatusCode(), c.status);
    EXPECT_EQ(BytesOf(body), c.body) << c.status;
    EXPECT_EQ(response->MimeType(), FromUtf8(c.type));
  }
}

TEST(HttpGet, SendsTheUserAgentAndNoAcceptEncoding) {
  HttpServer server;
  server.ServeBytes("/ua", "x");
  TNetHTTPClient client;
  TNetHTTPRequest request(&client);
  TMemoryStream body;
  request.Get(server.UrlW("/ua"), &body);
  auto sent = server.LastRequest("/ua");
  EXPECT_EQ(sent.method, "GET");
  EXPECT_EQ(sent.Header("User-Agent"), "Tarnwick HTTP Client/1.0");
  // Asking for no compression fits the later test, where an encoded body is saved without being
  // decoded.
  EXPECT_FALSE(sent.HasHeader("Accept-Encoding"));
  EXPECT_FALSE(sent.HasHeader("Cookie"));

  client.SetUserAgent(u"Other/2.0");
  request.Get(server.UrlW("/ua"), &body);
  EXPECT_EQ(server.LastRequest("/ua").Header("User-Agent"), "Other/2.0");
}

TEST(HttpGet, PassesRequestHeadersAndTheQueryAsGiven) {
  HttpServer server;
  server.ServeBytes("/h", "x");
  TNetHTTPClient client;
  TMemoryStream body;
  client.Get(server.UrlW("/h?format=jpg&name=large"), &body,
             {{u"X-Test", u"\u65e5\u672c"}, {u"Referer", u"http://127.0.0.1/"}});
  auto sent = server.LastRequest("/h");
  EXPECT_EQ(sent.target, "/h?format=jpg&name=large");
  // The UTF-16 header value is sent on the wire as its UTF-8 encoding.
  EXPECT_EQ(sent.Header("X-Test"), "\xe6\x97\xa5\xe6\x9c\xac");
  EXPECT_EQ(sent.Header("Referer"), "http://127.0.0.1/");
}

TEST(HttpGet, CompressedBodyIsSavedAsDelivered) {
  // Not valid gzip on purpose: a client that tried to inflate it would fail
  // or change it.
  const std::string raw("\x1f\x8b\x08\0not really gzip", 19);
  HttpServer server;
  server.Get("/z", [raw](const httplib::Request&, httplib::Response& res) {
    res.set_header("Content-Encoding", "gzip");
    res.set_content(raw, "image/jpeg");
  });
  TNetHTTPClient client;
  TMemoryStream body;
  auto response = client.Get(server.UrlW("/z"), &body);
  EXPECT_EQ(response->HeaderValue(u"Content-Encoding"), u"gzip");
  EXPECT_EQ(BytesOf(body), raw);
}

namespace {

// Every write throws, so the first chunk of the body that the client hands to the stream fails.
class FailingStream : public TMemoryStream {
 public:
  int64_t Write(const void*, int64_t) override { throw EStreamError(u"disk full"); }
};

}  // namespace

TEST(HttpGet, StreamFailureReachesTheCallerUnchanged) {
  HttpServer server;
  server.ServeBytes("/f", std::string(100000, 'a'));
  TNetHTTPClient client;
  FailingStream body;
  try {
    client.Get(server.UrlW("/f"), &body);
    FAIL() << "no exception";
  } catch (const EStreamError& e) {
    EXPECT_EQ(e.Message(), u"disk full");
  }
  // The client is still usable afterwards.
  TMemoryStream ok;
  client.Get(server.UrlW("/f"), &ok);
  // The failed transfer leaves the client able to run the next Get to completion.
  EXPECT_EQ(ok.Size(), 100000);
}

TEST(HttpGet, ProxyFromTheEnvironmentNeverCarriesLoopbackRequests) {
  HttpServer server;
  server.ServeBytes("/direct", "direct", "text/plain");
  // Nothing listens on the refusing port, so any request sent through this proxy would fail.
  const std::string proxy = "http://127.0.0.1:" + std::to_string(HttpServer::RefusingPort());
  for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy"}) setenv(name, proxy.c_str(), 1);
  TNetHTTPClient client;
  TNetHTTPRequest request(&client);
  TMemoryStream body;
  _di_IHTTPResponse response;
  EXPECT_NO_THROW(response = request.Get(server.UrlW("/direct"), &body));
  // The variables are cleared before any ASSERT can return early, so later tests never see them.
  for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy"}) unsetenv(name);
  ASSERT_TRUE(response);
  EXPECT_EQ(response->StatusCode(), 200);
  EXPECT_EQ(server.RequestCount("/direct"), 1);
}
