/*
 * Runs each AppTest inside a temporary program folder and tracks the windows a test makes, freeing
 * any left in reverse order at teardown. IniPath, WriteIni, ReadIni, MakeDir and Dir all act on
 * that folder. CloseWindow turns an exception from the close path into a false result.
 */
#include "support/AppFixture.h"

#include <algorithm>
#include <filesystem>

void AppTest::SetUp() {
  ASSERT_TRUE(folder_.Enter("tarnwick-app"));
  dialogs = folder_.Dialogs();
}

void AppTest::TearDown() {
  // Windows are freed newest first, the reverse of creation.
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) (*it)->Free();
  windows_.clear();
  folder_.Leave();
}

TEdgeBrowserMainForm* AppTest::NewWindow(bool created) {
  auto* form = new TEdgeBrowserMainForm(Application);
  windows_.push_back(form);
  // Pumping runs the scripted runtime until the web view's creation finishes.
  if (created) runtime.Pump();
  return form;
}

void AppTest::FreeWindow(TEdgeBrowserMainForm* form) {
  // The window leaves the list first, so TearDown does not free it a second time.
  windows_.erase(std::remove(windows_.begin(), windows_.end(), form), windows_.end());
  form->Free();
}

ScriptedWebView* AppTest::WebViewOf(TEdgeBrowserMainForm* form) const {
  return dynamic_cast<ScriptedWebView*>(form->EdgeBrowser->DefaultInterface());
}

String AppTest::IniPath() const { return FromUtf8(folder_.IniPath()); }

void AppTest::WriteIni(const std::string& bytes) const { folder_.WriteIni(bytes); }

std::string AppTest::ReadIni() const { return folder_.ReadIni(); }

String AppTest::MakeDir(const std::string& name) const {
  const std::string path = folder_.Path() + "/" + name;
  std::filesystem::create_directories(path);
  return FromUtf8(path);
}

bool AppTest::CloseWindow(TEdgeBrowserMainForm* form) {
  try {
    form->Close();
  } catch (...) {
    // The exception goes to the application's handler, and the close counts as refused.
    Application->HandleException(std::current_exception());
    return false;
  }
  return true;
}
