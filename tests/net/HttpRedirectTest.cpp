/*
 * Checks redirect handling. A chain of up to MaxRedirects hops is followed to its final response,
 * and one hop more raises ENetHTTPClientException with the limit in its message. With
 * HandleRedirects off, the redirect itself is returned. Every redirect status, with either a
 * relative or an absolute Location, lands on its target with a GET. As the request counts show,
 * ServeRedirectChain(prefix, n, body) makes prefix/0 through prefix/n-1 redirect onward and
 * prefix/n answer with the body.
 */
#include <gtest/gtest.h>

#include "NetTestHelpers.h"
#include "base/Exception.h"
#include "net/NetHTTPRequest.h"
#include "support/HttpServer.h"

TEST(HttpRedirect, FollowsUpToFiveAndRefusesTheSixth) {
  HttpServer server;
  server.ServeRedirectChain("/five", 5, "final body");
  server.ServeRedirectChain("/six", 6, "never");
  TNetHTTPClient client;
  TNetHTTPRequest request(&client);

  TMemoryStream body;
  auto response = request.Get(server.UrlW("/five/0"), &body);
  EXPECT_EQ(response->StatusCode(), 200);
  EXPECT_EQ(BytesOf(body), "final body");  // no redirect body mixed in
  EXPECT_FALSE(response->ContainsHeader(u"Location"));
  // Five hops mean six requests, /five/0 through /five/5, each made once.
  for (int i = 0; i <= 5; ++i) EXPECT_EQ(server.RequestCount("/five/" + std::to_string(i)), 1) << i;

  TMemoryStream refused;
  try {
    request.Get(server.UrlW("/six/0"), &refused);
    FAIL() << "no exception";
  } catch (const ENetHTTPClientException& e) {
    EXPECT_EQ(e.Message(), u"リダイレクトの最大数 (5) を超えました");
  }
  // The sixth redirect is received from /six/5 but is never followed, so /six/6 gets no request.
  EXPECT_EQ(server.RequestCount("/six/5"), 1);
  EXPECT_EQ(server.RequestCount("/six/6"), 0);
}

TEST(HttpRedirect, MaxRedirectsAndHandleRedirectsAreHonoured) {
  // clang-format off
  struct Case {
    bool handle;
    int32_t max;
    int hops;
    bool raises;
    int expectedStatus;
  } cases[] = {
      {true, 2, 2, false, 200},
      {true, 2, 3, true, 0},
      {true, 0, 1, true, 0},
      {true, 0, 0, false, 200},
      {false, 5, 1, false, 302},
  };
  // clang-format on
  HttpServer server;
  int n = 0;
  for (const auto& c : cases) {
    const std::string prefix = "/c" + std::to_string(n++);
    // hops is the number of redirects before the final body: with max 0, one hop already raises,
    // while zero hops is a plain GET.
    server.ServeRedirectChain(prefix, c.hops, "end");
    TNetHTTPClient client;
    client.SetHandleRedirects(c.handle);
    client.SetMaxRedirects(c.max);
    TMemoryStream body;
    if (c.raises) {
      try {
        client.Get(server.UrlW(prefix + "/0"), &body);
        ADD_FAILURE() << prefix << ": no exception";
      } catch (const ENetHTTPClientException& e) {
        EXPECT_EQ(e.Message(), u"リダイレクトの最大数 (" + IntToStr(c.max) + u") を超えました");
      }
      continue;
    }
    auto response = client.Get(server.UrlW(prefix + "/0"), &body);
    EXPECT_EQ(response->StatusCode(), c.expectedStatus) << prefix;
    if (c.expectedStatus == 302) {
      EXPECT_EQ(response->HeaderValue(u"Location"), FromUtf8(prefix + "/1"));
      // With redirects off, the 302's own Location and body come back, and the next hop is never
      // requested.
      EXPECT_EQ(BytesOf(body), "redirecting");  // the body as delivered
      EXPECT_EQ(server.RequestCount(prefix + "/1"), 0);
    } else {
      EXPECT_EQ(BytesOf(body), "end");
    }
  }
}

TEST(HttpRedirect, EveryRedirectStatusAndAbsoluteLocations) {
  HttpServer server;
  server.ServeBytes("/target", "landed");
  TNetHTTPClient client;
  for (int status : {301, 302, 303, 307, 308}) {
    const std::string path = "/r" + std::to_string(status);
    // Odd statuses (301, 303, 307) redirect to an absolute URL; 302 and 308 redirect to a relative
    // path.
    server.ServeRedirect(path, status % 2 ? server.Url("/target") : "/target", status);
    TMemoryStream body;
    auto response = client.Get(server.UrlW(path), &body);
    EXPECT_EQ(response->StatusCode(), 200) << status;
    EXPECT_EQ(BytesOf(body), "landed") << status;
    // Every hop starts from a GET, so the target also sees a GET for each status, 307 and 308
    // included.
    EXPECT_EQ(server.LastRequest("/target").method, "GET") << status;
  }
  EXPECT_EQ(server.RequestCount("/target"), 5);
}
