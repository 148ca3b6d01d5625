// The environment and the controller: version checks, bounds, zoom,
// screenshots and closing.
#include <QWebEngineView>

#include "EngineFixture.h"
#include "base/Streams.h"

namespace {
// Returns the creation call's immediate result; the completion only bumps *completions and ignores
// its result and environment, so the counter must stay alive until every started completion has
// run.
HRESULT CreateWith(TWebViewEnvironmentOptions options, int* completions) {
  return CreateCoreWebView2EnvironmentWithOptions(
      options,
      Callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>([completions](HRESULT,
                                                                                         ICoreWebView2Environment*) {
        ++*completions;
        return S_OK;
      }).Get());
}
}  // namespace

// Checks that the reported versions start with "102.", then that creation's immediate result
// follows from the browser folder and the minimum version asked for.
TEST_F(EngineTest, EnvironmentChecksVersionAndBrowserFolder) {
  LPWSTR version = nullptr;
  ASSERT_EQ(S_OK, environment->get_BrowserVersionString(&version));
  // find returning 0 means the text begins with "102."; TakeText also frees the string, so version
  // can take the next result.
  EXPECT_EQ(0u, TakeText(version).find("102."));
  ASSERT_EQ(S_OK, GetAvailableCoreWebView2BrowserVersionString(nullptr, &version));
  EXPECT_EQ(0u, TakeText(version).find("102."));

  struct Case {
    String browserFolder;
    String target;
    HRESULT expected;
  } cases[] = {
      {FromUtf8(folder_), u"101.0.1210.39", HRESULT_FILE_NOT_FOUND},  // no engine process there
      {u"/usr/lib/qt6/libexec", u"101.0.1210.39", S_OK},
      {u"", u"102.0.0.0", S_OK},
      {u"", u"103.0.1.2", HRESULT_FILE_NOT_FOUND},
  };
  int started = 0;
  int completed = 0;
  for (const auto& c : cases) {
    TWebViewEnvironmentOptions options;
    options.UserDataFolder = FromUtf8(folder_);
    options.BrowserExecutableFolder = c.browserFolder;
    options.TargetCompatibleBrowserVersion = c.target;
    const HRESULT hr = CreateWith(options, &completed);
    EXPECT_EQ(c.expected, hr) << Utf8(c.browserFolder) << " " << Utf8(c.target);
    // Only creations that returned success count as started, since the final wait expects exactly
    // that many completions; a refused creation must raise none.
    started += SUCCEEDED(hr);
  }
  // The standalone version query rejects the temporary folder just as creation did.
  EXPECT_EQ(HRESULT_FILE_NOT_FOUND, GetAvailableCoreWebView2BrowserVersionString(FromUtf8(folder_).c_str(), &version));
  // The wait comes after all calls, so completions of any of the creations can still arrive; it
  // ends only once the counts match.
  EXPECT_TRUE(WaitFor([&] { return completed == started; })) << "every creation started completes";
}

// Walks one controller through bounds, zoom events, a PNG capture and Close, then checks that
// calls after Close return HRESULT_INVALID_STATE.
TEST_F(EngineTest, ControllerPlacesZoomsCapturesAndCloses) {
  server.ServeBytes("/paint", "<title>Paint</title><body style='background:#00ff00'></body>", "text/html");
  NavigateAndWait(server.Url("/paint"));
  auto* view = host_->findChild<QWebEngineView*>();
  ASSERT_NE(nullptr, view);
  // RECT holds left, top, right, bottom, so {10, 20, 410, 320} becomes a widget at (10, 20) sized
  // 400 by 300.
  ASSERT_EQ(S_OK, controller->put_Bounds(RECT{10, 20, 410, 320}));
  EXPECT_EQ(QRect(10, 20, 400, 300), view->geometry());

  std::vector<double> zooms;
  EventRegistrationToken t;
  ASSERT_EQ(S_OK, controller->add_ZoomFactorChanged(
                      Callback<ICoreWebView2ZoomFactorChangedEventHandler>([&](ICoreWebView2Controller* c, IUnknown*) {
                        double z = 0;
                        c->get_ZoomFactor(&z);
                        zooms.push_back(z);
                        return S_OK;
                      }).Get(),
                      &t));
  // 0.1 and 5.5 are refused with E_INVALIDARG and raise no event, as the later check that exactly
  // two events arrived confirms.
  EXPECT_EQ(E_INVALIDARG, controller->put_ZoomFactor(0.1));
  EXPECT_EQ(E_INVALIDARG, controller->put_ZoomFactor(5.5));
  ASSERT_EQ(S_OK, controller->put_ZoomFactor(2.0));
  EXPECT_TRUE(zooms.empty()) << "raised later, not inside the call";
  ASSERT_TRUE(WaitFor([&] { return zooms.size() == 1; }));
  EXPECT_DOUBLE_EQ(2.0, zooms[0]);
  ASSERT_EQ(S_OK, controller->put_ZoomFactor(2.0));
  // No change, no event: the next change's event comes alone.
  ASSERT_EQ(S_OK, controller->put_ZoomFactor(1.0));
  ASSERT_TRUE(WaitFor([&] { return zooms.size() >= 2; }));
  // Comparing the whole vector shows that the repeated 2.0 added nothing and that events come in
  // the order of the changes.
  EXPECT_EQ((std::vector<double>{2.0, 1.0}), zooms);

  TMemoryStream png;
  HRESULT captured = E_PENDING_MARK;
  ASSERT_EQ(S_OK, StartCapture(png, captured));
  // captured still holding the sentinel right after the call shows the completion is delivered
  // later, not inside CapturePreview.
  EXPECT_EQ(E_PENDING_MARK, captured);
  ASSERT_TRUE(WaitFor([&] { return captured != E_PENDING_MARK; }));
  EXPECT_EQ(S_OK, captured);
  ASSERT_GT(png.Size(), 8);
  // The first eight bytes must be the PNG file signature.
  EXPECT_EQ(0, memcmp(png.Memory(), "\x89PNG\r\n\x1a\n", 8));
  QImage image;
  ASSERT_TRUE(image.loadFromData(png.Memory(), static_cast<int>(png.Size()), "PNG"));
  // The centre pixel must be the page's green, so the capture shows the rendered page rather than
  // an empty view.
  EXPECT_EQ(QColor(0, 255, 0), image.pixelColor(image.width() / 2, image.height() / 2)) << "the page was painted";

  // Close removes the engine's view widget from the host; after it, a second Close and each web
  // view and controller call tried here fail with HRESULT_INVALID_STATE.
  ASSERT_EQ(S_OK, controller->Close());
  EXPECT_EQ(nullptr, host_->findChild<QWebEngineView*>());
  EXPECT_EQ(HRESULT_INVALID_STATE, controller->Close());
  EXPECT_EQ(HRESULT_INVALID_STATE, webView->Navigate(u"http://127.0.0.1/"));
  LPWSTR text = nullptr;
  EXPECT_EQ(HRESULT_INVALID_STATE, webView->get_Source(&text));
  EXPECT_EQ(HRESULT_INVALID_STATE, controller->put_ZoomFactor(1.5));
  ComPtr<ICoreWebView2> again;
  EXPECT_EQ(HRESULT_INVALID_STATE, controller->get_CoreWebView2(&again));
}
