// The main window's construction, its form resource, closing and destruction.
#include "MainFormU.h"

#include "base/Path.h"
#include "winapi/Windows.h"

TEdgeBrowserMainForm* EdgeBrowserMainForm = nullptr;
THintWindow* HintWindow = nullptr;
String DownloadScenarioUri = AppConfig::kDownloadScenarioUri;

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
    EdgeBrowser->SetUserDataFolder(TPath::Combine(TPath::GetDirectoryName(Application->ExeName()), u"CustomCache"));
    LoadSettings();
    RaiseTimerResolution();
    DragAcceptFiles(Handle(), TRUE);
    EdgeBrowser->Navigate(FUrlStr);
  } catch (...) {
    // The hint window dies with this half-built window.
    HintWindow = previousHint;
    throw;
  }
}

TEdgeBrowserMainForm::~TEdgeBrowserMainForm() {
  FUrlStr.clear();
  FWebResourceRequest.Reset();
  FPostDataIStream.Reset();
  FPostDataStream.reset();
  delete http;
  delete NetHTTPRequest1;
  delete NetHTTPClient1;
  if (HintWindow && HintWindow->Owner() == this) HintWindow = nullptr;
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

void TEdgeBrowserMainForm::FormClose(TObject*, TCloseAction&) {}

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

TMenuItem* MakeItem(TComponent* owner, TMenuItem* parent, const String& name, const String& caption) {
  auto* item = new TMenuItem(owner);
  item->SetName(name);
  item->SetCaption(caption);
  parent->Add(item);
  return item;
}
}  // namespace

// The form resource: every component with its properties and event bindings.
void TEdgeBrowserMainForm::BuildFormResource() {
  SetName(u"EdgeBrowserMainForm");
  SetCaption(u"Main Form");
  SetClientWidth(781);
  SetClientHeight(690);
  SetColor(clBtnFace);
  Font()->SetName(u"Tahoma");
  Font()->SetHeight(-13);
  SetPosition(poDefault);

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

  Memo1 = Place<TMemo>(this, Panel1, u"Memo1");
  Memo1->SetAlign(alBottom);
  Memo1->SetHeight(168);
  Memo1->SetTabOrder(2);
  Splitter1 = Place<TSplitter>(this, Panel1, u"Splitter1");
  Splitter1->SetAlign(alBottom);
  Splitter1->SetHeight(3);
  EdgeBrowser = Place<TEdgeBrowser>(this, Panel1, u"EdgeBrowser");
  EdgeBrowser->SetAlign(alClient);
  EdgeBrowser->SetTabStop(true);
  EdgeBrowser->SetTabOrder(1);
  EdgeBrowser->SetTargetCompatibleBrowserVersion(AppConfig::kTargetCompatibleBrowserVersion);
  EdgeBrowser->SetAllowSingleSignOnUsingOSPrimaryAccount(false);

  MainMenu = new TMainMenu(this);
  MainMenu->SetName(u"MainMenu");
  auto top = [&](const String& name, const String& caption) {
    auto* item = new TMenuItem(this);
    item->SetName(name);
    item->SetCaption(caption);
    MainMenu->Items()->Add(item);
    return item;
  };
  mniFile = top(u"mniFile", u"&File");
  ool1 = top(u"ool1", u"Tool");
  mniScript = top(u"mniScript", u"&Script");
  mniWindow = top(u"mniWindow", u"&Window");
  mniProcess = top(u"mniProcess", u"&Process");
  mniSettings = top(u"mniSettings", u"S&ettings");
  mniView = top(u"mniView", u"&View");
  mniScenario = top(u"mniScenario", u"S&cenario");

  MnDispSource = MakeItem(this, ool1, u"MnDispSource", u"ソースを表示");
  MnSaveImage1 = MakeItem(this, ool1, u"MnSaveImage1", u"表示画像を保存する");
  MnSaveImage1->SetShortCut(16472);
  MnGetImages = MakeItem(this, ool1, u"MnGetImages", u"複数画像の取得");
  MnGetImages->SetShortCut(16457);
  SetMenu(MainMenu);

  dlgSaveScreenshot = new TSaveDialog(this);
  dlgSaveScreenshot->SetName(u"dlgSaveScreenshot");
  dlgPrintToPDF = new TSaveDialog(this);
  dlgPrintToPDF->SetName(u"dlgPrintToPDF");
  dlgLocateWebView2Executable = new TOpenDialog(this);
  dlgLocateWebView2Executable->SetName(u"dlgLocateWebView2Executable");

  NetHTTPClient1 = new TNetHTTPClient();
  NetHTTPRequest1 = new TNetHTTPRequest();
  NetHTTPRequest1->SetClient(NetHTTPClient1);
  NetHTTPRequest1->SetAsynchronous(false);
  http = new TNetHTTPRequest();
  http->SetClient(NetHTTPClient1);

  // Event bindings.
  using Self = TEdgeBrowserMainForm;
  auto bind = [this](auto method) {
    return [this, method](auto&&... args) { (this->*method)(std::forward<decltype(args)>(args)...); };
  };
  OnCloseQuery = bind(&Self::FormCloseQuery);
  OnClose = bind(&Self::FormClose);
  OnDestroy = bind(&Self::FormDestroy);
  OnResize = bind(&Self::FormResize);
  OnShow = bind(&Self::FormShow);
  edtAddress->OnKeyPress = bind(&Self::edtAddressKeyPress);
  tbBack->OnClick = bind(&Self::tbBackClick);
  tbForward->OnClick = bind(&Self::tbForwardClick);
  tbReload->OnClick = bind(&Self::tbReloadClick);
  tbCancel->OnClick = bind(&Self::tbCancelClick);
  tbGo->OnClick = bind(&Self::tbGoClick);
  MnDispSource->OnClick = bind(&Self::MnDispSourceClick);
  MnSaveImage1->OnClick = bind(&Self::MnSaveImage1Click);
  MnGetImages->OnClick = bind(&Self::MnGetImagesClick);

  TEdgeBrowser* eb = EdgeBrowser;
  eb->OnCreateWebViewCompleted = bind(&Self::EdgeBrowserCreateWebViewCompleted);
  eb->OnNavigationStarting = bind(&Self::EdgeBrowserNavigationStarting);
  eb->OnNavigationCompleted = bind(&Self::EdgeBrowserNavigationCompleted);
  eb->OnFrameNavigationStarting = bind(&Self::EdgeBrowserFrameNavigationStarting);
  eb->OnFrameNavigationCompleted = bind(&Self::EdgeBrowserFrameNavigationCompleted);
  eb->OnSourceChanged = bind(&Self::EdgeBrowserSourceChanged);
  eb->OnHistoryChanged = bind(&Self::EdgeBrowserHistoryChanged);
  eb->OnCapturePreviewCompleted = bind(&Self::EdgeBrowserCapturePreviewCompleted);
  eb->OnContainsFullScreenElementChanged = bind(&Self::EdgeBrowserContainsFullScreenElementChanged);
  eb->OnContentLoading = bind(&Self::EdgeBrowserContentLoading);
  eb->OnDevToolsProtocolEventReceived = bind(&Self::EdgeBrowserDevToolsProtocolEventReceived);
  eb->OnDocumentTitleChanged = bind(&Self::EdgeBrowserDocumentTitleChanged);
  eb->OnWebMessageReceived = bind(&Self::EdgeBrowserWebMessageReceived);
  eb->OnWindowCloseRequested = bind(&Self::EdgeBrowserWindowCloseRequested);
  eb->OnZoomFactorChanged = bind(&Self::EdgeBrowserZoomFactorChanged);
  eb->OnNewWindowRequested = bind(&Self::EdgeBrowserNewWindowRequested);
  eb->OnPermissionRequested = bind(&Self::EdgeBrowserPermissionRequested);
  eb->OnProcessFailed = bind(&Self::EdgeBrowserProcessFailed);
  eb->OnScriptDialogOpening = bind(&Self::EdgeBrowserScriptDialogOpening);
  eb->OnWebResourceRequested = bind(&Self::EdgeBrowserWebResourceRequested);
  eb->OnExecuteScript = bind(&Self::EdgeBrowserExecuteScript);
}
