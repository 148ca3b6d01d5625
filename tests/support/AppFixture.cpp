#include "support/AppFixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "winapi/Module.h"

void AppTest::SetUp() {
  char tmpl[] = "/tmp/tarnwick-app-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  dir_ = FromUtf8(tmpl);
  const String exe = dir_ + u"/tarnwick";
  SetModuleFileNameOverride(exe);
  Application->SetExeName(exe);
  dialogs = ScriptedDialogs::Install();
}

void AppTest::TearDown() {
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) (*it)->Free();
  windows_.clear();
  Application->SetDialogService(nullptr);
  SetModuleFileNameOverride(String());
  Application->SetExeName(String());
  std::error_code ec;
  std::filesystem::remove_all(ToUtf8(dir_), ec);
}

TEdgeBrowserMainForm* AppTest::NewWindow(bool created) {
  auto* form = new TEdgeBrowserMainForm(Application);
  windows_.push_back(form);
  if (created) runtime.Pump();
  return form;
}

void AppTest::FreeWindow(TEdgeBrowserMainForm* form) {
  windows_.erase(std::remove(windows_.begin(), windows_.end(), form), windows_.end());
  form->Free();
}

ScriptedWebView* AppTest::WebViewOf(TEdgeBrowserMainForm* form) const {
  return dynamic_cast<ScriptedWebView*>(form->EdgeBrowser->DefaultInterface());
}

String AppTest::IniPath() const { return dir_ + u"/tarnwick.ini"; }

void AppTest::WriteIni(const std::string& bytes) const {
  std::ofstream out(ToUtf8(IniPath()), std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string AppTest::ReadIni() const {
  std::ifstream in(ToUtf8(IniPath()), std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

String AppTest::MakeDir(const std::string& name) const {
  const std::string path = ToUtf8(dir_) + "/" + name;
  std::filesystem::create_directories(path);
  return FromUtf8(path);
}

bool AppTest::CloseWindow(TEdgeBrowserMainForm* form) {
  try {
    form->Close();
  } catch (...) {
    Application->HandleException(std::current_exception());
    return false;
  }
  return true;
}
