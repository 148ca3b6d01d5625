// The Tool menu on the real engine: a page served on 127.0.0.1, its images
// harvested into a folder, its live source shown in the log pane.
#include <memory>

#include "E2EWindow.h"
#include "base/Json.h"
#include "base/StringList.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<String>;

std::string Show(const Lines& lines) {
  std::string out;
  for (const auto& l : lines) out += "[" + ToUtf8(l) + "]\n";
  return out;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class HarvestE2E : public EngineWindowTest {
 protected:
  void SetUp() override {
    EngineWindowTest::SetUp();
    refusedPort = HttpServer::RefusingPort();
    // Every image body differs and carries bytes of every value.
    server.Get("/i/.*", [](const httplib::Request& req, httplib::Response& res) {
      std::string body = "served " + req.target + "\n";
      for (int i = 0; i < 256; ++i) body.push_back(static_cast<char>(i));
      res.set_content(body, "image/png");
    });
    server.ServeBytes("/i/missing_900x900.png", kNotFoundHtml, "text/html", 404);
    server.ServeRedirect("/i/redirect_2000x2000.png", "/i/target.png");
    const std::string port = std::to_string(server.Port());
    page = "<!DOCTYPE html><html><head><title>Images</title></head><body>\n"
           "<img src=\"/i/abs_1200x800.png\">\n"
           "<img src=\"http://127.0.0.1:" + port + "/i/absolute_small_100x100.png\">\n"
           "<img src=\"i/rel.png?format=jpg&amp;name=large\">\n"
           "<img src=\"/i/medium_pic.png\">\n"
           "<img src=\"/i/pic_799x600.png\">\n"
           "<img src=\"/i/missing_900x900.png\">\n"
           "<img src=\"/i/redirect_2000x2000.png\">\n"
           "<img src=\"http://127.0.0.1:" + std::to_string(refusedPort) + "/i/refused_4096x4096.png\">\n"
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
  static std::string Served(const std::string& target) {
    std::string body = "served " + target + "\n";
    for (int i = 0; i < 256; ++i) body.push_back(static_cast<char>(i));
    return body;
  }

  TEdgeBrowserMainForm* OpenPage() {
    TEdgeBrowserMainForm* form = OpenWindow("/page", "OutpFolder=" + out + "\r\n");
    // The page's own image loads are done before the harvest counts requests.
    EXPECT_TRUE(
        WaitFor([&] { return RunScript(form, u"Array.from(document.images).every(i => i.complete)") == u"true"; }))
        << "the page's images did not finish loading";
    server.ResetCounts();
    return form;
  }

  // Runs the command and waits until its result has been handled.
  static bool Run(TEdgeBrowserMainForm* form, TMenuItem* item) {
    item->Click();
    return WaitFor([&] { return form->FScriptPurpose == 0; });
  }

  static Lines Log(TEdgeBrowserMainForm* form) {
    Lines lines;
    TStrings& memo = form->Memo1->Lines();
    for (int i = 0; i < memo.Count(); ++i) lines.push_back(memo.Strings(i));
    return lines;
  }

  Lines Block(const String& url, const String& name, const String& format, const std::string& file) const {
    return {url, url, name, format, u"画像をダウンロードして保存しました: ", FromUtf8(out + "/" + file), u"======="};
  }
  Lines FailedBlock(const String& url, const String& name) const { return {url, url, name, u"", u"======="}; }

  std::vector<std::string> FilesInOut() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(out)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::vector<String> FailureBoxes() const {
    std::vector<String> texts;
    for (const auto& r : dialogs->Records())
      if (r.kind == ScriptedDialogs::Kind::MessageDlg && r.dlgType == mtCustom) texts.push_back(r.text);
    return texts;
  }

  static constexpr char kNotFoundHtml[] = "<html><body><h1>404</h1>not here</body></html>\n";
  int refusedPort = 0;
  std::string page;
  std::string out;
};

TEST_F(HarvestE2E, FetchAllSavesEveryHttpImage) {
  TEdgeBrowserMainForm* form = OpenPage();
  ASSERT_TRUE(Run(form, form->MnGetImages));
  const String refused = FromUtf8("http://127.0.0.1:" + std::to_string(refusedPort) + "/i/refused_4096x4096.png");
  Lines want{u"------------------"};
  auto add = [&](const Lines& more) { want.insert(want.end(), more.begin(), more.end()); };
  add(Block(I("abs_1200x800.png"), u"abs_1200x800.png", u"", "abs_1200x800.png"));
  add(Block(I("absolute_small_100x100.png"), u"absolute_small_100x100.png", u"", "absolute_small_100x100.png"));
  add(Block(I("rel.png?format=jpg&name=large"), u"rel.png", u"jpg", "rel.jpg"));
  add(Block(I("medium_pic.png"), u"medium_pic.png", u"", "medium_pic.png"));
  add(Block(I("pic_799x600.png"), u"pic_799x600.png", u"", "pic_799x600.png"));
  add(FailedBlock(I("missing_900x900.png"), u"missing_900x900.png"));
  add(Block(I("redirect_2000x2000.png"), u"redirect_2000x2000.png", u"", "redirect_2000x2000.png"));
  add(FailedBlock(refused, u"refused_4096x4096.png"));
  add({u"======="});  // the data address
  add({u"======="});  // no source
  // An empty src resolves to the document's own address, so the page is saved.
  add(Block(server.UrlW("/page"), u"page", u"", "page"));
  add(Block(I("%E7%94%BB%E5%83%8F.png"), u"%E7%94%BB%E5%83%8F.png", u"", "%E7%94%BB%E5%83%8F.png"));
  add(Block(I("Upper_Large.png"), u"Upper_Large.png", u"", "Upper_Large.png"));
  add(Block(I("abs_1200x800.png"), u"abs_1200x800.png", u"", "abs_1200x800.png"));
  EXPECT_EQ(Show(Log(form)), Show(want));

  EXPECT_EQ(FilesInOut(), (std::vector<std::string>{"%E7%94%BB%E5%83%8F.png", "Upper_Large.png", "abs_1200x800.png",
                                                    "absolute_small_100x100.png", "medium_pic.png",
                                                    "page", "pic_799x600.png",
                                                    "redirect_2000x2000.png", "rel.jpg"}));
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
  const String refused = FromUtf8("http://127.0.0.1:" + std::to_string(refusedPort) + "/i/refused_4096x4096.png");
  Lines want{u"------------------"};
  auto add = [&](const Lines& more) { want.insert(want.end(), more.begin(), more.end()); };
  add(Block(I("abs_1200x800.png"), u"abs_1200x800.png", u"", "abs_1200x800.png"));
  add(Block(I("rel.png?format=jpg&name=large"), u"rel.png", u"jpg", "rel.jpg"));
  add(Block(I("medium_pic.png"), u"medium_pic.png", u"", "medium_pic.png"));
  add(FailedBlock(I("missing_900x900.png"), u"missing_900x900.png"));
  add(Block(I("redirect_2000x2000.png"), u"redirect_2000x2000.png", u"", "redirect_2000x2000.png"));
  add(FailedBlock(refused, u"refused_4096x4096.png"));
  add(Block(I("abs_1200x800.png"), u"abs_1200x800.png", u"", "abs_1200x800.png"));
  EXPECT_EQ(Show(Log(form)), Show(want));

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
  EXPECT_EQ(Show(Log(form)), Show(lines.Items()));
  const String text = form->Memo1->Text();
  EXPECT_NE(text.find(u"a+b=c 100% off, %41 stays, 日本語のテキスト &amp; \"quotes\""), String::npos) << ToUtf8(text);
  EXPECT_NE(text.find(u"<div>1+1=2 50%</div>"), String::npos);
  EXPECT_EQ(text.find(u"DOCTYPE"), String::npos);
  EXPECT_TRUE(FailureBoxes().empty());
}

}  // namespace
