// Navigation events, source, title and history on the real engine.
#include <QMouseEvent>
#include <QWebEngineView>

#include "EngineFixture.h"
#include "e2e/ViewClick.h"

namespace {
// Builds a minimal complete document whose title the Titled checks look for; the body defaults to
// empty.
std::string Html(const std::string& title, const std::string& body = "") {
  return "<!doctype html><html><head><title>" + title + "</title></head><body>" + body + "</body></html>";
}
}  // namespace

// Checks the event order and fields of one host navigation, then history after a second page,
// GoBack, and a fragment change.
TEST_F(EngineTest, NavigationRaisesStartingSourceContentCompletedInOrder) {
  server.ServeBytes("/first", Html("First"), "text/html");
  server.ServeBytes("/second", Html("Second"), "text/html");
  const std::string first = server.Url("/first");

  NavigateAndWait(first);
  ASSERT_TRUE(WaitFor([&] { return Titled("First"); }));

  // The ASSERT on starting guards the log[] uses below, and the chain of EXPECT_LT checks orders
  // starting, source, content and completed.
  const int starting = IndexOf("starting");
  const int source = IndexOf("source");
  const int content = IndexOf("content");
  const int completed = IndexOf("completed");
  ASSERT_GE(starting, 0);
  EXPECT_LT(starting, source);
  EXPECT_LT(source, content);
  EXPECT_LT(content, completed);
  EXPECT_EQ(first, log[starting].uri);
  // flag means a different thing per event, as the messages show: host-initiated on starting,
  // success on completed, a new document on source.
  EXPECT_TRUE(log[starting].flag) << "the host asked for it";
  EXPECT_EQ(1u, log[starting].id) << "ids count from 1";
  // Content and completion carry the starting event's id, tying all three events to one
  // navigation.
  EXPECT_EQ(log[starting].id, log[content].id);
  EXPECT_EQ(log[starting].id, log[completed].id);
  EXPECT_TRUE(log[completed].flag);
  EXPECT_TRUE(log[source].flag) << "a new document";
  EXPECT_EQ(first, log[source].uri);

  LPWSTR text = nullptr;
  ASSERT_EQ(S_OK, webView->get_Source(&text));
  EXPECT_EQ(first, TakeText(text));
  ASSERT_EQ(S_OK, webView->get_DocumentTitle(&text));
  EXPECT_EQ("First", TakeText(text));
  BOOL can = TRUE;
  ASSERT_EQ(S_OK, webView->get_CanGoBack(&can));
  EXPECT_FALSE(can);

  NavigateAndWait(server.Url("/second"));
  ASSERT_EQ(S_OK, webView->get_CanGoBack(&can));
  EXPECT_TRUE(can);
  EXPECT_GE(Count("history"), 2);
  // Searching from completed + 1 skips the first navigation's starting event, so this finds the
  // second one, whose id must be 2.
  EXPECT_EQ(2u, log[IndexOf("starting", completed + 1)].id);

  // Back goes through the history and counts as the host's navigation.
  log.clear();
  ASSERT_EQ(S_OK, webView->GoBack());
  // The log was cleared just before, so one completion means the back navigation has finished.
  ASSERT_TRUE(WaitFor([&] { return Count("completed") == 1; }));
  ASSERT_EQ(1, Count("starting"));
  EXPECT_TRUE(log[IndexOf("starting")].flag);
  ASSERT_EQ(S_OK, webView->get_Source(&text));
  EXPECT_EQ(first, TakeText(text));
  ASSERT_EQ(S_OK, webView->get_CanGoForward(&can));
  EXPECT_TRUE(can);

  // A fragment change is no new document and no navigation.
  log.clear();
  // The source event then carries a false flag and the address with "#part" added, while no
  // starting event is logged.
  Run("location.hash = 'part'");
  ASSERT_TRUE(WaitFor([&] { return Count("source") == 1; }));
  EXPECT_FALSE(log[IndexOf("source")].flag);
  EXPECT_EQ(first + "#part", log[IndexOf("source")].uri);
  EXPECT_EQ(0, Count("starting"));
}

// A starting handler cancels the navigation to /blocked and shows a string page in its place; the
// server never receives the request.
TEST_F(EngineTest, CancelledNavigationShowsTheStringPageInstead) {
  server.ServeBytes("/blocked", Html("Forbidden"), "text/html");
  onStarting = [this](ICoreWebView2NavigationStartingEventArgs* a) {
    LPWSTR uri = nullptr;
    a->get_Uri(&uri);
    // Only the /blocked navigation is cancelled; the string navigation started below passes
    // through, since its address, about:blank per the check further down, lacks /blocked.
    if (TakeText(uri).find("/blocked") == std::string::npos) return;
    a->put_Cancel(TRUE);
    webView->NavigateToString(u"<title>Blocked</title><h1>Domain Blocked</h1>");
  };
  ASSERT_EQ(S_OK, webView->Navigate(FromUtf8(server.Url("/blocked")).c_str()));
  // Two completions are expected: the cancelled navigation's failed one and the string page's.
  ASSERT_TRUE(WaitFor([&] { return Titled("Blocked") && Count("completed") == 2; }));
  // A round trip through the page's process: an event still on its way comes first.
  EXPECT_NE(std::string::npos, Run("document.body.innerHTML").find("Domain Blocked"));

  EXPECT_EQ(0, server.RequestCount("/blocked"));
  // Each started navigation completes exactly once: the cancelled one failed.
  ASSERT_EQ(2, Count("starting"));
  ASSERT_EQ(2, Count("completed"));
  // The first completion belongs to the cancelled navigation and reports failure; the second
  // belongs to the string page and has an id of its own.
  const NavRecord cancelled = log[IndexOf("completed")];
  EXPECT_EQ(log[IndexOf("starting")].id, cancelled.id);
  EXPECT_FALSE(cancelled.flag);
  const NavRecord shown = log[IndexOf("completed", IndexOf("completed") + 1)];
  EXPECT_TRUE(shown.flag);
  EXPECT_NE(cancelled.id, shown.id);
  EXPECT_TRUE(log[IndexOf("starting", IndexOf("starting") + 1)].flag) << "NavigateToString is the host's";

  LPWSTR text = nullptr;
  ASSERT_EQ(S_OK, webView->get_Source(&text));
  EXPECT_EQ("about:blank", TakeText(text));
  EXPECT_NE(std::string::npos, Run("document.body.innerHTML").find("Domain Blocked"));
}

// A redirect reuses its navigation's id and flag and completes once, while an iframe's navigation
// raises frame events with an id of its own.
TEST_F(EngineTest, RedirectKeepsItsNavigationAndFramesReportTheirOwn) {
  server.ServeBytes("/target", Html("Target", "<iframe src='/frame'></iframe>"), "text/html");
  server.ServeBytes("/frame", Html("Frame"), "text/html");
  server.ServeRedirect("/jump", "/target");
  std::vector<NavRecord> frames;
  EventRegistrationToken t;
  // Frame events go to their own vector so their order can be checked apart from log; t is reused
  // for both registrations, and neither is removed.
  webView->add_FrameNavigationStarting(
      Callback<ICoreWebView2NavigationStartingEventHandler>([&](ICoreWebView2*,
                                                                ICoreWebView2NavigationStartingEventArgs* a) {
        NavRecord r = Rec("frame-starting");
        LPWSTR uri = nullptr;
        a->get_Uri(&uri);
        r.uri = TakeText(uri);
        a->get_NavigationId(&r.id);
        frames.push_back(r);
        return S_OK;
      }).Get(),
      &t);
  webView->add_FrameNavigationCompleted(
      Callback<ICoreWebView2NavigationCompletedEventHandler>([&](ICoreWebView2*,
                                                                 ICoreWebView2NavigationCompletedEventArgs* a) {
        NavRecord r = Rec("frame-completed");
        a->get_NavigationId(&r.id);
        BOOL ok = FALSE;
        a->get_IsSuccess(&ok);
        r.flag = ok;
        frames.push_back(r);
        return S_OK;
      }).Get(),
      &t);
  // sawRedirect latches once any starting event reports IsRedirected, since the hook runs for each
  // starting event.
  bool sawRedirect = false;
  onStarting = [&](ICoreWebView2NavigationStartingEventArgs* a) {
    BOOL redirected = FALSE;
    a->get_IsRedirected(&redirected);
    sawRedirect = sawRedirect || redirected;
  };

  NavigateAndWait(server.Url("/jump"));
  // The redirect from /jump logs a second starting event with the same id and the target's
  // address, and both share a single completion.
  ASSERT_EQ(2, Count("starting"));
  const NavRecord first = log[IndexOf("starting")];
  const NavRecord second = log[IndexOf("starting", IndexOf("starting") + 1)];
  EXPECT_EQ(first.id, second.id);
  EXPECT_TRUE(second.flag) << "a redirect keeps its navigation's flag";
  EXPECT_TRUE(sawRedirect);
  EXPECT_EQ(server.Url("/target"), second.uri);
  EXPECT_EQ(1, Count("completed"));

  // Waits for at least the frame's starting and completed events; the frame's id must differ from
  // the main navigation's.
  ASSERT_TRUE(WaitFor([&] { return frames.size() >= 2; }));
  EXPECT_EQ("frame-starting", frames[0].event);
  EXPECT_EQ(server.Url("/frame"), frames[0].uri);
  EXPECT_NE(first.id, frames[0].id);
  EXPECT_EQ("frame-completed", frames[1].event);
  EXPECT_EQ(frames[0].id, frames[1].id);
  EXPECT_TRUE(frames[1].flag);
}

// A script's click on a link follows it without a gesture, while a real mouse click on the view
// starts a user-initiated navigation.
TEST_F(EngineTest, OnlyLinkClicksAfterARealPressAreUserInitiated) {
  // The link is fixed over the whole viewport, so the point (200, 200) falls on it.
  const std::string link =
      "<a id='go' href='/next' style='display:block;position:fixed;left:0;top:0;width:100%;height:100%'>next</a>";
  server.ServeBytes("/links", Html("Links", link), "text/html");
  server.ServeBytes("/next", Html("Next"), "text/html");

  NavigateAndWait(server.Url("/links"));
  log.clear();
  // element.click() from a script does follow the link, but its starting event must carry a false
  // flag.
  Run("document.getElementById('go').click()");
  ASSERT_TRUE(WaitFor([&] { return Count("completed") == 1; }));
  ASSERT_EQ(1, Count("starting"));
  EXPECT_FALSE(log[IndexOf("starting")].flag) << "a script's click is no gesture";

  // Loads /links again so the second click starts from the same page.
  NavigateAndWait(server.Url("/links"));
  // The press lands on the link once the page has it under the point.
  ASSERT_TRUE(WaitFor([&] { return Run("(document.elementFromPoint(200, 200) || {}).id") == "\"go\""; }));
  log.clear();
  auto* view = host_->findChild<QWebEngineView*>();
  ASSERT_NE(nullptr, view);
  // A mouse click on the view widget at the point just checked, which must be reported as
  // user-initiated and lead to /next.
  ClickOnView(view, QPointF(200, 200));
  ASSERT_TRUE(WaitFor([&] { return Count("completed") == 1; }));
  ASSERT_EQ(1, Count("starting"));
  EXPECT_EQ(server.Url("/next"), log[IndexOf("starting")].uri);
  EXPECT_TRUE(log[IndexOf("starting")].flag);
}
