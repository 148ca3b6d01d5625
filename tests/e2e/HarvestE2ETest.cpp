// The Tool menu on the real engine: a page served on 127.0.0.1, its images
// harvested into a folder, its live source shown in the log pane.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <memory>

#include "E2EWindow.h"
#include "base/Json.h"
#include "base/StringList.h"
#include "support/Readers.h"

namespace {

namespace fs = std::filesystem;

class HarvestE2E : public EngineWindowTest {
 protected:
  void SetUp() override {
    EngineWindowTest::SetUp();
    refusedPort = HttpServer::RefusingPort();
    server.ServeByTarget("/i/.*", Served, "image/png");
    server.ServeBytes("/i/missing_900x900.png", kNotFoundHtml, "text/html", 404);
    server.ServeRedirect("/i/redirect_2000x2000.png", "/i/target.png");
    const std::string port = std::to_string(server.Port());
    page =
        "<!DOCTYPE html><html><head><title>Images</title></head><body>\n"
        "<img src=\"/i/abs_1200x800.png\">\n"
        "<img src=\"http://127.0.0.1:" +
        port +
        "/i/absolute_small_100x100.png\">\n"
        "<img src=\"i/rel.png?format=jpg&amp;name=large\">\n"
        "<img src=\"/i/medium_pic.png\">\n"
        "<img src=\"/i/pic_799x600.png\">\n"
        "<img src=\"/i/missing_900x900.png\">\n"
        "<img src=\"/i/redirect_2000x2000.png\">\n"
        "<img src=\"http://127.0.0.1:" +
        std::to_string(refusedPort) +
        "/i/refused_4096x4096.png\">\n"
        "<img src=\"data:image/gif;base64,R0lGODlhAQABAAAAACwAAAAAAQABAAA=\">\n"
        "<img>\n"
        "<img src=\"\">\n"
        "<img src=\"/i/%E7%94%BB%E5%83%8F.png\">\n"
        "<img src=\"/i/Upper_Large.png\">\n"
        "<img src=\"/i/abs_1200x800.png\">\n"
        "</body></html>";
    server.ServeBytes("/page", page, "text/html; charset=utf-8");
    out = Dir() + "/out";
    fs::create_directories(out);
  }

  String I(const std::string& path) const { return server.UrlW("/i/" + path); }
  // Every image body differs and carries bytes of every value.
  static std::string Served(const std::string& target) {
    std::string body = "served " + target + "\n";
    for (int i = 0; i < 256; ++i) body.push_back(static_cast<char>(i));
    return body;
  }

  TEdgeBrowserMainForm* OpenPage() {
    TEdgeBrowserMainForm* form = OpenWindow("/page", "OutpFolder=" + out + "\r\n");
    // The page's own image loads are done before the harvest counts requests.
    EXPECT_TRUE(WaitFor([&] {
      return RunScript(form, u"Array.from(document.images).every(i => i.complete)") == u"true";
    })) << "the page's images did not finish loading";
    server.ResetCounts();
    return form;
  }

  // Runs the command and waits until its result has been handled.
  static bool Run(TEdgeBrowserMainForm* form, TMenuItem* item) {
    item->Click();
    return WaitFor([&] { return form->FScriptPurpose == 0; });
  }

  Lines Block(const String& url, const String& name, const String& format, const std::string& file) const {
    return {url, url, name, format, u"画像をダウンロードして保存しました: ", FromUtf8(out + "/" + file), u"======="};
  }
  Lines FailedBlock(const String& url, const String& name) const { return {url, url, name, u"", u"======="}; }
  // A saved image whose name is the file's.
  Lines Saved(const std::string& file) const { return Block(I(file), FromUtf8(file), u"", file); }

  // What the harvest logs, in page order: the images the size filter keeps,
  // or all of them.
  Lines Expected(bool keptOnly) const {
    const String refused = FromUtf8("http://127.0.0.1:" + std::to_string(refusedPort) + "/i/refused_4096x4096.png");
    struct Image {
      Lines lines;
      bool kept;
    };
    const Image images[] = {
        {Saved("abs_1200x800.png"), true},
        {Saved("absolute_small_100x100.png"), false},
        {Block(I("rel.png?format=jpg&name=large"), u"rel.png", u"jpg", "rel.jpg"), true},
        {Saved("medium_pic.png"), true},
        {Saved("pic_799x600.png"), false},
        {FailedBlock(I("missing_900x900.png"), u"missing_900x900.png"), true},
        {Saved("redirect_2000x2000.png"), true},
        {FailedBlock(refused, u"refused_4096x4096.png"), true},
        {{u"======="}, false},  // the data address
        {{u"======="}, false},  // no source
        // An empty src resolves to the document's own address, so the page is saved.
        {Block(server.UrlW("/page"), u"page", u"", "page"), false},
        {Saved("%E7%94%BB%E5%83%8F.png"), false},
        {Saved("Upper_Large.png"), false},
        {Saved("abs_1200x800.png"), true},
    };
    Lines want{u"------------------"};
    for (const Image& image : images)
      if (image.kept || !keptOnly) want.insert(want.end(), image.lines.begin(), image.lines.end());
    return want;
  }

  std::vector<std::string> FilesInOut() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(out)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::vector<String> FailureBoxes() const {
    return dialogs->Texts([](const ScriptedDialogs::Record& r) {
      return r.kind == ScriptedDialogs::Kind::MessageDlg && r.dlgType == mtCustom;
    });
  }

  static constexpr char kNotFoundHtml[] = "<html><body><h1>404</h1>not here</body></html>\n";
  int refusedPort = 0;
  std::string page;
  std::string out;
};

TEST_F(HarvestE2E, FetchAllSavesEveryHttpImage) {
  TEdgeBrowserMainForm* form = OpenPage();
  ASSERT_TRUE(Run(form, form->MnGetImages));
  EXPECT_EQ(Show(LogOf(form)), Show(Expected(false)));

  EXPECT_EQ(FilesInOut(), (std::vector<std::string>{"%E7%94%BB%E5%83%8F.png", "Upper_Large.png", "abs_1200x800.png",
                                                    "absolute_small_100x100.png", "medium_pic.png", "page",
                                                    "pic_799x600.png", "redirect_2000x2000.png", "rel.jpg"}));
  const fs::path o = out;
  EXPECT_EQ(ReadFile(o / "abs_1200x800.png"), Served("/i/abs_1200x800.png"));
  EXPECT_EQ(ReadFile(o / "page"), page);
  EXPECT_EQ(ReadFile(o / "rel.jpg"), Served("/i/rel.png?format=jpg&name=large"));
  EXPECT_EQ(ReadFile(o / "redirect_2000x2000.png"), Served("/i/target.png"));
  EXPECT_EQ(ReadFile(o / "%E7%94%BB%E5%83%8F.png"), Served("/i/%E7%94%BB%E5%83%8F.png"));
  EXPECT_EQ(server.RequestCount("/i/abs_1200x800.png"), 2);

  // The error page is refused like the dead port, each in its own box.
  const auto boxes = FailureBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], u"エラー: 404 Not Found");
  EXPECT_TRUE(StartsStr(u"エラー: ", boxes[1])) << ToUtf8(boxes[1]);
}

TEST_F(HarvestE2E, SaveDisplayedSavesWhatTheFilterKeeps) {
  TEdgeBrowserMainForm* form = OpenPage();
  ASSERT_TRUE(Run(form, form->MnSaveImage1));
  EXPECT_EQ(Show(LogOf(form)), Show(Expected(true)));

  EXPECT_EQ(FilesInOut(),
            (std::vector<std::string>{"abs_1200x800.png", "medium_pic.png", "redirect_2000x2000.png", "rel.jpg"}));
  const fs::path o = out;
  EXPECT_EQ(ReadFile(o / "medium_pic.png"), Served("/i/medium_pic.png"));
  EXPECT_EQ(ReadFile(o / "redirect_2000x2000.png"), Served("/i/target.png"));
  EXPECT_EQ(server.RequestCount("/i/pic_799x600.png"), 0);
  EXPECT_EQ(server.RequestCount("/i/absolute_small_100x100.png"), 0);
  EXPECT_EQ(FailureBoxes().size(), 2u);
}

TEST_F(HarvestE2E, ShowSourcePutsTheLiveSourceIntoTheLog) {
  server.ServeBytes("/source",
                    "<!DOCTYPE html><html><head><title>Source</title></head><body>\n"
                    "<p id=\"t\">a+b=c 100% off, %41 stays, 日本語のテキスト &amp; \"quotes\"</p>\n"
                    "</body></html>",
                    "text/html; charset=utf-8");
  TEdgeBrowserMainForm* form = OpenWindow("/source");
  // The source is the live document, so a change by script shows.
  RunScript(form, u"document.body.appendChild(document.createElement('div')).textContent = '1+1=2 50%';");
  ASSERT_TRUE(Run(form, form->MnDispSource));

  std::unique_ptr<TJSONValue> live(TJSONValue::ParseJSONValue(RunScript(form, u"document.documentElement.outerHTML")));
  ASSERT_NE(dynamic_cast<TJSONString*>(live.get()), nullptr);
  TStringList lines;
  lines.SetText(live->Value());
  EXPECT_EQ(Show(LogOf(form)), Show(lines.Items()));
  const String text = form->Memo1->Text();
  EXPECT_NE(text.find(u"a+b=c 100% off, %41 stays, 日本語のテキスト &amp; \"quotes\""), String::npos) << ToUtf8(text);
  EXPECT_NE(text.find(u"<div>1+1=2 50%</div>"), String::npos);
  EXPECT_EQ(text.find(u"DOCTYPE"), String::npos);
  EXPECT_TRUE(FailureBoxes().empty());
}

// A page of one line of 1 MB without a break opportunity: its source stands
// in the log pane as it is, in about the time of the same line with spaces
// (Qt alone lays such a line out in time in the square of its length), and
// the window takes a key at once.
TEST_F(HarvestE2E, ShowSourceOfALongUnbreakableLine) {
  auto longPage = [](bool spaces) {
    std::string line;
    for (int i = 0; i < 100000; ++i) line += spaces ? "abcdefghi " : "abcdefghij";
    return "<!DOCTYPE html><html><head><title>Long</title></head><body>\n<p>" + line + "</p>\n</body></html>";
  };
  server.ServeBytes("/words", longPage(true), "text/html");
  server.ServeBytes("/long", longPage(false), "text/html");
  // The time from the command to its result handled, and the pane's text
  // against the live source (the document's lines in CR LF).
  auto show = [&](const std::string& path) -> qint64 {
    TEdgeBrowserMainForm* form = OpenWindow(path);
    EXPECT_EQ(RunScript(form, u"document.body.textContent.length"), u"1000002");  // the page process is idle
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(Run(form, form->MnDispSource));
    const qint64 ms = t.elapsed();
    std::unique_ptr<TJSONValue> live(
        TJSONValue::ParseJSONValue(RunScript(form, u"document.documentElement.outerHTML")));
    EXPECT_NE(dynamic_cast<TJSONString*>(live.get()), nullptr);
    if (!live) return ms;
    String want;
    for (char16_t c : live->Value()) want += c == u'\n' ? String(u"\r\n") : String(1, c);
    EXPECT_TRUE(form->Memo1->Text() == want)
        << path << ": the log pane holds " << form->Memo1->Text().size() << " characters, the source " << want.size();
    EXPECT_EQ(form->Memo1->Lines().Count(), 3) << path;
    // A key in the pane is taken at once: Ctrl+End moves the caret to the end.
    auto* pane = static_cast<QPlainTextEdit*>(form->Memo1->Widget());
    pane->setFocus();
    QElapsedTimer k;
    k.start();
    QApplication::postEvent(pane, new QKeyEvent(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier));
    QApplication::postEvent(pane, new QKeyEvent(QEvent::KeyRelease, Qt::Key_End, Qt::ControlModifier));
    EXPECT_TRUE(WaitFor([&] { return pane->textCursor().atEnd(); }, 5000)) << path << ": the key was not taken";
    EXPECT_LT(k.elapsed(), 2000) << path;
    return ms;
  };
  const qint64 words = show("/words"), unbreakable = show("/long");
  EXPECT_LT(unbreakable, 3 * words + 5000)
      << "the source of 1 MB in one line took " << unbreakable << " ms, with spaces " << words << " ms";
}

}  // namespace
