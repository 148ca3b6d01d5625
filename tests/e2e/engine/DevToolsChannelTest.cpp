// DevTools protocol events and methods through the engine's own front end,
// and web messages between the host and window.chrome.webview.
#include <QApplication>
#include <QWidget>

#include <dirent.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "EngineFixture.h"

namespace {

// Holds each event's parameter JSON as text, in arrival order. Has matches a substring within any
// one entry.
struct CdpLog {
  std::vector<std::string> params;
  bool Has(const std::string& text) const {
    for (auto& p : params)
      if (p.find(text) != std::string::npos) return true;
    return false;
  }
};

// Ports this process listens on over TCP (IPv4 and IPv6).
std::set<int> OwnListeningPorts() {
  // First pass: the inode numbers of the sockets behind this process's open file descriptors.
  std::set<std::string> inodes;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (dirent* e = readdir(dir)) {
      char target[256] = {};
      const std::string path = std::string("/proc/self/fd/") + e->d_name;
      // readlink does not end the buffer with a terminator, so only n bytes are used. Entries such
      // as "." and ".." fail here and are skipped.
      const ssize_t n = readlink(path.c_str(), target, sizeof(target) - 1);
      if (n <= 0) continue;
      const std::string t(target, static_cast<size_t>(n));
      // A socket link reads socket:[<inode>], and substr(8, size - 9) keeps the digits between the
      // brackets. Example: "socket:[4711]" has size 13 and yields "4711".
      if (t.rfind("socket:[", 0) == 0) inodes.insert(t.substr(8, t.size() - 9));
    }
    closedir(dir);
  }
  std::set<int> ports;
  // Second pass: rows of the kernel's TCP tables whose inode belongs to one of those sockets.
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues, timer, retrans, uid, timeout, inode;
      // The tenth column is the inode, compared as text with the numbers taken from the links.
      fields >> slot >> local >> remote >> state >> queues >> timer >> retrans >> uid >> timeout >> inode;
      if (state != "0A" || !inodes.count(inode)) continue;  // 0A: LISTEN
      // The local address ends in ":PPPP", the port in hexadecimal; stoi with base 16 turns "1F90"
      // into 8080.
      ports.insert(std::stoi(local.substr(local.find(':') + 1), nullptr, 16));
    }
  }
  return ports;
}

}  // namespace

// Adds helpers to subscribe to protocol events, call protocol methods and record web messages.
// Each callback writes into an object owned by the test, which polls it with WaitFor.
class DevToolsChannelTest : public EngineTest {
 protected:
  // Subscribes to an event; returns the token.
  EventRegistrationToken Subscribe(const char16_t* name, CdpLog* cdp,
                                   ComPtr<ICoreWebView2DevToolsProtocolEventReceiver>* out = nullptr) {
    ComPtr<ICoreWebView2DevToolsProtocolEventReceiver> receiver;
    EXPECT_EQ(S_OK, webView->GetDevToolsProtocolEventReceiver(name, &receiver));
    EventRegistrationToken token;
    EXPECT_TRUE(receiver);
    // With no receiver there is nothing to subscribe to, so it returns without registering a
    // handler.
    if (!receiver) return token;
    EXPECT_EQ(S_OK, receiver->add_DevToolsProtocolEventReceived(
                        Callback<ICoreWebView2DevToolsProtocolEventReceivedEventHandler>(
                            [this, cdp](ICoreWebView2* sender, ICoreWebView2DevToolsProtocolEventReceivedEventArgs* a) {
                              // Every event must name this fixture's web view as its sender.
                              EXPECT_EQ(webView.Get(), sender);
                              LPWSTR json = nullptr;
                              EXPECT_EQ(S_OK, a->get_ParameterObjectAsJson(&json));
                              // The handler writes into the caller's CdpLog, which must outlive
                              // the subscription.
                              cdp->params.push_back(TakeText(json));
                              return S_OK;
                            })
                            .Get(),
                        &token));
    // Handing out the receiver lets the caller later remove the handler with the returned token.
    if (out) *out = receiver;
    return token;
  }

  struct Reply {
    bool done = false;
    HRESULT hr = E_FAIL;
    std::string json;
  };
  // Returns only whether the call was accepted. The answer arrives later in reply, which must live
  // until done turns true.
  HRESULT Call(const char16_t* method, const char16_t* params, Reply* reply) {
    return webView->CallDevToolsProtocolMethod(
        method, params,
        Callback<ICoreWebView2CallDevToolsProtocolMethodCompletedHandler>([reply](HRESULT hr, LPCWSTR json) {
          reply->hr = hr;
          // A null result text becomes an empty string.
          reply->json = json ? ToUtf8(String(json)) : std::string();
          // done is set last, so a test that sees it true also sees hr and json.
          reply->done = true;
          return S_OK;
        }).Get());
  }

  struct Message {
    std::string source, json, text;
    // Overwritten with the result of reading the message as a string.
    HRESULT textResult = S_OK;
  };
  // The token is not kept, so the handler is never removed here; every message is appended to
  // messages.
  void RecordMessages() {
    EventRegistrationToken t;
    ASSERT_EQ(S_OK,
              webView->add_WebMessageReceived(Callback<ICoreWebView2WebMessageReceivedEventHandler>(
                                                  [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* a) {
                                                    Message m;
                                                    LPWSTR p = nullptr;
                                                    a->get_Source(&p);
                                                    m.source = TakeText(p);
                                                    a->get_WebMessageAsJson(&p);
                                                    m.json = TakeText(p);
                                                    // p is reset before the third call, so a failed
                                                    // string read leaves it null instead of pointing at
                                                    // the JSON text just taken.
                                                    p = nullptr;
                                                    m.textResult = a->TryGetWebMessageAsString(&p);
                                                    m.text = TakeText(p);
                                                    messages.push_back(m);
                                                    return S_OK;
                                                  })
                                                  .Get(),
                                              &t));
  }
  std::vector<Message> messages;
};

TEST_F(DevToolsChannelTest, EventsReachSubscribersWithoutADebuggingPort) {
  server.ServeBytes("/page", "<title>P</title><img src='/pixel.png'><script>console.log('hello-' + 'page')</script>",
                    "text/html");
  server.ServeBytes("/second", "<title>S</title><img src='/other.png'><script>console.log('hello-second')</script>",
                    "text/html");
  // network and kept both listen to the same event; console listens to console API calls.
  CdpLog network, kept, console;
  ComPtr<ICoreWebView2DevToolsProtocolEventReceiver> networkReceiver;
  const EventRegistrationToken networkToken =
      Subscribe(u"Network.requestWillBeSent", &network, std::addressof(networkReceiver));
  Subscribe(u"Network.requestWillBeSent", &kept);
  Subscribe(u"Runtime.consoleAPICalled", &console);
  ComPtr<ICoreWebView2DevToolsProtocolEventReceiver> again;
  ASSERT_EQ(S_OK, webView->GetDevToolsProtocolEventReceiver(u"Network.requestWillBeSent", &again));
  // Asking twice for one event name returns the same receiver object.
  EXPECT_EQ(networkReceiver.Get(), again.Get());
  // The channel comes up a moment after the first subscription; a call's
  // reply shows it is there, with the domains enabled before it.
  Reply up;
  ASSERT_EQ(S_OK, Call(u"Runtime.evaluate", u"{\"expression\":\"1\"}", &up));
  ASSERT_TRUE(WaitFor([&] { return up.done; }));

  NavigateAndWait(server.Url("/page"));
  ASSERT_TRUE(WaitFor([&] {
    // Events are matched as compact JSON text, for example "url":"<the page's address>".
    return network.Has("\"url\":\"" + server.Url("/page") + "\"") &&
           network.Has("\"url\":\"" + server.Url("/pixel.png") + "\"") && console.Has("\"value\":\"hello-page\"");
  })) << network.params.size()
      << " network, " << console.params.size() << " console events";
  for (auto& p : network.params) {
    EXPECT_EQ('{', p.front()) << p;
    // Parameters arrive as one-line JSON beginning with an object brace.
    EXPECT_EQ(std::string::npos, p.find('\n')) << "compact JSON expected: " << p;
  }

  // Removing a handler stops its delivery; the handler kept on the same
  // event shows the second page's requests did arrive.
  ASSERT_EQ(S_OK, networkReceiver->remove_DevToolsProtocolEventReceived(networkToken));
  const size_t before = network.params.size();
  NavigateAndWait(server.Url("/second"));
  ASSERT_TRUE(WaitFor([&] {
    return kept.Has("\"url\":\"" + server.Url("/second") + "\"") &&
           kept.Has("\"url\":\"" + server.Url("/other.png") + "\"") && console.Has("hello-second");
  }));
  // The count taken before the second navigation has not changed.
  EXPECT_EQ(before, network.params.size());

  // No debugging port: the only port this process listens on is the test's server.
  EXPECT_EQ(std::set<int>{server.Port()}, OwnListeningPorts());
  // Neither environment route to a debugging port is set.
  EXPECT_EQ(nullptr, strstr(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").constData(), "remote-debugging"));
  EXPECT_TRUE(qgetenv("QTWEBENGINE_REMOTE_DEBUGGING").isEmpty());

  // Closing the web view ends every subscription.
  controller->Close();
  EventRegistrationToken t;
  // After Close, adding a handler to an existing receiver is refused with HRESULT_INVALID_STATE.
  EXPECT_EQ(HRESULT_INVALID_STATE,
            networkReceiver->add_DevToolsProtocolEventReceived(
                Callback<ICoreWebView2DevToolsProtocolEventReceivedEventHandler>(
                    [](ICoreWebView2*, ICoreWebView2DevToolsProtocolEventReceivedEventArgs*) { return S_OK; })
                    .Get(),
                &t));
  controller = nullptr;
}

TEST_F(DevToolsChannelTest, MethodsAnswerWithTheirResultOrError) {
  server.ServeBytes("/page", "<title>P</title>", "text/html");
  NavigateAndWait(server.Url("/page"));
  // Each case gives the method and its params, the expected immediate result of the call, the
  // expected result in the reply, and a piece of the reply's JSON.
  struct Case {
    const char16_t* method;
    const char16_t* params;
    HRESULT call;
    HRESULT reply;
    const char* json;  // part of the reply
  } cases[] = {
      {u"Runtime.evaluate", u"{\"expression\":\"6*7\",\"returnByValue\":true}", S_OK, S_OK, "\"value\":42"},
      {u"Runtime.evaluate", u"{\"expression\":\"document.title\",\"returnByValue\":true}", S_OK, S_OK,
       "\"value\":\"P\""},
      {u"Page.enable", nullptr, S_OK, S_OK, "{}"},
      {u"Nothing.there", u"{}", S_OK, E_FAIL, "wasn't found"},
      {u"Runtime.evaluate", u"[1]", E_INVALIDARG, S_OK, nullptr},
      {u"Runtime.evaluate", u"{broken", E_INVALIDARG, S_OK, nullptr},
      {u"", u"{}", E_INVALIDARG, S_OK, nullptr},
  };
  for (const auto& c : cases) {
    Reply reply;
    ASSERT_EQ(c.call, Call(c.method, c.params, &reply)) << ToUtf8(String(c.method));
    // A call refused at once is not waited on; its reply fields go unchecked.
    if (FAILED(c.call)) continue;
    ASSERT_TRUE(WaitFor([&] { return reply.done; })) << ToUtf8(String(c.method));
    EXPECT_EQ(c.reply, reply.hr) << ToUtf8(String(c.method));
    // For the unknown method the reply carries E_FAIL with JSON text containing "wasn't found".
    EXPECT_NE(std::string::npos, reply.json.find(c.json)) << reply.json;
  }
}

TEST_F(DevToolsChannelTest, DevToolsWindowKeepsSubscriptionsFlowing) {
  server.ServeBytes("/page", "<title>P</title><script>console.log('before-window')</script>", "text/html");
  server.ServeBytes("/after", "<title>A</title><script>console.log('after-window')</script>", "text/html");
  CdpLog console;
  Subscribe(u"Runtime.consoleAPICalled", &console);
  NavigateAndWait(server.Url("/page"));
  ASSERT_TRUE(WaitFor([&] { return console.Has("before-window"); }));

  ASSERT_EQ(S_OK, webView->OpenDevToolsWindow());
  QWidget* window = nullptr;
  // The DevTools window is found among the top-level widgets by its title and visibility.
  ASSERT_TRUE(WaitFor([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->windowTitle() == "DevTools" && w->isVisible()) window = w;
    return window != nullptr;
  }));
  // The front end starts over with its UI; a call made meanwhile waits for it.
  Reply ready;
  // Made while the front end restarts, this call must still complete and log through the same
  // subscription.
  ASSERT_EQ(S_OK, Call(u"Runtime.evaluate", u"{\"expression\":\"console.log('window-ready')\"}", &ready));
  ASSERT_TRUE(WaitFor([&] { return ready.done && console.Has("window-ready"); }));
  NavigateAndWait(server.Url("/after"));
  ASSERT_TRUE(WaitFor([&] { return console.Has("after-window"); }));

  // With the window closed the same front end goes on serving.
  window->close();
  // The close hides the widget; the calls after it test the front end that keeps serving.
  ASSERT_TRUE(WaitFor([&] { return !window->isVisible(); }));
  Reply reply;
  ASSERT_EQ(S_OK, Call(u"Runtime.evaluate", u"{\"expression\":\"console.log('closed-window')\"}", &reply));
  ASSERT_TRUE(WaitFor([&] { return reply.done && console.Has("closed-window"); }));
  EXPECT_EQ(S_OK, reply.hr);
}

TEST_F(DevToolsChannelTest, PageMessagesReachTheHost) {
  server.ServeBytes("/page", "<title>P</title>", "text/html");
  RecordMessages();
  NavigateAndWait(server.Url("/page"));
  // Only a string message reads as text. Objects, numbers and undefined give E_INVALIDARG with
  // empty text, while their JSON form still arrives.
  struct Case {
    const char* script;
    const char* json;
    HRESULT textResult;
    const char* text;
  } cases[] = {
      {"window.chrome.webview.postMessage('hi \"there\"')", "\"hi \\\"there\\\"\"", S_OK, "hi \"there\""},
      {"window.chrome.webview.postMessage('')", "\"\"", S_OK, ""},
      {"window.chrome.webview.postMessage({a: [1, null], b: 'c'})", "{\"a\":[1,null],\"b\":\"c\"}", E_INVALIDARG, ""},
      {"window.chrome.webview.postMessage(5)", "5", E_INVALIDARG, ""},
      {"window.chrome.webview.postMessage(undefined)", "null", E_INVALIDARG, ""},
  };
  for (const auto& c : cases) {
    // Cleared per case so each script's single message is checked alone.
    messages.clear();
    Run(c.script);
    ASSERT_TRUE(WaitFor([&] { return !messages.empty(); })) << c.script;
    // Exactly one message per postMessage call.
    ASSERT_EQ(1u, messages.size()) << c.script;
    EXPECT_EQ(server.Url("/page"), messages[0].source);
    EXPECT_EQ(c.json, messages[0].json) << c.script;
    EXPECT_EQ(c.textResult, messages[0].textResult) << c.script;
    EXPECT_EQ(c.text, messages[0].text) << c.script;
  }

  // Neither a page's own imitation nor a replaced console gets through.
  messages.clear();
  // First a console line imitating a message is written; then console.debug is replaced before the
  // two real posts.
  Run("console.debug('tarnwick-webmessage:0000:s\"forged\"');"
      "console.debug = function() {}; window.chrome.webview.postMessage('real');"
      "window.chrome.webview.postMessage('last')");
  ASSERT_TRUE(WaitFor([&] { return !messages.empty() && messages.back().json == "\"last\""; }));
  // Only 'real' and 'last' arrive: the imitation does not, and replacing console.debug does not
  // stop real posts.
  ASSERT_EQ(2u, messages.size());
  EXPECT_EQ("\"real\"", messages[0].json);

  // Switched off, nothing arrives; switched on again, messages flow.
  ComPtr<ICoreWebView2Settings> settings;
  ASSERT_EQ(S_OK, webView->get_Settings(&settings));
  ASSERT_EQ(S_OK, settings->put_IsWebMessageEnabled(FALSE));
  messages.clear();
  Run("window.chrome.webview.postMessage('muted')");
  ASSERT_EQ(S_OK, settings->put_IsWebMessageEnabled(TRUE));
  Run("window.chrome.webview.postMessage('heard')");
  // The muted message was posted before this one, so it would be here by now.
  ASSERT_TRUE(WaitFor([&] { return !messages.empty() && messages.back().json == "\"heard\""; }));
  // Only 'heard' arrived, so the muted message was dropped, not held back.
  ASSERT_EQ(1u, messages.size());
  EXPECT_EQ("\"heard\"", messages[0].json);
}

TEST_F(DevToolsChannelTest, HostMessagesArriveAsMessageEvents) {
  server.ServeBytes("/page",
                    "<title>P</title><script>window.got = [];"
                    "window.chrome.webview.addEventListener('message', e => got.push(e.data));</script>",
                    "text/html");
  NavigateAndWait(server.Url("/page"));
  ASSERT_EQ(S_OK, webView->PostWebMessageAsJson(u"{\"x\":[1,\"two\"]}"));
  ASSERT_EQ(S_OK, webView->PostWebMessageAsJson(u"\"text\""));
  // Invalid JSON is refused at once with E_INVALIDARG, so got should hold just the two valid
  // messages, in order.
  EXPECT_EQ(E_INVALIDARG, webView->PostWebMessageAsJson(u"{not json"));
  EXPECT_TRUE(WaitFor([&] {
    // window.got is stringified in the page and returned as a JSON string, which doubles the
    // escaping.
    return Run("JSON.stringify(window.got)") == "\"[{\\\"x\\\":[1,\\\"two\\\"]},\\\"text\\\"]\"";
  })) << Run("JSON.stringify(window.got)");
}
