#pragma once
// The navigation events of one web view, recorded in the order the runtime
// raised them: the scripted runtime and the real engine are watched alike.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "webview/Callback.h"
#include "webview/WebView2.h"

struct RecordedEvent {
  std::string event;  // "starting", "content", "source", "history", "title", "completed"
  std::string uri;    // the address (starting), the source (source), the title (title)
  UINT64 id = 0;
  bool flag = false;  // user-initiated for starting, success for completed, new document for source
  COREWEBVIEW2_WEB_ERROR_STATUS status{};  // completed
};

inline RecordedEvent Rec(const char* event) {
  RecordedEvent r;
  r.event = event;
  return r;
}

class WebViewEventRecorder {
 public:
  // What the navigation-starting handler does after recording (cancel, ...).
  std::function<void(ICoreWebView2NavigationStartingEventArgs*)> onStarting;
  std::vector<RecordedEvent> log;

  // Registers on the web view's events; the registrations end with the web view.
  void Attach(ICoreWebView2* webView) {
    EventRegistrationToken t;
    webView->add_NavigationStarting(
        Callback<ICoreWebView2NavigationStartingEventHandler>([this](ICoreWebView2*,
                                                                     ICoreWebView2NavigationStartingEventArgs* a) {
          RecordedEvent r = Rec("starting");
          LPWSTR uri = nullptr;
          a->get_Uri(&uri);
          r.uri = Take(uri);
          a->get_NavigationId(&r.id);
          BOOL user = FALSE;
          a->get_IsUserInitiated(&user);
          r.flag = user;
          log.push_back(r);
          if (onStarting) onStarting(a);
          return S_OK;
        }).Get(),
        &t);
    webView->add_NavigationCompleted(
        Callback<ICoreWebView2NavigationCompletedEventHandler>([this](ICoreWebView2*,
                                                                      ICoreWebView2NavigationCompletedEventArgs* a) {
          RecordedEvent r = Rec("completed");
          a->get_NavigationId(&r.id);
          BOOL ok = FALSE;
          a->get_IsSuccess(&ok);
          r.flag = ok;
          a->get_WebErrorStatus(&r.status);
          log.push_back(r);
          return S_OK;
        }).Get(),
        &t);
    webView->add_SourceChanged(
        Callback<ICoreWebView2SourceChangedEventHandler>([this](ICoreWebView2* w,
                                                                ICoreWebView2SourceChangedEventArgs* a) {
          RecordedEvent r = Rec("source");
          LPWSTR uri = nullptr;
          w->get_Source(&uri);
          r.uri = Take(uri);
          BOOL fresh = FALSE;
          a->get_IsNewDocument(&fresh);
          r.flag = fresh;
          log.push_back(r);
          return S_OK;
        }).Get(),
        &t);
    webView->add_ContentLoading(
        Callback<ICoreWebView2ContentLoadingEventHandler>([this](ICoreWebView2* w,
                                                                 ICoreWebView2ContentLoadingEventArgs* a) {
          RecordedEvent r = Rec("content");
          a->get_NavigationId(&r.id);
          // What a content-loading handler reads as the new document's address.
          LPWSTR uri = nullptr;
          w->get_Source(&uri);
          r.uri = Take(uri);
          log.push_back(r);
          return S_OK;
        }).Get(),
        &t);
    webView->add_HistoryChanged(Callback<ICoreWebView2HistoryChangedEventHandler>([this](ICoreWebView2*, IUnknown*) {
                                  log.push_back(Rec("history"));
                                  return S_OK;
                                }).Get(),
                                &t);
    webView->add_DocumentTitleChanged(Callback<ICoreWebView2DocumentTitleChangedEventHandler>([this](ICoreWebView2* w,
                                                                                                     IUnknown*) {
                                        RecordedEvent r = Rec("title");
                                        LPWSTR title = nullptr;
                                        w->get_DocumentTitle(&title);
                                        r.uri = Take(title);
                                        log.push_back(r);
                                        return S_OK;
                                      }).Get(),
                                      &t);
  }

  int Count(const std::string& event) const {
    int n = 0;
    for (auto& r : log) n += r.event == event;
    return n;
  }
  int IndexOf(const std::string& event, size_t from = 0) const {
    for (size_t i = from; i < log.size(); ++i)
      if (log[i].event == event) return static_cast<int>(i);
    return -1;
  }
  // Every navigation id that started has completed.
  bool AllCompleted() const {
    for (auto& s : log) {
      if (s.event != "starting") continue;
      bool found = false;
      for (auto& c : log) found = found || (c.event == "completed" && c.id == s.id);
      if (!found) return false;
    }
    return true;
  }
  bool Titled(const std::string& title) const {
    for (auto& r : log)
      if (r.event == "title" && r.uri == title) return true;
    return false;
  }
  // The events' names in order, leaving out those named in `skip`.
  std::vector<std::string> Names(const std::vector<std::string>& skip = {}) const {
    std::vector<std::string> out;
    for (auto& r : log) {
      bool skipped = false;
      for (auto& s : skip) skipped = skipped || s == r.event;
      if (!skipped) out.push_back(r.event);
    }
    return out;
  }

 private:
  // Takes a runtime text and frees it.
  static std::string Take(LPWSTR p) {
    std::string s = p ? ToUtf8(String(p)) : std::string();
    CoTaskMemFree(p);
    return s;
  }
};
