// The Scenario menu on the real engine: the deferred download dialog and the
// files it saves, the runtime's own downloads, the DOMContentLoaded page and
// the POST navigation, all against this test's server on 127.0.0.1.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstdlib>

#include "E2EWindow.h"
#include "MainFormComponents.h"
#include "support/Readers.h"
#include "support/ScopedValue.h"

namespace {

namespace fs = std::filesystem;
using Kind = ScriptedDialogs::Kind;

const String kLastLine =
    u"Enter result file path or select `OK` to use default path. Select `Cancel` to cancel the download.";

// Bytes of every value, in an order that shows a shifted or cut copy.
std::string Payload(size_t n, unsigned seed) {
  std::string s(n, '\0');
  unsigned x = seed;
  for (auto& c : s) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 16);
  }
  return s;
}

// The texts of the runtime's own download bars now shown.
std::vector<std::string> BarLines() {
  std::vector<std::string> lines;
  for (QWidget* w : QApplication::allWidgets()) {
    if (w->objectName() != QStringLiteral("EngineDownloadBar") || !w->isVisible()) continue;
    for (QLabel* l : w->findChildren<QLabel*>()) lines.push_back(l->text().toStdString());
  }
  return lines;
}

class ScenarioE2E : public EngineWindowTest {
 protected:
  void SetUp() override {
    EngineWindowTest::SetUp();
    // The user's download folder, for the proposed paths and the runtime's own course.
    const char* home = std::getenv("HOME");
    savedHome_ = home ? home : "";
    fs::create_directories(Dir() + "/home");
    setenv("HOME", (Dir() + "/home").c_str(), 1);
    downloads = Dir() + "/home/Downloads";

    sized = Payload(3 * 1024 * 1024 + 17, 7);
    unsized = Payload(200 * 1000 + 3, 11);
    server.ServeBytes("/", "<html><head><title>Files</title></head><body>"
                           "<a id=sized href=/files/sized.bin>sized</a> <a id=unsized href=/files/unsized.dat>unsized</a>"
                           "</body></html>", "text/html");
    server.ServeBytes("/start", "<html><head><title>Start</title></head><body>start</body></html>", "text/html");
    server.ServeBytes("/other", "<html><head><title>Other</title></head><body>other</body></html>", "text/html");
    server.Get("/files/sized.bin", [this](const httplib::Request&, httplib::Response& res) {
      res.set_header("Content-Disposition", "attachment; filename=\"sized.bin\"");
      res.set_content(sized, "application/x-tarnwick-test");
    });
    // No length: the body comes in chunks, slowly enough that its size is
    // not known when the dialog opens.
    server.Get("/files/unsized.dat", [this](const httplib::Request&, httplib::Response& res) {
      res.set_header("Content-Disposition", "attachment; filename=\"unsized.dat\"");
      auto body = std::make_shared<std::string>(unsized);
      res.set_chunked_content_provider("application/octet-stream", [body](size_t offset, httplib::DataSink& sink) {
        if (offset >= body->size()) {
          sink.done();
          return true;
        }
        if (offset > 0) std::this_thread::sleep_for(std::chrono::milliseconds(400));
        const size_t n = std::min<size_t>(40 * 1000, body->size() - offset);
        sink.write(body->data() + offset, n);
        return true;
      });
    });
    server.ServeBytes("/action_page.php", "<html><head><title>Posted</title></head><body>ok</body></html>",
                      "text/html");
  }
  void TearDown() override {
    EngineWindowTest::TearDown();
    setenv("HOME", savedHome_.c_str(), 1);
  }

  TEdgeBrowserMainForm* OpenScenario() {
    TEdgeBrowserMainForm* form = OpenWindow("/start");
    form->mniScenarioCustomDownloadDeferred->Click();
    EXPECT_TRUE(WaitForCompletions(form, 2)) << "the scenario page did not load";
    EXPECT_TRUE(form->EdgeBrowser->OnDownloadStarting);
    return form;
  }
  void Click(TEdgeBrowserMainForm* form, const char* id) {
    RunScript(form, u"document.getElementById('" + FromUtf8(id) + u"').click(); 1");
  }
  bool WaitForFile(const fs::path& p, size_t size) {
    return WaitFor([&] {
      std::error_code ec;
      return fs::exists(p, ec) && fs::file_size(p, ec) == size;
    });
  }
  // No part files left anywhere in the download folder.
  bool NoPartFiles() const {
    std::error_code ec;
    if (!fs::exists(downloads, ec)) return true;
    for (const auto& e : fs::directory_iterator(downloads))
      if (e.path().extension() == ".part" || e.path().extension() == ".crdownload") return false;
    return true;
  }

  std::string downloads;
  std::string sized;
  std::string unsized;

 private:
  std::string savedHome_;
  ScopedValue<String> downloadUri_{DownloadScenarioUri, server.UrlW("/")};
  ScopedValue<String> postUri_{PostScenarioUri, server.UrlW("/action_page.php")};
};

TEST_F(ScenarioE2E, DialogShowsTheDownloadAndOkSavesItAtTheProposedPath) {
  TEdgeBrowserMainForm* form = OpenScenario();
  const std::string proposed = downloads + "/sized.bin";
  dialogs->ClearRecords();
  dialogs->QueueInput(true, FromUtf8(proposed));  // the field as it was
  Click(form, "sized");
  ASSERT_TRUE(WaitFor([&] { return dialogs->Count(Kind::InputQuery) == 1; }));
  const auto* dlg = dialogs->Last(Kind::InputQuery);
  EXPECT_EQ(dlg->caption, u"Download Starting");
  EXPECT_EQ(ToUtf8(dlg->text), ToUtf8(u"URI: " + server.UrlW("/files/sized.bin") +
                                      u"\r\nMime type: application/x-tarnwick-test\r\nTotal bytes to receive: " +
                                      IntToStr(static_cast<int64_t>(sized.size())) + u"\r\n" + kLastLine));
  EXPECT_EQ(ToUtf8(dlg->value), proposed);
  ASSERT_TRUE(WaitForFile(proposed, sized.size()));
  EXPECT_TRUE(ReadFile(proposed) == sized);
  EXPECT_TRUE(NoPartFiles());
  // The caption took the first progress report, and only that one.
  const std::string total = std::to_string(sized.size());
  const std::string caption = ToUtf8(form->Caption());
  EXPECT_NE(caption.find(" of " + total + " received ("), std::string::npos) << caption;
  EXPECT_NE(caption.find(".00%)"), std::string::npos) << caption;
  // The window handled it: no bar of the runtime's own.
  EXPECT_TRUE(BarLines().empty());
}

TEST_F(ScenarioE2E, OkWithATypedPathAndADownloadWithoutSize) {
  TEdgeBrowserMainForm* form = OpenScenario();
  const std::string typed = Dir() + "/typed/elsewhere.bin";
  fs::create_directories(Dir() + "/typed");
  dialogs->QueueInput(true, FromUtf8(typed));
  Click(form, "unsized");
  ASSERT_TRUE(WaitFor([&] { return dialogs->Count(Kind::InputQuery) == 1; }));
  // No size known: three lines.
  EXPECT_EQ(ToUtf8(dialogs->Last(Kind::InputQuery)->text),
            ToUtf8(u"URI: " + server.UrlW("/files/unsized.dat") + u"\r\nMime type: application/octet-stream\r\n" +
                   kLastLine));
  ASSERT_TRUE(WaitForFile(typed, unsized.size()));
  EXPECT_TRUE(ReadFile(typed) == unsized);
  EXPECT_FALSE(fs::exists(downloads + "/unsized.dat"));
  EXPECT_TRUE(NoPartFiles());
}

TEST_F(ScenarioE2E, CancelLeavesNoFileAndNoProgress) {
  TEdgeBrowserMainForm* form = OpenScenario();
  ASSERT_TRUE(WaitFor([&] { return form->Caption() == u"Files"; }));
  dialogs->QueueInput(false);
  Click(form, "sized");
  ASSERT_TRUE(WaitFor([&] { return dialogs->Count(Kind::InputQuery) == 1; }));
  Spin(2500);
  EXPECT_FALSE(fs::exists(downloads + "/sized.bin"));
  EXPECT_TRUE(NoPartFiles());
  EXPECT_EQ(ToUtf8(form->Caption()), "Files");
}

TEST_F(ScenarioE2E, AfterLeavingThePageTheRuntimeSavesUnderAFreeName) {
  TEdgeBrowserMainForm* form = OpenScenario();
  // Leaving the page ends the scenario.
  form->EdgeBrowser->Navigate(server.UrlW("/other"));
  ASSERT_TRUE(WaitForCompletions(form, 3));
  ASSERT_FALSE(form->EdgeBrowser->OnDownloadStarting);
  fs::create_directories(downloads);
  std::ofstream(downloads + "/sized.bin") << "already here";
  RunScript(form, u"location.href = '/files/sized.bin'; 1");
  const std::string saved = downloads + "/sized (1).bin";
  ASSERT_TRUE(WaitForFile(saved, sized.size()));
  EXPECT_TRUE(ReadFile(saved) == sized);
  EXPECT_EQ(ReadFile(downloads + "/sized.bin"), "already here");
  EXPECT_EQ(dialogs->Count(Kind::InputQuery), 0);
  ASSERT_TRUE(WaitFor([] {
    for (const auto& l : BarLines())
      if (l.find("Saved ") == 0) return true;
    return false;
  }));
  const auto lines = BarLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Saved " + saved);
  EXPECT_TRUE(NoPartFiles());
}

TEST_F(ScenarioE2E, DOMContentLoadedPageGetsItsHeading) {
  TEdgeBrowserMainForm* form = OpenWindow("/start");
  form->mniScenarioDOMContentLoaded->Click();
  ASSERT_TRUE(WaitFor([&] { return form->Caption() == u"ScenarioDOMContentLoaded"; })) << ToUtf8(form->Caption());
  ASSERT_TRUE(WaitFor([&] {
    return RunScript(form, u"document.body.lastElementChild.tagName") == u"\"H2\"";
  }));
  EXPECT_EQ(RunScript(form, u"document.body.lastElementChild.style.color"), u"\"blue\"");
  EXPECT_EQ(RunScript(form, u"document.body.lastElementChild.textContent"),
            u"\"This text was added by the host app\"");
  EXPECT_EQ(RunScript(form, u"document.querySelectorAll('h2').length"), u"1");
  // The source command reads the live document.
  form->MnDispSource->Click();
  ASSERT_TRUE(WaitFor([&] { return form->FScriptPurpose == 0; }));
  const std::string text = ToUtf8(form->Memo1->Text());
  const size_t h1 = text.find("<h1>DOMContentLoaded sample page</h1>");
  const size_t h2 = text.find("<h2 style=\"color: blue;\">This text was added by the host app</h2></body>");
  ASSERT_NE(h1, std::string::npos) << text;
  ASSERT_NE(h2, std::string::npos) << text;
  EXPECT_LT(h1, h2);
}

TEST_F(ScenarioE2E, PostReachesTheServerWithTheFormBody) {
  TEdgeBrowserMainForm* form = OpenWindow("/start");
  dialogs->QueueInput(true, u"a b&c");
  form->mniScenarioNavigateWithWebResourceRequest->Click();
  ASSERT_TRUE(WaitFor([&] { return server.RequestCount("/action_page.php") == 1; }));
  const auto req = server.LastRequest("/action_page.php");
  EXPECT_EQ(req.method, "POST");
  EXPECT_EQ(req.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(req.body, "input=a+b%26c");
  ASSERT_TRUE(WaitFor([&] { return form->Caption() == u"Posted"; })) << ToUtf8(form->Caption());
  // The completed navigation released the request, its stream and the adapter.
  ASSERT_TRUE(WaitFor([&] { return !form->FWebResourceRequest; }));
  EXPECT_FALSE(form->FPostDataStream);
  EXPECT_FALSE(form->FPostDataIStream);

  // A second use sends only its own body.
  dialogs->QueueInput(true, u"x=1+2");
  form->mniScenarioNavigateWithWebResourceRequest->Click();
  ASSERT_TRUE(WaitFor([&] { return server.RequestCount("/action_page.php") == 2; }));
  EXPECT_EQ(server.LastRequest("/action_page.php").body, "input=x%3D1%2B2");
}

}  // namespace
