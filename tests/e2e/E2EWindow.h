#pragma once
// Main windows on the real engine, against pages this test serves on
// 127.0.0.1, with scripted dialogs and a settings file of their own.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

#include "app/MainFormComponents.h"
#include "support/HttpServer.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDialogs.h"
#include "support/WaitFor.h"
#include "webview/Callback.h"
#include "winapi/Module.h"

class EngineWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.Enter("tarnwick-e2e"));
    dialogs = folder_.Dialogs();
  }

  void TearDown() override {
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) (*it)->Free();
    windows_.clear();
    // Let the engine finish tearing the pages down before the next test.
    Spin(200);
    folder_.Leave();
    if (savedHome_) {
      if (savedHome_->empty())
        unsetenv("HOME");
      else
        setenv("HOME", savedHome_->c_str(), 1);
      savedHome_.reset();
    }
  }

  // Points HOME, and with it the user's download folder, at a folder of this
  // test's own until the test ends; answers that folder.
  std::string RedirectHome() {
    const std::string home = Dir() + "/home";
    std::filesystem::create_directories(home);
    if (!savedHome_) {
      const char* saved = std::getenv("HOME");
      savedHome_ = saved ? saved : "";
    }
    setenv("HOME", home.c_str(), 1);
    return home;
  }

  std::string IniPath() const { return folder_.IniPath(); }
  std::string Dir() const { return folder_.Path(); }
  void WriteIni(const std::string& bytes) const { folder_.WriteIni(bytes); }
  std::string ReadIni() const { return folder_.ReadIni(); }

  // Runs the event loop until pred holds or the time is up.
  static bool WaitFor(const std::function<bool()>& pred, int timeoutMs = 20000) {
    return ::WaitFor(pred, std::chrono::milliseconds(timeoutMs), [] {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      QThread::msleep(5);
    });
  }
  static void Spin(int ms) {
    WaitFor([] { return false; }, ms);
  }

  // A shown window whose start page is `startPath` on the test's server,
  // once that page has completed.
  TEdgeBrowserMainForm* OpenWindow(const std::string& startPath, const std::string& extraIni = "") {
    WriteIni("[Parm1]\r\nUrlStr=" + server.Url(startPath) + "\r\n" + extraIni);
    auto* form = new TEdgeBrowserMainForm(Application);
    windows_.push_back(form);
    auto previous = form->EdgeBrowser->OnNavigationCompleted;
    form->EdgeBrowser->OnNavigationCompleted = [this, previous, form](TCustomEdgeBrowser* s, bool ok,
                                                                      COREWEBVIEW2_WEB_ERROR_STATUS st) {
      if (previous) previous(s, ok, st);
      ++completed_[form];
    };
    form->Show();
    EXPECT_TRUE(WaitForCompletions(form, 1)) << "the start page did not load";
    return form;
  }

  int Completions(TEdgeBrowserMainForm* form) { return completed_[form]; }
  bool WaitForCompletions(TEdgeBrowserMainForm* form, int n, int timeoutMs = 20000) {
    return WaitFor([&] { return completed_[form] >= n; }, timeoutMs);
  }

  // The script's value as the runtime's JSON text; "<timeout>" when none came.
  String RunScript(TEdgeBrowserMainForm* form, const String& script) {
    ICoreWebView2* wv = form->EdgeBrowser->DefaultInterface();
    if (!wv) return u"<no web view>";
    // Shared, so a late answer after a time-out writes nowhere dangerous.
    auto state = std::make_shared<std::pair<bool, String>>(false, u"<timeout>");
    auto handler = Callback<ICoreWebView2ExecuteScriptCompletedHandler>([state](HRESULT, LPCWSTR json) {
      state->second = json ? String(json) : String();
      state->first = true;
      return S_OK;
    });
    wv->ExecuteScript(script.c_str(), handler.Get());
    WaitFor([&] { return state->first; }, 10000);
    return state->second;
  }

  HttpServer server;
  std::shared_ptr<ScriptedDialogs> dialogs;

 private:
  ProgramFolder folder_;
  std::optional<std::string> savedHome_;
  std::vector<TEdgeBrowserMainForm*> windows_;
  std::map<TEdgeBrowserMainForm*, int> completed_;
};
