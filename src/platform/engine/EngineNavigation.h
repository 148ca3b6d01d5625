#pragma once
// The web view's navigation: the host's navigation calls, Qt's navigation
// requests and load reports turned into the runtime's navigation events (with
// the engine's own ids and user-gesture flags), content loading, source and
// history, and the probe's reports of documents and frames.
#include <QUrl>
#include <QWebEnginePage>

#include <functional>

#include "engine/EngineNavigationTracker.h"
#include "webview/EventList.h"
#include "webview/WebView2.h"

class EngineConsoleChannel;
class EngineInputWatch;
class EnginePage;
class QObject;
class QWebEngineLoadingInfo;

class EngineNavigation {
 public:
  // context: the web view's connection context (connections and timers go
  // with it). onStarting runs as each main-frame navigation starts, before
  // its event is raised.
  EngineNavigation(ICoreWebView2* sender, WebViewEventLists& events, EnginePage* page, QObject* context,
                   EngineConsoleChannel& console, std::function<void()> onStarting);
  EngineNavigation(const EngineNavigation&) = delete;
  EngineNavigation& operator=(const EngineNavigation&) = delete;

  // The view whose real input makes a navigation the user's.
  void SetInputWatch(EngineInputWatch* inputWatch) { inputWatch_ = inputWatch; }
  // The page is gone: nothing is raised any more.
  void Detach();

  // ---- the host's calls; the web view checked that it is alive ----
  HRESULT Navigate(LPCWSTR uri);
  HRESULT NavigateToString(LPCWSTR html);
  HRESULT NavigateWithWebResourceRequest(ICoreWebView2WebResourceRequest* request);
  HRESULT Reload();
  HRESULT Stop();
  HRESULT GoBack();
  HRESULT GoForward();

  // ---- what the page asks ----
  bool AcceptNavigation(const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame);
  // The page's process ended: its frames and its navigation are over.
  void AbortForLostProcess();

  // A real press on the view came within the last second.
  bool RecentUserGesture() const;
  // The address on show as the runtime reports it.
  QUrl Shown(const QUrl& current) const { return tracker_.Shown(current); }
  const QUrl& StringDocument() const { return tracker_.StringDocument(); }

 private:
  using Navigation = EngineNavigationTracker::Navigation;
  using FrameNavigation = EngineNavigationTracker::FrameNavigation;

  bool RaiseStarting(const Navigation& nav);
  bool RaiseFrameStarting(const FrameNavigation& frame, bool userInitiated);
  void CompleteNavigation(bool success, COREWEBVIEW2_WEB_ERROR_STATUS status);
  void CompleteFrame(UINT64 id, bool success, COREWEBVIEW2_WEB_ERROR_STATUS status);
  void RaiseContentLoading(bool errorPage);
  void RaiseHistoryChanged();
  void RaiseHistoryIfChanged();
  void OnLoadingChanged(const QWebEngineLoadingInfo& info);
  void OnUrlChanged(const QUrl& url);
  void OnProbeReport(const QString& body);
  void CrashPageProcess();

  ICoreWebView2* sender_;
  WebViewEventLists& events_;
  EnginePage* page_;
  QObject* context_;
  EngineInputWatch* inputWatch_ = nullptr;
  std::function<void()> onStarting_;
  EngineNavigationTracker tracker_;
};
