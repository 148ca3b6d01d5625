// The engine's reports through the page's console: text a page logs cannot
// pass for one, whatever prefix, nonce or script name it imitates.
#include <QImage>

#include "EngineFixture.h"
#include "base/Streams.h"

namespace {

// The page's main thread is held for this long after it logged the imitation,
// so a capture taken on the imitation shows the colour from before.
constexpr int kBusyMs = 800;

}  // namespace

TEST_F(EngineTest, CaptureWaitsForItsOwnPaintReport) {
  server.ServeBytes("/paint", "<title>Paint</title><body style='margin:0;background:#ff0000'></body>", "text/html");
  NavigateAndWait(server.Url("/paint"));
  struct Case {
    const char* what;
    // %1 stands for the number of the capture on this web view (1, 2, ...).
    const char* logged;
    const char* color;
    QColor expected;
  } cases[] = {
      {"the report's text", "console.log('tarnwick-painted:%1')", "#00ff00", QColor(0, 255, 0)},
      {"a guessed nonce", "console.log('tarnwick-painted:0123456789abcdef0123456789abcdef:%1')", "#0000ff",
       QColor(0, 0, 255)},
      {"a guessed nonce under the engine's script names",
       "eval(\"console.log('tarnwick-painted:00000000000000000000000000000000:%1')\\n"
       "//# sourceURL=userscript:tarnwick-painted\")",
       "#ff0000", QColor(255, 0, 0)},
  };
  int ticket = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++ticket;
    // Logged before the capture's own script can run, then the page is busy
    // and paints the new colour only afterwards.
    const std::string script = QStringLiteral(
                                   "%1;var t=Date.now();while(Date.now()-t<%2);"
                                   "document.body.style.background='%3';")
                                   .arg(QString::fromLatin1(c.logged).arg(ticket))
                                   .arg(kBusyMs)
                                   .arg(QLatin1String(c.color))
                                   .toStdString();
    ASSERT_EQ(S_OK, webView->ExecuteScript(FromUtf8(script).c_str(), nullptr));
    TMemoryStream png;
    HRESULT captured = E_PENDING_MARK;
    ASSERT_EQ(S_OK, StartCapture(png, captured));
    ASSERT_TRUE(WaitFor([&] { return captured != E_PENDING_MARK; }));
    ASSERT_EQ(S_OK, captured);
    QImage image;
    ASSERT_TRUE(image.loadFromData(png.Memory(), static_cast<int>(png.Size()), "PNG"));
    EXPECT_EQ(c.expected.name().toStdString(),
              image.pixelColor(image.width() / 2, image.height() / 2).name().toStdString())
        << "the capture was taken before the page painted";
  }
}

TEST_F(EngineTest, PageImitatingTheProbeRaisesNoEvent) {
  server.ServeBytes("/page", "<title>P</title>", "text/html");
  int domContent = 0;
  EventRegistrationToken t;
  ComPtr<ICoreWebView2_2> webView2 = webView.Query<ICoreWebView2_2>();
  ASSERT_TRUE(webView2);
  ASSERT_EQ(S_OK, webView2->add_DOMContentLoaded(
                      Callback<ICoreWebView2DOMContentLoadedEventHandler>([&](ICoreWebView2*,
                                                                              ICoreWebView2DOMContentLoadedEventArgs*) {
                        ++domContent;
                        return S_OK;
                      }).Get(),
                      &t));
  NavigateAndWait(server.Url("/page"));
  ASSERT_TRUE(WaitFor([&] { return domContent == 1; })) << "the page's own DOMContentLoaded";
  const char* const forgeries[] = {
      "console.log('tarnwick-probe:domcontent:' + location.href)",
      "eval(\"console.log('tarnwick-probe:domcontent:' + location.href)\\n//# sourceURL=userscript:tarnwick-probe\")",
      "eval(\"console.log('tarnwick-probe:0123456789abcdef0123456789abcdef:domcontent:' + location.href)\\n"
      "//# sourceURL=userscript:tarnwick-probe\")",
  };
  for (const char* forgery : forgeries) {
    SCOPED_TRACE(forgery);
    // The script's result comes back after the console message it logged.
    EXPECT_EQ("null", Run(std::string(forgery) + ";null"));
    EXPECT_EQ(1, domContent);
  }
  Spin(200);
  EXPECT_EQ(1, domContent);
}
