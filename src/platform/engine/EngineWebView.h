#pragma once
// The web view on one Qt WebEngine page. Its work is split by concern:
// EngineWebView.cpp (life, settings, plain properties, capture),
// EngineNavigation.cpp, EngineRequests.cpp (new window, permission, dialogs,
// process, full screen), EngineWebResources.cpp, EngineScript.cpp,
// EngineDevTools.cpp (DevTools window and protocol), EngineWebMessaging.cpp,
// EnginePrint.cpp, EngineTaskManager.cpp. The state of a concern lives in its
// helper: EngineNavigationTracker, EngineResourceFilters, EngineCaptureQueue,
// EngineDevTools, EnginePrintJobs, EngineDownloads.
#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>
#include <memory>
#include <vector>

#include "engine/EngineNavigationTracker.h"
#include "engine/EnginePageClient.h"
#include "engine/EnginePopupWindow.h"
#include "engine/EngineProfileStore.h"
#include "engine/EngineResourceFilters.h"
#include "webview/EventList.h"
#include "webview/WebView2.h"

class EngineCaptureQueue;
class EngineDevTools;
class EngineDownloads;
class EngineEnvironment;
class EngineInputWatch;
class EnginePrintJobs;
class EnginePage;
class EngineRequestInterceptor;
class EngineSettings;
class EngineStatusLine;
class QWebEngineFullScreenRequest;
class QWebEngineLoadingInfo;
class QWebEngineNewWindowRequest;
class QWebEngineUrlRequestInfo;
class QWidget;

class EngineWebView : public RuntimeClass<ICoreWebView2_16>, public EnginePageClient {
 public:
  EngineWebView(EngineEnvironment* environment, QWidget* host);

  // ---- ICoreWebView2 ----
  TARNWICK_WEBVIEW_ALL_EVENTS(TARNWICK_EVENT_OVERRIDE)
  HRESULT get_Settings(ICoreWebView2Settings** settings) override;
  HRESULT get_Source(LPWSTR* uri) override;
  HRESULT Navigate(LPCWSTR uri) override;
  HRESULT NavigateToString(LPCWSTR html) override;
  HRESULT ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) override;
  HRESULT CapturePreview(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT format, IStream* stream,
                         ICoreWebView2CapturePreviewCompletedHandler* handler) override;
  HRESULT Reload() override;
  HRESULT PostWebMessageAsJson(LPCWSTR json) override;
  HRESULT CallDevToolsProtocolMethod(LPCWSTR method, LPCWSTR paramsJson,
                                     ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* h) override;
  HRESULT get_BrowserProcessId(UINT* pid) override;
  HRESULT get_CanGoBack(BOOL* v) override;
  HRESULT get_CanGoForward(BOOL* v) override;
  HRESULT GoBack() override;
  HRESULT GoForward() override;
  HRESULT GetDevToolsProtocolEventReceiver(LPCWSTR eventName,
                                           ICoreWebView2DevToolsProtocolEventReceiver** receiver) override;
  HRESULT Stop() override;
  HRESULT get_DocumentTitle(LPWSTR* title) override;
  HRESULT get_ContainsFullScreenElement(BOOL* v) override;
  HRESULT AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override;
  HRESULT RemoveWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override;
  HRESULT OpenDevToolsWindow() override;
  // ---- ICoreWebView2_2 ----
  HRESULT NavigateWithWebResourceRequest(ICoreWebView2WebResourceRequest* request) override;

  // ---- ICoreWebView2_6, _7, _16: EngineTaskManager.cpp, EnginePrint.cpp ----
  HRESULT OpenTaskManagerWindow() override;
  HRESULT PrintToPdf(LPCWSTR resultFilePath, ICoreWebView2PrintSettings* printSettings,
                     ICoreWebView2PrintToPdfCompletedHandler* handler) override;
  HRESULT ShowPrintUI(COREWEBVIEW2_PRINT_DIALOG_KIND printDialogKind) override;

  // ---- for the controller ----
  QWebEngineView* View() const { return view_.data(); }
  EnginePage* Page() const { return page_; }
  bool Closed() const { return page_ == nullptr; }
  // Every call on a closed web view fails with HRESULT_INVALID_STATE.
  HRESULT Alive() const { return page_ ? S_OK : HRESULT_INVALID_STATE; }
  // The view, the page and everything the engine opened for it go; every
  // later call fails with HRESULT_INVALID_STATE.
  void Destroy();
  // A zoom change the user made (Ctrl+wheel); Qt itself reports none.
  std::function<void()> OnUserZoomChanged;

  // ---- EnginePageClient ----
  bool PageAcceptNavigation(const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame) override;
  EngineDialogAnswer PageScriptDialog(COREWEBVIEW2_SCRIPT_DIALOG_KIND kind, const QUrl& origin,
                                      const QString& message, const QString& defaultText) override;
  void PageConsoleMessage(const QString& message, const QString& sourceId) override;

  // The page's address as the runtime reports it.
  static QString SourceText(const QUrl& url, const QUrl& stringDocument);

 protected:
  ~EngineWebView() override;

 private:
  using Navigation = EngineNavigationTracker::Navigation;
  using FrameNavigation = EngineNavigationTracker::FrameNavigation;

  void ConnectPage();
  void ApplySettings();
  // Takes the settings that wait for a navigation (dialogs, DevTools, status bar).
  void ApplyNavigationSettings();

  // navigation
  bool RecentUserGesture() const;
  bool RaiseStarting(const Navigation& nav);
  bool RaiseFrameStarting(const FrameNavigation& frame, bool userInitiated);
  void CompleteNavigation(bool success, COREWEBVIEW2_WEB_ERROR_STATUS status);
  void CompleteFrame(UINT64 id, bool success, COREWEBVIEW2_WEB_ERROR_STATUS status);
  void RaiseContentLoading(bool errorPage);
  void RaiseHistoryChanged();
  void RaiseHistoryIfChanged();
  void OnLoadingChanged(const QWebEngineLoadingInfo& info);
  void OnUrlChanged(const QUrl& url);
  void OnProbeMessage(const QString& kind, const QString& href);
  void CrashPageProcess();

  // requests
  void OnNewWindowRequested(QWebEngineNewWindowRequest& request);
  void OnFeaturePermissionRequested(const QUrl& origin, QWebEnginePage::Feature feature);
  void OnRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode);
  void OnFullScreenRequested(QWebEngineFullScreenRequest request);

  // resources
  void OnInterceptRequest(QWebEngineUrlRequestInfo& info);

  // printing; the jobs are made on first use
  EnginePrintJobs* PrintJobs();

  // web messages; true when the console message was one
  bool OnWebMessageConsole(const QString& message);

  ComPtr<EngineEnvironment> environment_;
  std::shared_ptr<EngineProfileStore::Handle> profile_;
  int teardownId_ = 0;
  // Context of every connection to the page: deleting it cuts them all.
  QObject* context_ = nullptr;
  QPointer<QWebEngineView> view_;
  EnginePage* page_ = nullptr;
  EngineRequestInterceptor* interceptor_ = nullptr;
  EngineInputWatch* inputWatch_ = nullptr;
  EngineStatusLine* statusLine_ = nullptr;
  ComPtr<EngineSettings> settings_;
  // The settings as of the last navigation start: they apply from there on.
  bool defaultDialogs_ = true;
  bool devToolsEnabled_ = true;
  bool statusBarEnabled_ = true;
  QString webMessageNonce_;
  std::vector<QPointer<EnginePopupWindow>> popups_;
  // PDF prints and print dialogs under way; made on first use.
  std::unique_ptr<EnginePrintJobs> printJobs_;

  bool fullScreen_ = false;
  // The page's process ended and no other has served it since: its failure
  // has been reported.
  bool processLost_ = false;

  // Each concern keeps its own state in a helper of its own.
  EngineNavigationTracker navigation_;
  EngineResourceFilters filters_;
  std::unique_ptr<EngineCaptureQueue> captures_;
  std::unique_ptr<EngineDevTools> devTools_;
  WebViewEventLists events_;
  // After the event lists it raises into, so it goes before them.
  std::unique_ptr<EngineDownloads> downloads_;

};
