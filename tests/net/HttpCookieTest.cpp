/*
 * Checks the cookie store that each client keeps. A cookie set by a response is sent with later
 * requests of the same client, whichever request component makes them, but never by another
 * client. A newer value replaces the old one. A cookie set on a redirect response reaches the
 * redirect's target. Turning cookies off stops both sending and storing, and keeps what was stored
 * before.
 */
#include <gtest/gtest.h>

#include "NetTestHelpers.h"
#include "net/NetHTTPRequest.h"
#include "support/HttpServer.h"

namespace {

// /set puts the v query parameter into a session cookie with Path=/, so the cookie also applies to
// /check. /check only gives the server a request whose Cookie header can be read back.
void ServeCookieRoutes(HttpServer& server) {
  server.Get("/set", [](const httplib::Request& req, httplib::Response& res) {
    res.set_header("Set-Cookie", "session=" + req.get_param_value("v") + "; Path=/");
    res.set_content("set", "text/plain");
  });
  server.ServeBytes("/check", "checked");
}

}  // namespace

TEST(HttpCookies, StoredPerClientAndSentWithLaterRequests) {
  HttpServer server;
  ServeCookieRoutes(server);
  TNetHTTPClient first;
  TNetHTTPClient second;
  // Two request components on one client share its store.
  TNetHTTPRequest setter(&first);
  TNetHTTPRequest checker(&first);
  TNetHTTPRequest other(&second);
  TMemoryStream body;

  checker.Get(server.UrlW("/check"), &body);
  // Nothing has set a cookie yet, so the store is empty and no header goes out.
  EXPECT_FALSE(server.LastRequest("/check").HasHeader("Cookie"));

  setter.Get(server.UrlW("/set?v=abc"), &body);
  checker.Get(server.UrlW("/check"), &body);
  EXPECT_EQ(server.LastRequest("/check").Header("Cookie"), "session=abc");

  other.Get(server.UrlW("/check"), &body);
  // other belongs to the second client, whose store never saw the cookie.
  EXPECT_FALSE(server.LastRequest("/check").HasHeader("Cookie"));

  // A new value replaces the old one.
  setter.Get(server.UrlW("/set?v=def"), &body);
  checker.Get(server.UrlW("/check"), &body);
  EXPECT_EQ(server.LastRequest("/check").Header("Cookie"), "session=def");
}

TEST(HttpCookies, CookieSetOnARedirectIsSentToItsTarget) {
  HttpServer server;
  server.Get("/login", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Set-Cookie", "auth=yes; Path=/");
    res.set_redirect("/home");
  });
  server.ServeBytes("/home", "home");
  TNetHTTPClient client;
  TMemoryStream body;
  client.Get(server.UrlW("/login"), &body);
  EXPECT_EQ(BytesOf(body), "home");
  // The cookie must be stored from the 302 response itself before the client requests /home.
  EXPECT_EQ(server.LastRequest("/home").Header("Cookie"), "auth=yes");
}

TEST(HttpCookies, AllowCookiesOffNeitherSendsNorStores) {
  HttpServer server;
  ServeCookieRoutes(server);
  TNetHTTPClient client;
  TMemoryStream body;
  client.Get(server.UrlW("/set?v=kept"), &body);

  client.SetAllowCookies(false);
  client.Get(server.UrlW("/check"), &body);
  EXPECT_FALSE(server.LastRequest("/check").HasHeader("Cookie"));
  // While cookies are off this Set-Cookie is dropped, so after they are turned back on the earlier
  // value "kept" is still the one sent.
  client.Get(server.UrlW("/set?v=ignored"), &body);

  client.SetAllowCookies(true);
  client.Get(server.UrlW("/check"), &body);
  EXPECT_EQ(server.LastRequest("/check").Header("Cookie"), "session=kept");
}
