// The Scenario menu on the real engine: the deferred download dialog and the
// files it saves, the runtime's own downloads, the DOMContentLoaded page and
// the POST navigation, all against this test's server on 127.0.0.1.
#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QWidget>

#include <cstdlib>

#include "E2EWindow.h"
#include "app/MainFormComponents.h"
#include "support/FullDisk.h"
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

// A name's bytes on the file system.
size_t Bytes(const String& name) { return ToUtf8(name).size(); }

// The texts of the runtime's own download bars now shown (of one window's
// view, when given).
std::vector<std::string> BarLines(TEdgeBrowserMainForm* form = nullptr) {
  std::vector<std::string> lines;
  for (QWidget* w : QApplication::allWidgets()) {
    if (w->objectName() != QStringLiteral("EngineDownloadBar") || !w->isVisible()) continue;
    if (form && w->window()->winId() != static_cast<WId>(form->Handle())) continue;
    for (QPlainTextEdit* l : w->findChildren<QPlainTextEdit*>()) lines.push_back(l->toPlainText().toStdString());
  }
  return lines;
}

class ScenarioE2E : public EngineWindowTest {
 protected:
  void SetUp() override {
    EngineWindowTest::SetUp();
    // The user's download folder, for the proposed paths and the runtime's own course.
    downloads = RedirectHome() + "/Downloads";

    sized = Payload(3 * 1024 * 1024 + 17, 7);
    unsized = Payload(200 * 1000 + 3, 11);
    server.ServeBytes("/",
                      "<html><head><title>Files</title></head><body>"
                      "<a id=sized href=/files/sized.bin>sized</a> <a id=unsized href=/files/unsized.dat>unsized</a>"
                      "</body></html>",
                      "text/html");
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
  // Records each state that a download's state event announces, beside the
  // window's own handlers of that event.
  void WatchStates(TEdgeBrowserMainForm* form) {
    auto scenario = form->EdgeBrowser->OnDownloadStarting;
    form->EdgeBrowser->OnDownloadStarting = [this, scenario](TCustomEdgeBrowser* sender,
                                                             TDownloadStartingEventArgs* args) {
      ComPtr<ICoreWebView2DownloadOperation> operation;
      if (SUCCEEDED(args->ArgsInterface()->get_DownloadOperation(&operation)) && operation) {
        EventRegistrationToken token;
        operation->add_StateChanged(
            Callback<ICoreWebView2StateChangedEventHandler>([this](ICoreWebView2DownloadOperation* op, IUnknown*) {
              COREWEBVIEW2_DOWNLOAD_STATE state = COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS;
              op->get_State(&state);
              states.push_back(state);
              return S_OK;
            }).Get(),
            &token);
      }
      scenario(sender, args);
    };
  }
  static std::string LastBarLine(TEdgeBrowserMainForm* form) {
    const auto lines = BarLines(form);
    return lines.empty() ? std::string() : lines.back();
  }
  // The files in a folder, by name.
  static std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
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
  std::vector<COREWEBVIEW2_DOWNLOAD_STATE> states;

 private:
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

// Cancel in the dialog leaves no file of any name (the part file, the
// engine's own staging file, anything else), whether bytes still flow while
// the dialog is open or the transfer has ended before the answer.
TEST_F(ScenarioE2E, CancelLeavesNoFileOfAnyNameWhileBytesFlowAndAfterTheEnd) {
  const std::string body = Payload(2 * 1024 * 1024, 9);
  std::atomic<bool> stop{false};
  // A trickle: the whole body would take about a minute.
  server.Get("/files/trickle.bin", [&](const httplib::Request&, httplib::Response& res) {
    res.set_header("Content-Disposition", "attachment; filename=\"trickle.bin\"");
    res.set_content_provider(body.size(), "application/octet-stream",
                             [&](size_t offset, size_t, httplib::DataSink& sink) {
                               if (stop) return false;
                               std::this_thread::sleep_for(std::chrono::milliseconds(30));
                               return sink.write(body.data() + offset, std::min<size_t>(1024, body.size() - offset));
                             });
  });
  // Small and without a length: the engine asks the host only after a while,
  // when the whole file is in.
  const std::string small = Payload(50 * 1000, 13);
  server.Get("/files/small.dat", [&](const httplib::Request&, httplib::Response& res) {
    res.set_header("Content-Disposition", "attachment; filename=\"small.dat\"");
    res.set_chunked_content_provider("application/octet-stream", [&](size_t offset, httplib::DataSink& sink) {
      if (offset >= small.size()) {
        sink.done();
        return true;
      }
      return sink.write(small.data() + offset, small.size() - offset);
    });
  });
  server.ServeBytes("/",
                    "<html><head><title>Files</title></head><body><a id=small href=/files/small.dat>small</a> "
                    "<a id=trickle href=/files/trickle.bin>trickle</a></body></html>",
                    "text/html");
  // Every file below the folder that is not the program's own (its
  // settings, the web view's data, the engine's data below HOME).
  auto stray = [this] {
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(Dir(), ec); it != fs::recursive_directory_iterator(); ++it) {
      const std::string name = it->path().filename().string();
      if (it->is_directory(ec) && (name == "CustomCache" || name.rfind('.', 0) == 0)) {
        it.disable_recursion_pending();
        continue;
      }
      if (!it->is_directory(ec) && it->path() != fs::path(IniPath())) found.push_back(it->path().string());
    }
    return found;
  };
  // The files of the download folder and their sizes, when the dialog is
  // answered: the engine writes into a file of its own (".download") until
  // the transfer is handed over, then into the part file.
  auto files = [this] {
    std::map<std::string, uintmax_t> sizes;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(downloads, ec))
      sizes[e.path().filename().string()] = fs::file_size(e.path(), ec);
    return sizes;
  };
  auto flowing = [&](const std::map<std::string, uintmax_t>& sizes) {
    for (const auto& [name, size] : sizes)
      if (name.size() > 9 && name.compare(name.size() - 9, 9, ".download") == 0 && size >= 64 * 1024 &&
          size < body.size())
        return true;
    return false;
  };
  auto ended = [&](const std::map<std::string, uintmax_t>& sizes) {
    // Every byte is in. The engine hands the part file over only once the
    // dialog's loop has returned, so its own file still holds them.
    for (const char* name : {"small.dat.part", "small.dat.part.download"})
      if (sizes == std::map<std::string, uintmax_t>{{name, small.size()}}) return true;
    return false;
  };
  struct Case {
    const char* name;
    const char* link;
    std::function<bool(const std::map<std::string, uintmax_t>&)> answerWhen;
  } cases[] = {
      {"while bytes still flow", "trickle", flowing},
      {"after the transfer has ended", "small", ended},
  };
  TEdgeBrowserMainForm* form = OpenScenario();
  WatchStates(form);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    states.clear();
    bool answeredInTime = false;
    dialogs->OnDialog = [&](const ScriptedDialogs::Record&) {
      answeredInTime = WaitFor([&] { return c.answerWhen(files()); }, 30000);
      dialogs->QueueInput(false);
    };
    Click(form, c.link);
    ASSERT_TRUE(WaitFor([&] { return !states.empty(); }, 60000));
    dialogs->OnDialog = nullptr;
    EXPECT_TRUE(answeredInTime) << "the download folder when the dialog was answered: "
                                << testing::PrintToString(files());
    EXPECT_EQ(states, std::vector<COREWEBVIEW2_DOWNLOAD_STATE>{COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED});
    // The engine may end its part of the transfer a little later.
    WaitFor([&] { return stray().empty(); }, 3000);
    EXPECT_EQ(stray(), std::vector<std::string>{});
    EXPECT_EQ(Names(downloads), std::vector<std::string>{});
  }
  stop = true;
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

// A download whose path cannot take it keeps its data in the download folder,
// leaves nothing at the path and ends interrupted, and the bar says so.
TEST_F(ScenarioE2E, MoveThatFailsKeepsTheDataAndEndsInterrupted) {
  FullDisk disk;
  if (!disk.Mounted()) GTEST_SKIP() << disk.Reason();
  ASSERT_TRUE(disk.Fill());
  fs::create_directories(Dir() + "/folder");
  struct Case {
    std::string typed;
    std::string reason;
  } cases[] = {
      {disk.Path() + "/typed.bin", "No space left on device"},
      {Dir() + "/folder", "Is a directory"},
      {Dir() + "/" + std::string(300, 'n') + ".bin", "File name too long"},
  };
  TEdgeBrowserMainForm* form = OpenScenario();
  WatchStates(form);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    fs::remove(downloads + "/sized.bin");
    states.clear();
    dialogs->QueueInput(true, FromUtf8(c.typed));
    Click(form, "sized");
    ASSERT_TRUE(WaitFor([&] { return !states.empty(); }));
    EXPECT_EQ(states, std::vector<COREWEBVIEW2_DOWNLOAD_STATE>{COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED});
    EXPECT_TRUE(ReadFile(downloads + "/sized.bin") == sized) << "the data is kept";
    EXPECT_TRUE(NoPartFiles());
    EXPECT_EQ(LastBarLine(form), "Cannot create file \"" + c.typed + "\". " + c.reason + ". The download is in " +
                                     downloads + "/sized.bin");
  }
  EXPECT_EQ(Names(disk.Path()), std::vector<std::string>{"filler"}) << "nothing at the full disk's path";
  EXPECT_TRUE(fs::is_directory(Dir() + "/folder"));
  EXPECT_TRUE(fs::is_empty(Dir() + "/folder"));
  std::error_code ec;
  EXPECT_FALSE(fs::exists(cases[2].typed, ec));
}

// The server goes away while the dialog asks for the path: the transfer
// ends interrupted and the bar says so. What came stays in the part file
// when the server had given the means to resume it; without them the engine
// would have to start again, and discards it.
TEST_F(ScenarioE2E, ServerThatDiesWhileTheDialogIsOpenEndsInterrupted) {
  const std::string body = Payload(2 * 1024 * 1024, 5);
  const size_t sent = 256 * 1024;
  struct Case {
    bool resumable;
  } cases[] = {{true}, {false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resumable ? "resumable" : "not resumable");
    std::atomic<bool> die{false};
    auto dying = std::make_unique<HttpServer>();
    dying->Get("/dying.bin", [&](const httplib::Request&, httplib::Response& res) {
      res.set_header("Content-Disposition", "attachment; filename=\"dying.bin\"");
      if (c.resumable) {
        res.set_header("ETag", "\"dying-1\"");
        res.set_header("Last-Modified", "Mon, 01 Jan 2024 00:00:00 GMT");
      }
      res.set_content_provider(body.size(), "application/octet-stream",
                               [&](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset < sent) return sink.write(body.data() + offset, sent - offset);
                                 while (!die) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                 return false;
                               });
    });
    server.ServeBytes("/",
                      "<html><head><title>Files</title></head><body><a id=dying href=" + dying->Url("/dying.bin") +
                          ">dying</a></body></html>",
                      "text/html");
    TEdgeBrowserMainForm* form = OpenScenario();
    WatchStates(form);
    states.clear();
    const std::string part = downloads + "/dying.bin.part";
    const std::string typed = Dir() + "/typed.bin";
    dialogs->QueueInput(true, FromUtf8(typed));
    bool received = false;
    dialogs->OnDialog = [&](const ScriptedDialogs::Record&) {
      // What has come so far is on the disk before the server goes.
      received = WaitFor([&] {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(downloads, ec))
          if (e.path().filename().string().rfind("dying.bin.part", 0) == 0 && fs::file_size(e.path(), ec) == sent)
            return true;
        return false;
      });
      die = true;
      dying.reset();
    };
    Click(form, "dying");
    ASSERT_TRUE(WaitFor([&] { return !states.empty(); }, 60000));
    dialogs->OnDialog = nullptr;
    EXPECT_TRUE(received);
    EXPECT_EQ(states, std::vector<COREWEBVIEW2_DOWNLOAD_STATE>{COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED});
    EXPECT_FALSE(fs::exists(typed));
    const std::string line = LastBarLine(form);
    EXPECT_EQ(line.rfind("Download of typed.bin failed: ", 0), 0u) << line;
    const std::string tail = c.resumable ? ". The 256.0 kB received are in " + part : std::string(". No data was kept");
    EXPECT_TRUE(line.size() > tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0) << line;
    if (c.resumable) {
      EXPECT_TRUE(ReadFile(part) == body.substr(0, sent));
      EXPECT_EQ(Names(downloads), std::vector<std::string>{"dying.bin.part"});
    } else {
      EXPECT_EQ(Names(downloads), std::vector<std::string>{});
    }
    for (const auto& e : fs::directory_iterator(downloads)) fs::remove(e.path());
  }
}

// A suggested name longer than the file system takes is shortened, keeping
// its extension, so that the download lands; a second one of the same name
// gets a free name that fits too.
TEST_F(ScenarioE2E, SuggestedNameTooLongForTheFileSystemIsShortenedAndLands) {
  const std::string body = Payload(50 * 1000, 3);
  struct Case {
    std::string base;  // UTF-8
  } cases[] = {{std::string(300, 'a')}, {[] {
                 std::string s;
                 for (int i = 0; i < 150; ++i) s += "日本";
                 return s;
               }()}};
  for (const Case& c : cases) {
    const std::string name = c.base + ".bin";
    std::string encoded;
    for (unsigned char ch : name) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", ch);
      encoded += hex;
    }
    server.Get("/files/long.bin", [&body, encoded](const httplib::Request&, httplib::Response& res) {
      res.set_header("Content-Disposition", "attachment; filename*=UTF-8''" + encoded);
      res.set_content(body, "application/octet-stream");
    });
    server.ServeBytes("/",
                      "<html><head><title>Files</title></head><body><a id=long href=/files/long.bin>long</a>"
                      "</body></html>",
                      "text/html");
    TEdgeBrowserMainForm* form = OpenScenario();
    const String base = FromUtf8(c.base);
    std::vector<String> proposed;
    // OK with the field as it was shown.
    dialogs->OnDialog = [this](const ScriptedDialogs::Record& r) { dialogs->QueueInput(true, r.value); };
    for (int round = 0; round < 2; ++round) {
      dialogs->ClearRecords();
      Click(form, "long");
      ASSERT_TRUE(WaitFor([&] { return dialogs->Count(Kind::InputQuery) == 1; }));
      proposed.push_back(dialogs->Last(Kind::InputQuery)->value);
      const String path = proposed.back();
      ASSERT_TRUE(WaitForFile(ToUtf8(path), body.size())) << ToUtf8(path);
      EXPECT_TRUE(ReadFile(path) == body);
    }
    const String folder = FromUtf8(downloads + "/");
    for (size_t i = 0; i < proposed.size(); ++i) {
      SCOPED_TRACE(ToUtf8(proposed[i]));
      ASSERT_EQ(proposed[i].substr(0, folder.size()), folder);
      const String file = proposed[i].substr(folder.size());
      const String tag = i == 0 ? u".bin" : u" (1).bin";
      ASSERT_GT(file.size(), tag.size());
      EXPECT_EQ(file.substr(file.size() - tag.size()), tag);
      const String kept = file.substr(0, file.size() - tag.size());
      EXPECT_EQ(base.substr(0, kept.size()), kept) << "the base loses its end";
      EXPECT_LE(Bytes(file), 255u);
      EXPECT_GT(Bytes(file), 200u) << "no more is cut than needed";
    }
    EXPECT_NE(proposed[0], proposed[1]);
    EXPECT_TRUE(NoPartFiles());
    for (const auto& e : fs::directory_iterator(downloads)) fs::remove(e.path());
  }
}

// A link that turns into a download leaves the address of the page on show
// in the field, so that the settings keep the page, not the file: for the
// runtime's own download, and for the scenario's dialog answered OK and
// cancelled.
TEST_F(ScenarioE2E, DownloadLinkLeavesThePageInTheFieldAndTheSettings) {
  struct Case {
    const char* name;
    bool scenario;
    bool ok;
    bool typed;  // the file's address typed and Go, instead of the link
  } cases[] = {
      {"the runtime's own download", false, true, false},
      {"the dialog answered OK", true, true, false},
      {"the dialog cancelled", true, false, false},
      {"the file's address typed", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    fs::remove_all(downloads, ec);
    TEdgeBrowserMainForm* form = c.scenario ? OpenScenario() : OpenWindow("/");
    ASSERT_TRUE(WaitFor([&] { return form->Caption() == u"Files"; }));
    ASSERT_EQ(form->edtAddress->Text(), server.UrlW("/"));
    if (c.scenario) WatchStates(form);
    states.clear();
    if (c.scenario) dialogs->QueueInput(c.ok, FromUtf8(downloads + "/sized.bin"));
    const int completions = Completions(form);
    if (c.typed) {
      form->edtAddress->SetText(server.UrlW("/files/sized.bin"));
      form->tbGo->Click();
    } else {
      Click(form, "sized");
    }
    if (c.scenario) {
      ASSERT_TRUE(WaitFor([&] { return dialogs->Count(Kind::InputQuery) == 1; }));
    }
    if (c.ok) {
      ASSERT_TRUE(WaitForFile(downloads + "/sized.bin", sized.size()));
    }
    ASSERT_TRUE(WaitForCompletions(form, completions + 1)) << "the navigation ends";
    if (c.scenario) {
      ASSERT_TRUE(WaitFor([&] { return !states.empty(); })) << "the download ends";
    }
    EXPECT_EQ(ToUtf8(form->edtAddress->Text()), server.Url("/"));
    form->Close();
    EXPECT_NE(ReadIni().find("UrlStr=" + server.Url("/") + "\r\n"), std::string::npos) << ReadIni();
  }
}

// The screenshot is the page: the download bar over the view, like the
// status line, is the window's own and stays out of it, and is on show again
// after.
TEST_F(ScenarioE2E, ScreenshotLeavesTheDownloadBarOut) {
  server.ServeBytes("/coloured",
                    "<html><head><title>Coloured</title></head><body style='margin:0;background:#20c040'>"
                    "<a id=sized href=/files/sized.bin>sized</a></body></html>",
                    "text/html");
  TEdgeBrowserMainForm* form = OpenWindow("/coloured");
  Click(form, "sized");
  ASSERT_TRUE(WaitForFile(downloads + "/sized.bin", sized.size()));
  ASSERT_TRUE(WaitFor([&] { return LastBarLine(form).rfind("Saved ", 0) == 0; }));
  QWidget* bar = nullptr;
  for (QWidget* w : QApplication::allWidgets())
    if (w->objectName() == QStringLiteral("EngineDownloadBar") && w->isVisible()) bar = w;
  ASSERT_NE(bar, nullptr);
  const QRect onView(bar->pos(), bar->size());
  ASSERT_GT(onView.height(), 5);

  const std::string path = Dir() + "/shot.png";
  dialogs->QueueFileName(FromUtf8(path));
  form->mniFileSaveScreenShot->Click();
  ASSERT_TRUE(WaitFor([&] { return dialogs->Count(Kind::MessageBox) == 1; }));
  EXPECT_EQ(dialogs->Last(Kind::MessageBox)->text, u"Preview captured successfully");
  QImage image;
  ASSERT_TRUE(image.load(QString::fromStdString(path), "PNG"));
  ASSERT_GE(image.height(), onView.bottom());
  // Where the bar stands on the view, the picture holds the page's green.
  int notPage = 0;
  for (int y = onView.top(); y <= onView.bottom(); y += 2)
    for (int x = onView.left(); x <= onView.right(); x += 4) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - 0x20) > 24 || std::abs(c.green() - 0xc0) > 24 || std::abs(c.blue() - 0x40) > 24) ++notPage;
    }
  EXPECT_EQ(notPage, 0) << "pixels of the bar in the screenshot";
  EXPECT_TRUE(bar->isVisible()) << "the bar is on show again";
}

// A path longer than the window is wide (a folder name of 200 characters)
// wraps in the bar, which stays within the view: the whole path can be read
// and the close button stays on show.
TEST_F(ScenarioE2E, BarWrapsALongPathWithinTheView) {
  const std::string home = Dir() + "/" + std::string(200, 'f');
  fs::create_directories(home);
  setenv("HOME", home.c_str(), 1);  // the fixture's tear-down puts HOME back
  TEdgeBrowserMainForm* form = OpenWindow("/");
  Click(form, "sized");
  const std::string saved = home + "/Downloads/sized.bin";
  ASSERT_TRUE(WaitForFile(saved, sized.size()));
  ASSERT_TRUE(WaitFor([&] { return LastBarLine(form) == "Saved " + saved; })) << LastBarLine(form);
  QWidget* bar = nullptr;
  for (QWidget* w : QApplication::allWidgets())
    if (w->objectName() == QStringLiteral("EngineDownloadBar") && w->isVisible()) bar = w;
  ASSERT_NE(bar, nullptr);
  QWidget* view = bar->parentWidget();
  EXPECT_TRUE(view->rect().contains(bar->geometry())) << "the bar stays within the view";
  auto* close = bar->findChild<QWidget*>(QStringLiteral("EngineDownloadBarClose"));
  ASSERT_NE(close, nullptr);
  EXPECT_TRUE(close->isVisible());
  EXPECT_TRUE(bar->rect().contains(close->geometry())) << "the close button stays on show";
  auto* line = bar->findChild<QPlainTextEdit*>();
  ASSERT_NE(line, nullptr);
  Spin(100);  // the line lays its text out for its width
  ASSERT_NE(line->document()->firstBlock().layout(), nullptr);
  EXPECT_GE(line->document()->firstBlock().layout()->lineCount(), 2) << "the path wraps";
  EXPECT_EQ(line->verticalScrollBar()->maximum(), 0) << "every line of it is on show";
  EXPECT_LE(line->geometry().right(), bar->width());
}

TEST_F(ScenarioE2E, DOMContentLoadedPageGetsItsHeading) {
  TEdgeBrowserMainForm* form = OpenWindow("/start");
  form->mniScenarioDOMContentLoaded->Click();
  ASSERT_TRUE(WaitFor([&] { return form->Caption() == u"ScenarioDOMContentLoaded"; })) << ToUtf8(form->Caption());
  ASSERT_TRUE(WaitFor([&] { return RunScript(form, u"document.body.lastElementChild.tagName") == u"\"H2\""; }));
  EXPECT_EQ(RunScript(form, u"document.body.lastElementChild.style.color"), u"\"blue\"");
  EXPECT_EQ(RunScript(form, u"document.body.lastElementChild.textContent"), u"\"This text was added by the host app\"");
  EXPECT_EQ(RunScript(form, u"document.querySelectorAll('h2').length"), u"1");
  // The sample page as parsed: a standards-mode document of a heading, and the added one after it.
  EXPECT_EQ(RunScript(form, u"document.compatMode + ' ' + document.doctype.name"), u"\"CSS1Compat html\"");
  EXPECT_EQ(RunScript(form, u"[...document.body.children].map(e => e.tagName + ':' + e.textContent).join('|')"),
            u"\"H1:DOMContentLoaded sample page|H2:This text was added by the host app\"");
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
