#pragma once
// The web view on one Qt WebEngine page. Each concern is a helper with its
// own state, to which the web view's calls delegate: EngineNavigation,
// EngineRequests (new window, permission, dialogs, process, full screen),
// EngineWebResources, EngineCaptureQueue, EngineDevTools, EnginePrintJobs,
// EngineDownloads. The engine's scripts report through one
// EngineConsoleChannel. EngineWebView.cpp keeps its life, settings, plain
// properties and the calls that delegate; EngineScript.cpp,
// EngineDevTools.cpp, EngineWebMessaging.cpp, EnginePrint.cpp and
// EngineTaskManager.cpp hold the rest of the API.
#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>
#include <memory>

#include "engine/EngineConsoleChannel.h"
#include "engine/EnginePageClient.h"
#include "engine/EngineProfileStore.h"
#include "webview/EventList.h"
#include "webview/WebView2.h"

class EngineCaptureQueue;
class EngineDevTools;
class EngineDownloads;
class EngineEnvironment;
class EngineInputWatch;
class EngineNavigation;
class EnginePrintJobs;
class EnginePage;
class EngineRequests;
class EngineSettings;
class EngineStatusLine;
class EngineWebResources;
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
  EngineDialogAnswer PageScriptDialog(COREWEBVIEW2_SCRIPT_DIALOG_KIND kind, const QUrl& origin, const QString& message,
                                      const QString& defaultText) override;

  // The page's address as the runtime reports it.
  static QString SourceText(const QUrl& url, const QUrl& stringDocument);

 protected:
  ~EngineWebView() override;

 private:
  void ConnectPage();
  void ApplySettings();
  // Takes the settings that wait for a navigation (dialogs, DevTools, status bar).
  void ApplyNavigationSettings();

  // printing; the jobs are made on first use
  EnginePrintJobs* PrintJobs();

  // a web message the page posted
  void OnWebMessage(const QString& body);

  ComPtr<EngineEnvironment> environment_;
  std::shared_ptr<EngineProfileStore::Handle> profile_;
  int teardownId_ = 0;
  // Context of every connection to the page: deleting it cuts them all.
  QObject* context_ = nullptr;
  QPointer<QWebEngineView> view_;
  EnginePage* page_ = nullptr;
  EngineInputWatch* inputWatch_ = nullptr;
  EngineStatusLine* statusLine_ = nullptr;
  ComPtr<EngineSettings> settings_;
  // The settings as of the last navigation start: they apply from there on.
  bool devToolsEnabled_ = true;
  bool statusBarEnabled_ = true;
  // PDF prints and print dialogs under way; made on first use.
  std::unique_ptr<EnginePrintJobs> printJobs_;

  // The reports of the engine's scripts in the page.
  EngineConsoleChannel console_;
  // Each concern keeps its own state in a helper of its own. The helpers
  // stay until the web view goes (a handler they raise may close it), but
  // are detached from the page when it closes.
  std::unique_ptr<EngineWebResources> resources_;
  std::unique_ptr<EngineNavigation> navigation_;
  std::unique_ptr<EngineRequests> requests_;
  std::unique_ptr<EngineCaptureQueue> captures_;
  std::unique_ptr<EngineDevTools> devTools_;
  WebViewEventLists events_;
  // After the event lists it raises into, so it goes before them.
  std::unique_ptr<EngineDownloads> downloads_;
};
