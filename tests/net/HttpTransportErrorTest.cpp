/*
 * Checks how transport failures reach the caller. A refused connection, unusable addresses, a
 * server silent past the response timeout and a body shorter than announced each raise
 * ENetHTTPClientException. Each message starts with "Error sending data: (" or "Error receiving
 * data: (" followed by a number. FailureOf runs one GET, checks that nothing was written to its
 * stream, and returns the message.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "NetTestHelpers.h"
#include "base/Exception.h"
#include "net/NetHTTPRequest.h"
#include "support/HttpServer.h"

namespace {

// The message of the ENetHTTPClientException that a GET raises.
std::string FailureOf(TNetHTTPRequest& request, const String& url) {
  TMemoryStream body;
  try {
    request.Get(url, &body);
  } catch (const ENetHTTPClientException& e) {
    // Except for the cut-body case, which does not use this helper, a failed GET leaves the stream
    // empty.
    EXPECT_EQ(body.Size(), 0);
    return Narrow(e.Message());
  }
  // Reached only when Get returned without raising.
  ADD_FAILURE() << "no ENetHTTPClientException for " << Narrow(url);
  return std::string();
}

}  // namespace

TEST(HttpTransportError, ConnectionRefusedRaisesWithTheClientText) {
  const int port = HttpServer::RefusingPort();
  TNetHTTPClient client;
  TNetHTTPRequest request(&client);
  const std::string message = FailureOf(request, FromUtf8("http://127.0.0.1:" + std::to_string(port) + "/img.png"));
  // rfind with start position 0 returning 0 is a prefix test.
  EXPECT_EQ(message.rfind("Error sending data: (7) ", 0), 0u) << message;
  EXPECT_NE(message.find(std::to_string(port)), std::string::npos) << message;
}

TEST(HttpTransportError, UnusableAddressesRaiseWithoutSendingAnything) {
  HttpServer server;
  TNetHTTPClient client;
  TNetHTTPRequest request(&client);
  const std::string port = std::to_string(server.Port());
  const char* addresses[] = {
      "",
      "http",
      "http://",
      "127.0.0.1:" /*no scheme*/,
      "ftp://127.0.0.1:%PORT%/x",
      "file:///etc/hostname",
      "http://[::1/x",
      "http://127.0.0.1:99999/x",
  };
  for (std::string a : addresses) {
    // The ftp address gets the live server's port, so that address can only fail because of its
    // scheme.
    if (auto p = a.find("%PORT%"); p != std::string::npos) a.replace(p, 6, port);
    const std::string message = FailureOf(request, FromUtf8(a));
    EXPECT_EQ(message.rfind("Error sending data: (", 0), 0u) << a << " -> " << message;
  }
  // No request and no connection reached the server, so every bad address was turned down before
  // connecting.
  EXPECT_EQ(server.TotalRequests(), 0);
  EXPECT_EQ(server.ConnectionCount(), 0);
}

TEST(HttpTransportError, SilentServerHitsTheResponseTimeout) {
  HttpServer server;
  server.ServeStall("/stall", std::chrono::seconds(20), "late");
  TNetHTTPClient client;
  TNetHTTPRequest request(&client);
  request.SetResponseTimeout(300);
  const auto start = std::chrono::steady_clock::now();
  const std::string message = FailureOf(request, server.UrlW("/stall"));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(message.rfind("Error receiving data: (28) ", 0), 0u) << message;
  EXPECT_NE(message.find("300 ms"), std::string::npos) << message;
  // Five seconds is far below the 20-second stall, so the 300 ms timeout ended the wait, not the
  // server.
  EXPECT_LT(took, std::chrono::seconds(5));
}

TEST(HttpTransportError, BodyCutShortRaises) {
  HttpServer server;
  server.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
    // Promise more than is sent, then give up.
    res.set_content_provider(1000, "application/octet-stream", [](size_t offset, size_t, httplib::DataSink& sink) {
      // Content length 1000 is announced, but only 10 bytes are sent on the first call; returning
      // false at offset 10 ends the response short.
      if (offset > 0) return false;
      sink.write("0123456789", 10);
      return true;
    });
  });
  TNetHTTPClient client;
  TMemoryStream body;
  try {
    client.Get(server.UrlW("/cut"), &body);
    FAIL() << "no exception";
  } catch (const ENetHTTPClientException& e) {
    EXPECT_EQ(Narrow(e.Message()).rfind("Error receiving data: (", 0), 0u) << Narrow(e.Message());
  }
  // What arrived before the failure stays in the stream.
  EXPECT_EQ(BytesOf(body), "0123456789");
}
