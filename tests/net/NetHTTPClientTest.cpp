/*
 * Checks the client's defaults, and that a request copies the client's three timeouts once, when
 * its client is set, not afterwards. It also checks that asynchronous mode is refused, and that a
 * request without a client raises before contacting the server.
 */
#include <gtest/gtest.h>

#include "NetTestHelpers.h"
#include "base/Exception.h"
#include "net/NetHTTPRequest.h"
#include "support/HttpServer.h"

TEST(NetHTTPClient, DefaultsAreTheComponentDefaults) {
  TNetHTTPClient client;
  EXPECT_EQ(client.UserAgent(), u"Tarnwick HTTP Client/1.0");
  EXPECT_EQ(client.ConnectionTimeout(), 60000);
  EXPECT_EQ(client.SendTimeout(), 60000);
  EXPECT_EQ(client.ResponseTimeout(), 60000);
  EXPECT_TRUE(client.HandleRedirects());
  EXPECT_EQ(client.MaxRedirects(), 5);
  EXPECT_TRUE(client.AllowCookies());
}

TEST(NetHTTPRequest, TakesOverTheClientTimeoutsWhenTheClientIsSet) {
  TNetHTTPClient client;
  // Built without a client, which SetClient supplies later.
  TNetHTTPRequest request;
  EXPECT_EQ(request.Client(), nullptr);
  EXPECT_FALSE(request.Asynchronous());

  client.SetConnectionTimeout(1111);
  client.SetSendTimeout(2222);
  client.SetResponseTimeout(3333);
  request.SetClient(&client);
  EXPECT_EQ(request.Client(), &client);
  EXPECT_EQ(request.ConnectionTimeout(), 1111);
  EXPECT_EQ(request.SendTimeout(), 2222);
  EXPECT_EQ(request.ResponseTimeout(), 3333);

  // Later changes to the client do not reach a request that has its client.
  client.SetResponseTimeout(10);
  // The timeouts were copied at SetClient, so the request does not see later client changes.
  EXPECT_EQ(request.ResponseTimeout(), 3333);

  TNetHTTPClient fresh;
  TNetHTTPRequest withDefaults(&fresh);
  EXPECT_EQ(withDefaults.ConnectionTimeout(), 60000);
  EXPECT_EQ(withDefaults.SendTimeout(), 60000);
  EXPECT_EQ(withDefaults.ResponseTimeout(), 60000);
}

TEST(NetHTTPRequest, SynchronousOnly) {
  TNetHTTPRequest request;
  request.SetAsynchronous(false);
  EXPECT_FALSE(request.Asynchronous());
  // Turning asynchronous mode on throws and leaves the flag false.
  EXPECT_THROW(request.SetAsynchronous(true), ENetHTTPRequestException);
  EXPECT_FALSE(request.Asynchronous());
}

TEST(NetHTTPRequest, GetWithoutClientRaises) {
  HttpServer server;
  server.ServeBytes("/a", "x");
  TNetHTTPRequest request;
  TMemoryStream body;
  EXPECT_THROW(request.Get(server.UrlW("/a"), &body), ENetHTTPRequestException);
  // The missing client is caught before any connection is made or any byte is written.
  EXPECT_EQ(server.TotalRequests(), 0);
  EXPECT_EQ(body.Size(), 0);
}
