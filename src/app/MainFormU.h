#pragma once
// The main window: a small web browser with an output-folder field above the
// web view and a log pane below it.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "app/AppConfig.h"
#include "base/String.h"
#include "ui/Form.h"
#include "ui/ShortCut.h"
#include "webview/CustomEdgeBrowser.h"
#include "webview/Stream.h"
#include "winapi/Windows.h"

class IHTTPResponse;
class TEdgeBrowser;
class TEdit;
class THintWindow;
class TMainMenu;
class TMemo;
class TMemoryStream;
class TMenuItem;
class TNetHTTPClient;
class TNetHTTPRequest;
class TOpenDialog;
class TPanel;
class TSaveDialog;
class TSplitter;
class TStaticText;
class TStatusBar;
class TToolBar;
class TToolButton;

// What the next script result is for (FScriptPurpose).
constexpr int32_t kPurposeNone = 0;
constexpr int32_t kPurposeShowSource = 1;
constexpr int32_t kPurposeSaveShownImages = 2;
constexpr int32_t kPurposeFetchAllImages = 3;

class TEdgeBrowserMainForm : public TForm {
 public:
  explicit TEdgeBrowserMainForm(TComponent* Owner);
  ~TEdgeBrowserMainForm() override;

  void Dispatch(void* Message) override;

  // Components of the form resource.
  TPanel* Panel2 = nullptr;
  TStaticText* StaticText1 = nullptr;
  TEdit* EdOutpFolder = nullptr;
  TPanel* Panel1 = nullptr;
  TToolBar* tbToolbar = nullptr;
  TToolButton* tbBack = nullptr;
  TToolButton* tbForward = nullptr;
  TToolButton* tbReload = nullptr;
  TToolButton* tbCancel = nullptr;
  TEdit* edtAddress = nullptr;
  TToolButton* tbGo = nullptr;
  TEdgeBrowser* EdgeBrowser = nullptr;
  TSplitter* Splitter1 = nullptr;
  TMemo* Memo1 = nullptr;
  TStatusBar* StatusBar1 = nullptr;
  TMainMenu* MainMenu = nullptr;
  TMenuItem* mniFile = nullptr;
  TMenuItem* mniFileSaveScreenShot = nullptr;
  TMenuItem* mniFileGetDocumentTitle = nullptr;
  TMenuItem* mniFileGetBrowserVersion = nullptr;
  TMenuItem* mniFilePrintBrowserUI = nullptr;
  TMenuItem* mniFilePrintSystemUI = nullptr;
  TMenuItem* mniFilePrintToPDF = nullptr;
  TMenuItem* mniFileProxyServer = nullptr;
  TMenuItem* ool1 = nullptr;
  TMenuItem* MnDispSource = nullptr;
  TMenuItem* MnSaveImage1 = nullptr;
  TMenuItem* MnGetImages = nullptr;
  TMenuItem* mniScript = nullptr;
  TMenuItem* mniScriptInjectScript = nullptr;
  TMenuItem* mniScriptSubscribeToCDPEvent = nullptr;
  TMenuItem* mniScriptOpenDevToolsWindow = nullptr;
  TMenuItem* mniScriptOpenTaskManagerWindow = nullptr;
  TMenuItem* mniWindow = nullptr;
  TMenuItem* mniProcess = nullptr;
  TMenuItem* mniSettings = nullptr;
  TMenuItem* mniView = nullptr;
  TMenuItem* mniScenario = nullptr;
  TMenuItem* mniWindowCloseWebView = nullptr;
  TMenuItem* mniWindowCreateWebView = nullptr;
  TMenuItem* mniWindowCreateWebViewFixedVersion = nullptr;
  TMenuItem* mniWindowCloseWindow = nullptr;
  TMenuItem* mniWindowCreateNewWindow = nullptr;
  TMenuItem* mniProcessBrowserInfo = nullptr;
  TMenuItem* mniProcessCrashBrowser = nullptr;
  TMenuItem* mniSettingsToggleFullscreen = nullptr;
  TMenuItem* mniSettingsToggleStatusBar = nullptr;
  TMenuItem* mniSettingsToggleDevTools = nullptr;
  TMenuItem* mniSettingsToggleBlockImages = nullptr;
  TMenuItem* mniSettingsJavaScriptDialogs = nullptr;
  TMenuItem* mniSettingsJavaScriptDialogsDefault = nullptr;
  TMenuItem* mniSettingsJavaScriptDialogsCustom = nullptr;
  TMenuItem* mniViewGetBounds = nullptr;
  TMenuItem* mniViewWebViewArea = nullptr;
  TMenuItem* mniViewWebViewArea25Percent = nullptr;
  TMenuItem* mniViewWebViewArea50Percent = nullptr;
  TMenuItem* mniViewWebViewArea75Percent = nullptr;
  TMenuItem* mniViewWebViewArea100Percent = nullptr;
  TMenuItem* mniViewWebViewZoom = nullptr;
  TMenuItem* mniViewWebViewZoom50Percent = nullptr;
  TMenuItem* mniViewWebViewZoom100Percent = nullptr;
  TMenuItem* mniViewWebViewZoom200Percent = nullptr;
  TMenuItem* mniViewSetFocus = nullptr;
  TMenuItem* mniViewTabIn = nullptr;
  TMenuItem* mniViewReverseTabIn = nullptr;
  TMenuItem* mniScenarioCustomDownload = nullptr;
  TMenuItem* mniScenarioCustomDownloadDeferred = nullptr;
  TMenuItem* mniScenarioDOMContentLoaded = nullptr;
  TMenuItem* mniScenarioNavigateWithWebResourceRequest = nullptr;
  TSaveDialog* dlgSaveScreenshot = nullptr;
  TSaveDialog* dlgPrintToPDF = nullptr;
  TOpenDialog* dlgLocateWebView2Executable = nullptr;
  TNetHTTPClient* NetHTTPClient1 = nullptr;
  TNetHTTPRequest* NetHTTPRequest1 = nullptr;
  TNetHTTPRequest* http = nullptr;

  // Form events.
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormDestroy(TObject* Sender);
  void FormResize(TObject* Sender);
  void FormShow(TObject* Sender);

  // Address bar and navigation.
  void edtAddressKeyPress(TObject* Sender, char16_t& Key);
  void tbBackClick(TObject* Sender);
  void tbForwardClick(TObject* Sender);
  void tbReloadClick(TObject* Sender);
  void tbCancelClick(TObject* Sender);
  void tbGoClick(TObject* Sender);
  void EdgeBrowserCreateWebViewCompleted(TCustomEdgeBrowser* Sender, HRESULT AResult);
  void EdgeBrowserNavigationStarting(TCustomEdgeBrowser* Sender, TNavigationStartingEventArgs* Args);
  void EdgeBrowserFrameNavigationStarting(TCustomEdgeBrowser* Sender, TNavigationStartingEventArgs* Args);
  void EdgeBrowserNavigationCompleted(TCustomEdgeBrowser* Sender, bool IsSuccess,
                                      COREWEBVIEW2_WEB_ERROR_STATUS WebErrorStatus);
  void EdgeBrowserFrameNavigationCompleted(TCustomEdgeBrowser* Sender, bool IsSuccess,
                                           COREWEBVIEW2_WEB_ERROR_STATUS WebErrorStatus);
  void EdgeBrowserHistoryChanged(TCustomEdgeBrowser* Sender);
  void EdgeBrowserSourceChanged(TCustomEdgeBrowser* Sender, bool IsNewDocument);

  // Page state events.
  void EdgeBrowserCapturePreviewCompleted(TCustomEdgeBrowser* Sender, HRESULT AResult);
  void EdgeBrowserContainsFullScreenElementChanged(TCustomEdgeBrowser* Sender, bool ContainsFullScreenElement);
  void EdgeBrowserContentLoading(TCustomEdgeBrowser* Sender, bool IsErrorPage, UINT64 NavigationID);
  void EdgeBrowserDevToolsProtocolEventReceived(TCustomEdgeBrowser* Sender, const String& CDPEventName,
                                                const String& AParameterObjectAsJson);
  void EdgeBrowserDocumentTitleChanged(TCustomEdgeBrowser* Sender, const String& ADocumentTitle);
  void EdgeBrowserWebMessageReceived(TCustomEdgeBrowser* Sender, TWebMessageReceivedEventArgs* Args);
  void EdgeBrowserWindowCloseRequested(TCustomEdgeBrowser* Sender);
  void EdgeBrowserZoomFactorChanged(TCustomEdgeBrowser* Sender, double AZoomFactor);

  // The web view's requests.
  void EdgeBrowserNewWindowRequested(TCustomEdgeBrowser* Sender, TNewWindowRequestedEventArgs* Args);
  void EdgeBrowserPermissionRequested(TCustomEdgeBrowser* Sender, TPermissionRequestedEventArgs* Args);
  void EdgeBrowserProcessFailed(TCustomEdgeBrowser* Sender, COREWEBVIEW2_PROCESS_FAILED_KIND ProcessFailedKind);
  void EdgeBrowserScriptDialogOpening(TCustomEdgeBrowser* Sender, TScriptDialogOpeningEventArgs* Args);
  void EdgeBrowserWebResourceRequested(TCustomEdgeBrowser* Sender, TWebResourceRequestedEventArgs* Args);

  // File menu.
  void mniFileSaveScreenShotClick(TObject* Sender);
  void mniFileGetDocumentTitleClick(TObject* Sender);
  void mniFileGetBrowserVersionClick(TObject* Sender);
  void mniFilePrintBrowserUIClick(TObject* Sender);
  void mniFilePrintSystemUIClick(TObject* Sender);
  void mniFilePrintToPDFClick(TObject* Sender);
  void mniFileProxyServerClick(TObject* Sender);

  // Script menu.
  void mniScriptInjectScriptClick(TObject* Sender);
  void mniScriptSubscribeToCDPEventClick(TObject* Sender);
  void mniScriptOpenDevToolsWindowClick(TObject* Sender);
  void mniScriptOpenTaskManagerWindowClick(TObject* Sender);

  // Scenario menu.
  void mniScenarioCustomDownloadDeferredClick(TObject* Sender);
  void EdgeBrowserDownloadStarting(TCustomEdgeBrowser* Sender, TDownloadStartingEventArgs* Args);
  void mniScenarioDOMContentLoadedClick(TObject* Sender);
  void mniScenarioNavigateWithWebResourceRequestClick(TObject* Sender);

  // Tool menu and harvesting.
  void MnDispSourceClick(TObject* Sender);
  void MnSaveImage1Click(TObject* Sender);
  void MnGetImagesClick(TObject* Sender);
  void EdgeBrowserExecuteScript(TCustomEdgeBrowser* Sender, HRESULT AResult, const String& AResultObjectAsJson);

  // Window menu.
  void mniWindowCloseWebViewClick(TObject* Sender);
  void mniWindowCreateWebViewClick(TObject* Sender);
  void mniWindowCreateWebViewFixedVersionClick(TObject* Sender);
  void mniWindowCloseWindowClick(TObject* Sender);
  void mniWindowCreateNewWindowClick(TObject* Sender);

  // Process menu.
  void mniProcessBrowserInfoClick(TObject* Sender);
  void mniProcessCrashBrowserClick(TObject* Sender);

  // Settings menu.
  void mniSettingsToggleFullscreenClick(TObject* Sender);
  void mniSettingsToggleStatusBarClick(TObject* Sender);
  void mniSettingsToggleDevToolsClick(TObject* Sender);
  void mniSettingsToggleBlockImagesClick(TObject* Sender);
  void mniSettingsJavaScriptDialogsDefaultClick(TObject* Sender);
  void mniSettingsJavaScriptDialogsCustomClick(TObject* Sender);

  // View menu.
  void mniViewGetBoundsClick(TObject* Sender);
  void mniViewWebViewArea25PercentClick(TObject* Sender);
  void mniViewWebViewArea50PercentClick(TObject* Sender);
  void mniViewWebViewArea75PercentClick(TObject* Sender);
  void mniViewWebViewArea100PercentClick(TObject* Sender);
  void mniViewWebViewZoom50PercentClick(TObject* Sender);
  void mniViewWebViewZoom100PercentClick(TObject* Sender);
  void mniViewWebViewZoom200PercentClick(TObject* Sender);
  void mniViewSetFocusClick(TObject* Sender);
  void mniViewTabInClick(TObject* Sender);
  void mniViewReverseTabInClick(TObject* Sender);

  // Helpers.
  void LoadSettings();
  void SaveSettings();
  void ShowHintAt(const String& Text, POINT Point);
  void WMDropFiles(TWMDropFiles& Message);
  bool PointInOutputFolderEdit(TControl* Control, POINT Point);
  String StripQuotes(const String& S);
  int32_t LargerSide(const String& Token);
  bool KeepImageUrl(const String& Url);
  void ParseImageUrl(const String& Url, String& FileName, String& Format);
  void DownloadImage(const String& Url);
  void SubscribeDownloadHandlers(ICoreWebView2DownloadOperation* Download);
  void UnsubscribeDownloadHandlers(ICoreWebView2DownloadOperation* Download);

  // Own members.
  EventRegistrationToken FContentLoadingToken{};
  EventRegistrationToken FBytesReceivedChangedToken{};
  EventRegistrationToken FStateChangedToken{};
  EventRegistrationToken FDOMContentLoadedToken{};
  bool FFullScreenAllowed = false;
  bool FBlockImages = false;
  std::unique_ptr<TMemoryStream> FPostDataStream;
  ComPtr<IStream> FPostDataIStream;
  ComPtr<ICoreWebView2WebResourceRequest> FWebResourceRequest;
  String FUrlStr;
  int32_t FChkSize = 0;
  int32_t FScriptPurpose = 0;

 private:
  // The form resource, by area; each menu has its own builder.
  using TMenuHandler = void (TEdgeBrowserMainForm::*)(TObject*);
  void BuildFormResource();
  void BuildForm();
  void BuildPanels();
  void BuildToolBar();
  void BuildWebView();
  void BuildLogPane();
  void BuildMainMenu();
  void BuildFileMenu();
  void BuildToolMenu();
  void BuildScriptMenu();
  void BuildWindowMenu();
  void BuildProcessMenu();
  void BuildSettingsMenu();
  void BuildViewMenu();
  void BuildScenarioMenu();
  void BuildDialogs();
  void BuildHttpComponents();
  void BindFormEvents();
  void BindWebViewEvents();
  // A menu item below Parent, bound to OnClick unless that is null (a submenu).
  TMenuItem* AddMenuItem(TMenuItem* Parent, const String& Name, const String& Caption, TMenuHandler OnClick,
                         TShortCut ShortCut = scNone);
  // The HTTP components have no owner: the window frees them.
  void FreeHttpComponents();

  // Harvesting: one script result by purpose; the source display; the
  // image loop; the folder and file path of one image.
  void HandleScriptResult(const String& Json);
  void ShowPageSource(const String& Json);
  void WalkImageList(int32_t Purpose, const String& Json);
  String ImageSavePath(const String& FileName, const String& Format);
  // Raises when the final response is not a success (2xx).
  void CheckFetched(const IHTTPResponse& Response);
  // A result that arrives while one is handled (a modal failure box lets
  // the loop run) waits here and is handled after it, in order.
  bool FHandlingScriptResult = false;
  std::deque<String> FPendingScriptResults;

  // The blocked page: a document given as a string, whose own navigation
  // must not put its internal address in the address field. The field shows
  // the refused address instead, also when history brings the page back.
  void StringPageNavigationStarting(const String& Uri);
  String FBlockedAddress;                         // refused; its page is on the way
  String FStringPageAddress;                      // what the string page on show stands for
  std::map<String, String> FStringPageAddresses;  // string page's address -> refused address

  // A navigation that ends without a page of its own (it became a download,
  // or was stopped) gives the field back the address of the page on show,
  // so the settings keep the page, not the file.
  void ShowPageAddress(const String& Address);
  String FPageAddress;         // what the field showed for the page on show
  bool FAwaitingPage = false;  // a navigation went on and no page of its own came yet
};

// The first main window, filled in by the application object.
extern TEdgeBrowserMainForm* EdgeBrowserMainForm;
// The newest main window's hint window; every window shows its hints there.
extern THintWindow* HintWindow;
// The custom-download scenario's page.
extern String DownloadScenarioUri;
// The POST scenario's form target.
extern String PostScenarioUri;

void RaiseTimerResolution();
String GetIniFileName();
bool IsBlockedDomain(const String& Url);
// The first "digits x digits" run of a narrow text, or "".
std::string FindSizeToken(const std::string& Text);
// The inverse of a page's encodeURI: "%" and two hex digits give a byte,
// every other character its own UTF-8 bytes; the bytes read as UTF-8.
String DecodeEncodedURI(const String& Text);
