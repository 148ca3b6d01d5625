/*
 * Runs each test on a fresh web view of the engine, hosted in an 800 by 600 top-level widget and
 * given its own temporary user data folder. SetUp makes the folder and host, then CreateWebView
 * chains the asynchronous environment and controller creations, sizes the view to the host, takes
 * the web view and attaches the event recorder. TearDown closes the controller and other top-level
 * windows and releases the COM pointers before deleting the host and the folder. The navigation,
 * script and capture helpers all wait by pumping the Qt event loop, because the engine's
 * completions and events arrive through it.
 */
#pragma once
// A web view of the real engine on a top-level widget, with the events it
// raised recorded in order (support/WebViewEventRecorder.h).
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/Streams.h"
#include "support/HttpServer.h"
#include "support/TempFolder.h"
#include "support/WaitFor.h"
#include "support/WebViewEventRecorder.h"
#include "webview/Callback.h"
#include "webview/WebView2.h"

inline std::string Utf8(const String& s) { return ToUtf8(s); }

// Takes a runtime text and frees it, as UTF-8.
inline std::string TakeText(LPWSTR p) { return ToUtf8(CoTaskMemText(p).Str()); }

// Keeps the Qt event loop running for at least ms milliseconds, processing events in slices of up
// to 10 ms with a 1 ms sleep between them, so events and completions still arrive during a fixed
// pause; unlike WaitFor it never ends early.
inline void Spin(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
}

// Wraps the support WaitFor with the same event-pumping step, so done is checked again and again
// while the engine's callbacks run; the default timeout is 10000 ms.
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = 10000) {
  return WaitFor(done, std::chrono::milliseconds(timeoutMs), [] {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  });
}

using NavRecord = RecordedEvent;

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own folder, used as the user data folder, so no profile state carries
    // over between tests; the ASSERT stops SetUp if the folder could not be made.
    temp_ = std::make_unique<TempFolder>("tarnwick-engine-e2e");
    ASSERT_TRUE(*temp_);
    folder_ = temp_->Path();
    // host_ is owned by the fixture and deleted in TearDown; CreateWebView takes its winId as the
    // parent of the controller.
    host_ = new QWidget;
    host_->resize(800, 600);
    host_->show();
    CreateWebView();
  }

  void TearDown() override {
    // controller stays null if CreateWebView stopped before its completion ran, hence the check.
    if (controller) controller->Close();
    // Windows the engine opened for the page would keep the server busy.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != host_) w->close();
    // The COM pointers are released before host_ is deleted, and Spin lets queued engine work run
    // before the temporary folder, still the user data folder, is removed.
    webView = nullptr;
    controller = nullptr;
    environment = nullptr;
    delete host_;
    Spin(100);
    temp_.reset();
  }

  void CreateWebView() {
    TWebViewEnvironmentOptions options;
    options.UserDataFolder = FromUtf8(folder_);
    options.TargetCompatibleBrowserVersion = u"101.0.1210.39";
    // The handlers capture envResult and ctlResult by reference; each wait below keeps these
    // locals alive until its completion has written them.
    HRESULT envResult = E_PENDING_MARK;
    ASSERT_EQ(S_OK, CreateCoreWebView2EnvironmentWithOptions(
                        options, Callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
                                     [&](HRESULT hr, ICoreWebView2Environment* env) {
                                       envResult = hr;
                                       environment = env;
                                       return S_OK;
                                     })
                                     .Get()));
    // envResult still holding the sentinel right after the call shows the handler did not run
    // synchronously inside it.
    ASSERT_EQ(E_PENDING_MARK, envResult) << "the completion must not run inside the call";
    ASSERT_TRUE(WaitFor([&] { return envResult != E_PENDING_MARK; }));
    ASSERT_EQ(S_OK, envResult);
    HRESULT ctlResult = E_PENDING_MARK;
    ASSERT_EQ(S_OK,
              environment->CreateCoreWebView2Controller(
                  static_cast<HWND>(host_->winId()),
                  Callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>([&](HRESULT hr,
                                                                                          ICoreWebView2Controller* c) {
                    ctlResult = hr;
                    controller = c;
                    return S_OK;
                  }).Get()));
    ASSERT_TRUE(WaitFor([&] { return ctlResult != E_PENDING_MARK; }));
    ASSERT_EQ(S_OK, ctlResult);
    // The view fills the whole host, so captures and the click at (200, 200) in the navigation
    // tests land on the page.
    ASSERT_EQ(S_OK, controller->put_Bounds(RECT{0, 0, 800, 600}));
    ASSERT_EQ(S_OK, controller->get_CoreWebView2(&webView));
    // Attached right after the web view is obtained, so the recorder sees every navigation the
    // tests start.
    Record();
  }

  // Records the navigation events in the order they arrive.
  void Record() { recorder.Attach(webView.Get()); }

  // Thin forwards to the recorder; the tests use event names such as "starting", "source",
  // "content", "completed" and "history".
  int Count(const std::string& event) const { return recorder.Count(event); }
  bool AllCompleted() const { return recorder.AllCompleted(); }
  int IndexOf(const std::string& event, size_t from = 0) const { return recorder.IndexOf(event, from); }
  bool Titled(const std::string& title) const { return recorder.Titled(title); }

  // Navigates and waits until every started navigation has completed.
  void NavigateAndWait(const std::string& url) {
    // before is taken ahead of Navigate, so a completion logged by an earlier navigation cannot
    // satisfy the wait.
    const int before = Count("completed");
    ASSERT_EQ(S_OK, webView->Navigate(FromUtf8(url).c_str()));
    ASSERT_TRUE(WaitFor([&] { return Count("completed") > before && AllCompleted(); }))
        << "navigation to " << url << " did not complete";
  }

  // Runs a script and waits for its JSON result.
  std::string Run(const std::string& script, HRESULT* result = nullptr) {
    // hr starts as E_FAIL and json as empty, so a script whose completion never arrives yields an
    // empty string and, through result, E_FAIL; a null JSON pointer also yields an empty string.
    bool done = false;
    std::string json;
    HRESULT hr = E_FAIL;
    EXPECT_EQ(S_OK,
              webView->ExecuteScript(FromUtf8(script).c_str(),
                                     Callback<ICoreWebView2ExecuteScriptCompletedHandler>([&](HRESULT h, LPCWSTR j) {
                                       hr = h;
                                       json = j ? ToUtf8(String(j)) : std::string();
                                       done = true;
                                       return S_OK;
                                     }).Get()));
    EXPECT_TRUE(WaitFor([&] { return done; })) << script;
    if (result) *result = hr;
    return json;
  }

  // Starts a PNG capture of the view into `png`; `captured` holds
  // E_PENDING_MARK until the capture completes, then its result.
  HRESULT StartCapture(TMemoryStream& png, HRESULT& captured) {
    // Resetting captured first keeps a result left from an earlier capture from ending the
    // caller's wait; the adapter is kept in captureStream rather than a local because the call
    // returns before the capture writes to it.
    captured = E_PENDING_MARK;
    captureStream = Make<TStreamAdapter>(&png, soReference);
    return webView->CapturePreview(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT_PNG, captureStream.Get(),
                                   Callback<ICoreWebView2CapturePreviewCompletedHandler>([&captured](HRESULT hr) {
                                     captured = hr;
                                     return S_OK;
                                   }).Get());
  }

  // Marks "no result yet"; waits end when a variable moves off this value, so it must differ from
  // every HRESULT a completion delivers here.
  static constexpr HRESULT E_PENDING_MARK = static_cast<HRESULT>(0x8000000Au);

  HttpServer server;
  std::unique_ptr<TempFolder> temp_;
  std::string folder_;
  QWidget* host_ = nullptr;
  ComPtr<ICoreWebView2Environment> environment;
  ComPtr<ICoreWebView2Controller> controller;
  ComPtr<ICoreWebView2> webView;
  ComPtr<TStreamAdapter> captureStream;  // of the last StartCapture
  WebViewEventRecorder recorder;
  // log and onStarting are references into the recorder: clearing log resets what Count and
  // IndexOf see, and tests assign onStarting to act on each starting navigation's arguments.
  std::vector<NavRecord>& log = recorder.log;
  std::function<void(ICoreWebView2NavigationStartingEventArgs*)>& onStarting = recorder.onStarting;
};
