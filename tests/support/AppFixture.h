#pragma once
// A main window on the scripted runtime, with scripted dialogs and a settings
// file of its own in a temporary folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/MainFormComponents.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedRuntime.h"

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new main window owned by the application; with `created` the web view's
  // creation is pumped to its end, so the window has a scripted web view.
  TEdgeBrowserMainForm* NewWindow(bool created = true);
  // Frees a window made by NewWindow before the test ends.
  void FreeWindow(TEdgeBrowserMainForm* form);
  ScriptedWebView* WebViewOf(TEdgeBrowserMainForm* form) const;

  // The settings file beside the (pretended) executable.
  String IniPath() const;
  void WriteIni(const std::string& bytes) const;
  std::string ReadIni() const;
  // A folder inside the test's temporary folder (created).
  String MakeDir(const std::string& name) const;
  String Dir() const { return FromUtf8(folder_.Path()); }

  // Closes the window through the class library's close path; false when the
  // close was refused.
  bool CloseWindow(TEdgeBrowserMainForm* form);

  ScriptedRuntime runtime;
  std::shared_ptr<ScriptedDialogs> dialogs;

 private:
  ProgramFolder folder_;
  std::vector<TEdgeBrowserMainForm*> windows_;
};

// An AppTest whose window already has its scripted web view.
class WindowAppTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    form = NewWindow();
    wv = WebViewOf(form);
    ASSERT_NE(wv, nullptr);
  }
  TEdgeBrowserMainForm* form = nullptr;
  ScriptedWebView* wv = nullptr;
};
