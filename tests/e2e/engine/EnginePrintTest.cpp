// PrintToPdf on the real engine: the settings' background switch reaches the
// printed page, print after print.
#include <QImage>

#include <cstdio>

#include "EngineFixture.h"

namespace {

// The page's background fills the whole page, so it covers the middle of
// the printed sheet; its text is at the top.
const char kColouredPage[] =
    "<html><head><title>Coloured</title><style>html,body{margin:0;height:100%;background:rgb(200,30,40);}"
    "</style></head><body><p>printed</p></body></html>";

bool Red(QRgb p) { return qRed(p) > 150 && qGreen(p) < 90 && qBlue(p) < 90; }
bool White(QRgb p) { return qRed(p) > 240 && qGreen(p) > 240 && qBlue(p) > 240; }

// The middle of the PDF's first page as poppler draws it.
QRgb MiddleOfFirstPage(const std::string& pdf) {
  const std::string stem = pdf + ".page";
  const std::string command = "pdftoppm -png -r 20 -singlefile '" + pdf + "' '" + stem + "'";
  if (std::system(command.c_str()) != 0) return 0;
  QImage page;
  if (!page.load(QString::fromStdString(stem + ".png"))) return 0;
  return page.pixel(page.width() / 2, page.height() / 2);
}

TEST_F(EngineTest, PrintToPdfPrintsTheBackgroundOnlyWhenTheSettingsSaySo) {
  server.ServeBytes("/coloured", kColouredPage, "text/html");
  NavigateAndWait(server.Url("/coloured"));
  auto environment6 = environment.Query<ICoreWebView2Environment6>();
  auto webView7 = webView.Query<ICoreWebView2_7>();
  ASSERT_TRUE(environment6);
  ASSERT_TRUE(webView7);
  // Each print switches from the one before, so a print that took the page's
  // former value would show.
  const bool rows[] = {false, true, false, true};
  int n = 0;
  for (const bool backgrounds : rows) {
    SCOPED_TRACE(std::string(backgrounds ? "with" : "without") + " backgrounds, print " + std::to_string(n));
    ComPtr<ICoreWebView2PrintSettings> settings;
    ASSERT_EQ(S_OK, environment6->CreatePrintSettings(&settings));
    ASSERT_EQ(S_OK, settings->put_ShouldPrintBackgrounds(backgrounds ? TRUE : FALSE));
    const std::string path = folder_ + "/print" + std::to_string(n++) + ".pdf";
    bool done = false;
    BOOL ok = FALSE;
    ASSERT_EQ(S_OK, webView7->PrintToPdf(FromUtf8(path).c_str(), settings.Get(),
                                         Callback<ICoreWebView2PrintToPdfCompletedHandler>([&](HRESULT, BOOL success) {
                                           ok = success;
                                           done = true;
                                           return S_OK;
                                         }).Get()));
    ASSERT_TRUE(WaitFor([&] { return done; }, 30000));
    ASSERT_TRUE(ok);
    const QRgb middle = MiddleOfFirstPage(path);
    if (backgrounds)
      EXPECT_TRUE(Red(middle)) << std::hex << middle;
    else
      EXPECT_TRUE(White(middle)) << std::hex << middle;
  }
}

}  // namespace
