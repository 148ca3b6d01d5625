#pragma once
// A main window on the scripted runtime with a loopback HTTP server for the
// harvesting tests, and readers for its log pane, files and failure boxes.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/AppFixture.h"
#include "support/HttpServer.h"
#include "support/Readers.h"

class HarvestTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // The scripted runtime never loads it, but no window may point outside.
    WriteIni("[Parm1]\nUrlStr=" + server.Url("/start") + "\n");
    form = NewWindow();
    ASSERT_NE(WebViewOf(form), nullptr);
  }

  Lines Log() const { return LogOf(form); }

  // The failure boxes of the downloads: their texts, in order.
  std::vector<String> FailureBoxes() const { return dialogs->Texts(IsFailureBox); }
  static bool IsFailureBox(const ScriptedDialogs::Record& r);

  // Raises the script result as the web view would for the last script run.
  void Answer(const String& json) { ASSERT_TRUE(WebViewOf(form)->CompleteNextScript(json)); }

  // Every regular file below the folder, relative to it, sorted.
  static std::vector<std::string> FilesIn(const String& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(ToUtf8(folder)))
      if (e.is_regular_file()) names.push_back(std::filesystem::relative(e.path(), ToUtf8(folder)).string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The temp folder's files apart from the settings file.
  std::vector<std::string> FilesBesideExe() const {
    std::vector<std::string> names;
    for (const auto& n : FilesIn(Dir()))
      if (n != "tarnwick.ini") names.push_back(n);
    return names;
  }

  HttpServer server;
  TEdgeBrowserMainForm* form = nullptr;
};

// A harvest window whose server answers every /img/ address with "image at "
// and the target it was asked for, saving into the folder `out`.
class ImageHarvestTest : public HarvestTest {
 protected:
  void SetUp() override {
    HarvestTest::SetUp();
    server.ServeByTarget(
        "/img/.*", [](const std::string& target) { return "image at " + target; }, "image/png");
    out = MakeDir("out");
    form->EdOutpFolder->SetText(out);
  }
  String Img(const std::string& path) const { return server.UrlW("/img/" + path); }

  String out;
};

// The failure box is the class library's plain message: no icon, one OK
// button, the application's title as caption.
inline bool HarvestTest::IsFailureBox(const ScriptedDialogs::Record& r) {
  return r.kind == ScriptedDialogs::Kind::MessageDlg && r.dlgType == mtCustom && r.buttons == TMsgDlgButtons{mbOK};
}
