/*
 * Checks that the client reuses connections. All requests made through one TNetHTTPClient, from
 * any of its request components, travel over one connection to the test server, while each
 * separate client opens its own. It also checks that a body sent in slow pieces arrives whole when
 * no gap reaches the response timeout. The server counts requests and connections, and the
 * assertions compare those counts.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "NetTestHelpers.h"
#include "net/NetHTTPRequest.h"
#include "support/HttpServer.h"

TEST(HttpConnection, SequentialRequestsOfOneClientShareOneConnection) {
  HttpServer server;
  server.ServeBytes("/img.png", std::string(2048, 'p'), "image/png");
  server.ServeBytes("/missing", "nope", "text/html", 404);
  server.ServeRedirect("/moved", "/img.png");
  TNetHTTPClient client;
  TNetHTTPRequest first(&client);
  TNetHTTPRequest second(&client);
  for (int i = 0; i < 200; ++i) {
    TMemoryStream body;
    TNetHTTPRequest& r = i % 2 ? first : second;
    // Of every ten turns, i % 10 == 3 picks /missing and i % 10 == 7 picks /moved, so 200 turns
    // give 20 of each. The 404 body "nope" is not empty, so the size check holds for every path.
    const char* path = i % 10 == 3 ? "/missing" : i % 10 == 7 ? "/moved" : "/img.png";
    r.Get(server.UrlW(path), &body);
    ASSERT_GT(body.Size(), 0);
  }
  EXPECT_EQ(server.TotalRequests(), 200 + 20);  // each /moved is two requests
  // A 404 answer or a redirect hop does not make the client open a second connection.
  EXPECT_EQ(server.ConnectionCount(), 1);
}

TEST(HttpConnection, EachClientHasItsOwnConnection) {
  HttpServer server;
  server.ServeBytes("/a", "a");
  {
    TNetHTTPClient one;
    TNetHTTPClient two;
    TMemoryStream body;
    for (int i = 0; i < 3; ++i) {
      one.Get(server.UrlW("/a"), &body);
      two.Get(server.UrlW("/a"), &body);
    }
    EXPECT_EQ(server.ConnectionCount(), 2);
    std::set<int> ports;
    // Each connection has its own remote port, so two clients show exactly two distinct ports.
    for (const auto& r : server.Requests()) ports.insert(r.remotePort);
    EXPECT_EQ(ports.size(), 2u);
  }
  // A new client after the others are gone opens a new connection.
  TNetHTTPClient three;
  TMemoryStream body;
  three.Get(server.UrlW("/a"), &body);
  // The server's count only grows: the two closed connections still count, and the third client
  // adds one.
  EXPECT_EQ(server.ConnectionCount(), 3);
}

TEST(HttpConnection, SlowBodyArrivesWhole) {
  std::string bytes;
  // Since 7 is odd, i * 7 taken modulo 256 runs through every byte value, NUL included.
  for (int i = 0; i < 50000; ++i) bytes.push_back(static_cast<char>(i * 7));
  HttpServer server;
  server.ServeSlowBody("/slow", bytes, 6, std::chrono::milliseconds(150));
  TNetHTTPClient client;
  TNetHTTPRequest request(&client);
  // Pauses longer than the receive timeout, but never idle for it.
  request.SetResponseTimeout(1500);
  TMemoryStream body;
  auto response = request.Get(server.UrlW("/slow"), &body);
  EXPECT_EQ(response->StatusCode(), 200);
  EXPECT_TRUE(BytesOf(body) == bytes);
}
