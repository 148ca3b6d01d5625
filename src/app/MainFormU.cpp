// The main window's construction, its form resource, closing and destruction.
#include "app/MainFormComponents.h"
#include "base/Path.h"
#include "winapi/Windows.h"

TEdgeBrowserMainForm* EdgeBrowserMainForm = nullptr;
THintWindow* HintWindow = nullptr;
String DownloadScenarioUri = AppConfig::kDownloadScenarioUri;
String PostScenarioUri = AppConfig::kPostScenarioUri;

void RaiseTimerResolution() {
  for (UINT period = 1; period <= 1000; ++period) {
    if (timeBeginPeriod(period) != TIMERR_NOCANDO) break;
  }
}

TEdgeBrowserMainForm::TEdgeBrowserMainForm(TComponent* Owner) : TForm(Owner) {
  THintWindow* previousHint = HintWindow;
  try {
    BuildFormResource();
    FFullScreenAllowed = true;
    FBlockImages = false;
    HintWindow = new THintWindow(this);
    EdgeBrowser->SetUserDataFolder(
        TPath::Combine(TPath::GetDirectoryName(Application->ExeName()), AppConfig::kUserDataFolderName));
    LoadSettings();
    RaiseTimerResolution();
    DragAcceptFiles(Handle(), TRUE);
    EdgeBrowser->Navigate(FUrlStr);
  } catch (...) {
    // The hint window dies with this half-built window.
    HintWindow = previousHint;
    // Only the base classes' destructors run now: nothing may call back into
    // this class on the way, and what no owner frees goes here.
    OnDestroy = nullptr;
    FreeHttpComponents();
    throw;
  }
}

TEdgeBrowserMainForm::~TEdgeBrowserMainForm() {
  FUrlStr.clear();
  FWebResourceRequest.Reset();
  FPostDataIStream.Reset();
  FPostDataStream.reset();
  FreeHttpComponents();
  if (HintWindow && HintWindow->Owner() == this) HintWindow = nullptr;
}

void TEdgeBrowserMainForm::FreeHttpComponents() {
  delete http;
  delete NetHTTPRequest1;
  delete NetHTTPClient1;
  http = nullptr;
  NetHTTPRequest1 = nullptr;
  NetHTTPClient1 = nullptr;
}

void TEdgeBrowserMainForm::Dispatch(void* Message) {
  auto* msg = static_cast<TMessage*>(Message);
  if (msg->Msg == WM_DROPFILES) {
    TWMDropFiles drop = *static_cast<TWMDropFiles*>(Message);
    WMDropFiles(drop);
    return;
  }
  TForm::Dispatch(Message);
}

void TEdgeBrowserMainForm::FormCloseQuery(TObject*, bool&) { SaveSettings(); }

// A further window is hidden for good: its page must not go on running
// (scripts, timers, network) in an engine process of its own, nor its native
// window keep its surfaces. The window object stays for whatever still
// refers to it. The first window's close ends the program.
void TEdgeBrowserMainForm::FormClose(TObject*, TCloseAction&) {
  if (Application->MainForm() == this) return;
  EdgeBrowser->CloseWebView();
  DestroyHandle();
}

void TEdgeBrowserMainForm::FormDestroy(TObject*) { EdgeBrowser->CloseWebView(); }

void TEdgeBrowserMainForm::FormResize(TObject*) {
  edtAddress->SetWidth(tbToolbar->ClientWidth() - edtAddress->Left() - tbGo->Width());
}

void TEdgeBrowserMainForm::FormShow(TObject*) {}

namespace {
template <class T>
T* Place(TComponent* owner, TWinControl* parent, const String& name) {
  T* c = new T(owner);
  c->SetName(name);
  if (parent) c->SetParent(parent);
  return c;
}

// The two save dialogs differ in their texts only.
TSaveDialog* NewSaveDialog(TComponent* owner, const String& name, const String& fileName, const String& filter,
                           const String& title) {
  auto* dialog = new TSaveDialog(owner);
  dialog->SetName(name);
  dialog->SetFileName(fileName);
  dialog->SetFilter(filter);
  dialog->SetOptions(TOpenOptions{ofOverwritePrompt, ofHideReadOnly, ofEnableSizing});
  dialog->SetTitle(title);
  return dialog;
}

// A handler of the form as a function for an event of any signature.
template <class Method>
auto Bind(TEdgeBrowserMainForm* form, Method method) {
  return [form, method](auto&&... args) { (form->*method)(std::forward<decltype(args)>(args)...); };
}
}  // namespace

// The form resource: every component with its properties and event bindings.
// The order matters: aligned controls take their room in creation order.
void TEdgeBrowserMainForm::BuildFormResource() {
  BuildForm();
  BuildPanels();
  BuildToolBar();
  BuildLogPane();
  BuildWebView();
  BuildMainMenu();
  BuildDialogs();
  BuildHttpComponents();
  BindFormEvents();
  BindWebViewEvents();
}

void TEdgeBrowserMainForm::BuildForm() {
  SetName(u"EdgeBrowserMainForm");
  SetCaption(u"Main Form");
  SetClientWidth(781);
  SetClientHeight(690);
  SetColor(clBtnFace);
  Font()->SetName(u"Tahoma");
  Font()->SetHeight(-13);
  SetPosition(poDefault);
  Icon()->LoadFromResourceName(u"MAINICON");
}

// The output-folder bar on top, the status bar at the bottom and the panel
// between them that holds the tool bar, the web view and the log pane.
void TEdgeBrowserMainForm::BuildPanels() {
  Panel2 = Place<TPanel>(this, this, u"Panel2");
  Panel2->SetAlign(alTop);
  Panel2->SetHeight(29);
  Panel2->SetBevelOuter(bvLowered);
  Panel2->SetCaption(u"");
  Panel2->SetTabOrder(0);
  StaticText1 = Place<TStaticText>(this, Panel2, u"StaticText1");
  StaticText1->SetBounds(16, 8, 77, 20);
  StaticText1->SetCaption(u"保存フォルダ");
  StaticText1->SetTabOrder(0);
  EdOutpFolder = Place<TEdit>(this, Panel2, u"EdOutpFolder");
  EdOutpFolder->SetBounds(90, 4, 463, 24);
  EdOutpFolder->SetTabOrder(1);

  StatusBar1 = Place<TStatusBar>(this, this, u"StatusBar1");
  StatusBar1->SetAlign(alBottom);
  StatusBar1->SetHeight(19);

  Panel1 = Place<TPanel>(this, this, u"Panel1");
  Panel1->SetAlign(alClient);
  Panel1->SetBevelOuter(bvLowered);
  Panel1->SetCaption(u"");
  Panel1->SetTabOrder(1);
}

void TEdgeBrowserMainForm::BuildToolBar() {
  tbToolbar = Place<TToolBar>(this, Panel1, u"tbToolbar");
  tbToolbar->SetAlign(alTop);
  tbToolbar->SetHeight(29);
  tbToolbar->SetButtonWidth(55);
  tbToolbar->SetButtonHeight(24);
  tbToolbar->SetShowCaptions(true);
  tbToolbar->SetWrapable(false);
  tbToolbar->SetCaption(u"tbToolbar");
  tbToolbar->SetTabOrder(0);
  auto button = [&](const String& name, const String& caption, int left) {
    TToolButton* b = Place<TToolButton>(this, tbToolbar, name);
    b->SetCaption(caption);
    b->SetLeft(left);
    b->SetEnabled(false);
    return b;
  };
  tbBack = button(u"tbBack", u"Back", 0);
  tbForward = button(u"tbForward", u"Forward", 55);
  tbReload = button(u"tbReload", u"Reload", 110);
  tbCancel = button(u"tbCancel", u"Cancel", 165);
  edtAddress = Place<TEdit>(this, tbToolbar, u"edtAddress");
  edtAddress->SetBounds(220, 0, 121, 24);
  edtAddress->SetEnabled(false);
  tbGo = button(u"tbGo", u"Go", 341);
}

// The log pane and its splitter, below the web view.
void TEdgeBrowserMainForm::BuildLogPane() {
  Memo1 = Place<TMemo>(this, Panel1, u"Memo1");
  Memo1->SetAlign(alBottom);
  Memo1->SetHeight(168);
  Memo1->SetTabOrder(2);
  Splitter1 = Place<TSplitter>(this, Panel1, u"Splitter1");
  Splitter1->SetAlign(alBottom);
  Splitter1->SetHeight(3);
}

void TEdgeBrowserMainForm::BuildWebView() {
  EdgeBrowser = Place<TEdgeBrowser>(this, Panel1, u"EdgeBrowser");
  EdgeBrowser->SetAlign(alClient);
  EdgeBrowser->SetTabStop(true);
  EdgeBrowser->SetTabOrder(1);
  EdgeBrowser->SetTargetCompatibleBrowserVersion(AppConfig::kTargetCompatibleBrowserVersion);
  EdgeBrowser->SetAllowSingleSignOnUsingOSPrimaryAccount(false);
}

TMenuItem* TEdgeBrowserMainForm::AddMenuItem(TMenuItem* Parent, const String& Name, const String& Caption,
                                             TMenuHandler OnClick, TShortCut ShortCut) {
  auto* item = new TMenuItem(this);
  item->SetName(Name);
  item->SetCaption(Caption);
  if (ShortCut != scNone) item->SetShortCut(ShortCut);
  if (OnClick) item->OnClick = Bind(this, OnClick);
  Parent->Add(item);
  return item;
}

// The menu bar's top-level items in their order, then each menu's items.
void TEdgeBrowserMainForm::BuildMainMenu() {
  MainMenu = new TMainMenu(this);
  MainMenu->SetName(u"MainMenu");
  TMenuItem* bar = MainMenu->Items();
  mniFile = AddMenuItem(bar, u"mniFile", u"&File", nullptr);
  ool1 = AddMenuItem(bar, u"ool1", u"Tool", nullptr);
  mniScript = AddMenuItem(bar, u"mniScript", u"&Script", nullptr);
  mniWindow = AddMenuItem(bar, u"mniWindow", u"&Window", nullptr);
  mniProcess = AddMenuItem(bar, u"mniProcess", u"&Process", nullptr);
  mniSettings = AddMenuItem(bar, u"mniSettings", u"S&ettings", nullptr);
  mniView = AddMenuItem(bar, u"mniView", u"&View", nullptr);
  mniScenario = AddMenuItem(bar, u"mniScenario", u"S&cenario", nullptr);

  BuildFileMenu();
  BuildToolMenu();
  BuildScriptMenu();
  BuildWindowMenu();
  BuildProcessMenu();
  BuildSettingsMenu();
  BuildViewMenu();
  BuildScenarioMenu();
  SetMenu(MainMenu);
}

void TEdgeBrowserMainForm::BuildDialogs() {
  dlgSaveScreenshot =
      NewSaveDialog(this, u"dlgSaveScreenshot", u"WebView2_Screenshot.png", u"PNG File|*.png", u"Screenshot file");
  dlgPrintToPDF = NewSaveDialog(this, u"dlgPrintToPDF", u"print.pdf", u"PDF File|*.pdf", u"Print to PDF file");
  dlgLocateWebView2Executable = new TOpenDialog(this);
  dlgLocateWebView2Executable->SetName(u"dlgLocateWebView2Executable");
  dlgLocateWebView2Executable->SetDefaultExt(u"*.exe");
  dlgLocateWebView2Executable->SetFileName(u"msedgewebview2.exe");
  dlgLocateWebView2Executable->SetOptions(
      {ofHideReadOnly, ofPathMustExist, ofFileMustExist, ofShareAware, ofEnableSizing});
  dlgLocateWebView2Executable->SetTitle(u"Locate msedgewebview2.exe in a Fixed Distribution Folder");
}

// Not components of the form: the destructor frees them.
void TEdgeBrowserMainForm::BuildHttpComponents() {
  NetHTTPClient1 = new TNetHTTPClient();
  NetHTTPRequest1 = new TNetHTTPRequest();
  NetHTTPRequest1->SetClient(NetHTTPClient1);
  NetHTTPRequest1->SetAsynchronous(false);
  http = new TNetHTTPRequest();
  http->SetClient(NetHTTPClient1);
}

// The form's own events and those of the address field and the tool buttons;
// menu items are bound by their menu's builder.
void TEdgeBrowserMainForm::BindFormEvents() {
  using Self = TEdgeBrowserMainForm;
  OnCloseQuery = Bind(this, &Self::FormCloseQuery);
  OnClose = Bind(this, &Self::FormClose);
  OnDestroy = Bind(this, &Self::FormDestroy);
  OnResize = Bind(this, &Self::FormResize);
  OnShow = Bind(this, &Self::FormShow);
  edtAddress->OnKeyPress = Bind(this, &Self::edtAddressKeyPress);
  tbBack->OnClick = Bind(this, &Self::tbBackClick);
  tbForward->OnClick = Bind(this, &Self::tbForwardClick);
  tbReload->OnClick = Bind(this, &Self::tbReloadClick);
  tbCancel->OnClick = Bind(this, &Self::tbCancelClick);
  tbGo->OnClick = Bind(this, &Self::tbGoClick);
}

void TEdgeBrowserMainForm::BindWebViewEvents() {
  using Self = TEdgeBrowserMainForm;
  TEdgeBrowser* eb = EdgeBrowser;
  eb->OnCreateWebViewCompleted = Bind(this, &Self::EdgeBrowserCreateWebViewCompleted);
  eb->OnNavigationStarting = Bind(this, &Self::EdgeBrowserNavigationStarting);
  eb->OnNavigationCompleted = Bind(this, &Self::EdgeBrowserNavigationCompleted);
  eb->OnFrameNavigationStarting = Bind(this, &Self::EdgeBrowserFrameNavigationStarting);
  eb->OnFrameNavigationCompleted = Bind(this, &Self::EdgeBrowserFrameNavigationCompleted);
  eb->OnSourceChanged = Bind(this, &Self::EdgeBrowserSourceChanged);
  eb->OnHistoryChanged = Bind(this, &Self::EdgeBrowserHistoryChanged);
  eb->OnCapturePreviewCompleted = Bind(this, &Self::EdgeBrowserCapturePreviewCompleted);
  eb->OnContainsFullScreenElementChanged = Bind(this, &Self::EdgeBrowserContainsFullScreenElementChanged);
  eb->OnContentLoading = Bind(this, &Self::EdgeBrowserContentLoading);
  eb->OnDevToolsProtocolEventReceived = Bind(this, &Self::EdgeBrowserDevToolsProtocolEventReceived);
  eb->OnDocumentTitleChanged = Bind(this, &Self::EdgeBrowserDocumentTitleChanged);
  eb->OnWebMessageReceived = Bind(this, &Self::EdgeBrowserWebMessageReceived);
  eb->OnWindowCloseRequested = Bind(this, &Self::EdgeBrowserWindowCloseRequested);
  eb->OnZoomFactorChanged = Bind(this, &Self::EdgeBrowserZoomFactorChanged);
  eb->OnNewWindowRequested = Bind(this, &Self::EdgeBrowserNewWindowRequested);
  eb->OnPermissionRequested = Bind(this, &Self::EdgeBrowserPermissionRequested);
  eb->OnProcessFailed = Bind(this, &Self::EdgeBrowserProcessFailed);
  eb->OnScriptDialogOpening = Bind(this, &Self::EdgeBrowserScriptDialogOpening);
  eb->OnWebResourceRequested = Bind(this, &Self::EdgeBrowserWebResourceRequested);
  // OnDownloadStarting stays unbound: downloads keep the runtime's own course
  // until the custom download scenario binds it.
  eb->OnExecuteScript = Bind(this, &Self::EdgeBrowserExecuteScript);
}
