// The main window's construction, layout and life.
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QWidget>
#include <filesystem>

#include "app/app.h"
#include "support/AppFixture.h"
#include "support/OwnApplication.h"
#include "ui/Thread.h"

namespace {
class MainFormTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    WriteIni("[Parm1]\r\nUrlStr=http://127.0.0.1:9/\r\n");
  }
};

// The entry: the main window carries the program's task-bar button, the
// first form made is the main window, and closing it ends the loop with 0.
TEST_F(MainFormTest, EntryPutsTheMainWindowOnTheTaskBarAndRunsUntilItCloses) {
  // Gives WinMain an application object of its own, own.app, and a dialog record, own.dialogs,
  // under a program path in the test directory.
  OwnApplication own(Dir() + u"/tarnwick");
  bool onTaskBar = false;
  TCustomForm* mainForm = nullptr;
  // Queued before WinMain, so it runs once the loop is going. It records the task-bar flag and the
  // main form, lets the runtime finish creating the web view, then closes the form, and that close
  // must end the loop.
  TThread::ForceQueue(nullptr, [&] {
    onTaskBar = own.app.MainFormOnTaskBar();
    mainForm = own.app.MainForm();
    runtime.Pump();
    if (mainForm) mainForm->Close();
  });
  // WinMain returns only after the queued close, and 0 is the exit code expected.
  EXPECT_EQ(WinMain(), 0);
  EXPECT_TRUE(onTaskBar);
  ASSERT_NE(mainForm, nullptr);
  EXPECT_EQ(mainForm, EdgeBrowserMainForm);
  EXPECT_TRUE(own.app.Terminated());
  // No dialog record means no error box appeared during start-up.
  EXPECT_TRUE(own.dialogs->Records().empty());
  // Resets the global so that later tests start without this run's main form.
  EdgeBrowserMainForm = nullptr;
}

// The form leaves the two print-completion events of the control unbound.
TEST_F(MainFormTest, PrintCompletionEventsStayUnbound) {
  TEdgeBrowserMainForm* form = NewWindow();
  // The event properties are tested as booleans: false means no handler is bound.
  EXPECT_FALSE(form->EdgeBrowser->OnPrintToPDFCompleted);
  EXPECT_FALSE(form->EdgeBrowser->OnPrintCompleted);
  EXPECT_TRUE(form->EdgeBrowser->OnCapturePreviewCompleted) << "a bound event of the same kind, for contrast";
}

TEST_F(MainFormTest, ConstructorPreparesTheWebViewAndTheWindow) {
  // The periods granted so far, so that the check below shows the constructor adds exactly one
  // request.
  std::vector<UINT> timerPeriods = TimerPeriodsGranted();
  // Not pumped, so the control is still Creating and the environment request can be inspected
  // before the web view exists.
  TEdgeBrowserMainForm* form = NewWindow(false);
  EXPECT_TRUE(form->FFullScreenAllowed);
  EXPECT_FALSE(form->FBlockImages);
  EXPECT_EQ(form->FScriptPurpose, 0);
  EXPECT_EQ(form->EdgeBrowser->UserDataFolder(), Dir() + u"/CustomCache");
  timerPeriods.push_back(1);
  // The constructor asks for period 1, and with the default minimum it is granted.
  EXPECT_EQ(TimerPeriodsGranted(), timerPeriods) << "the finest period";
  EXPECT_TRUE(AcceptsDroppedFiles(form->Handle()));
  EXPECT_EQ(form->EdgeBrowser->BrowserControlState(), TBrowserControlState::Creating);
  ASSERT_NE(runtime.LastEnvironmentRequest(), nullptr);
  EXPECT_EQ(runtime.LastEnvironmentRequest()->UserDataFolder, Dir() + u"/CustomCache");
  // The compatible-version text sent with the environment request must match exactly.
  EXPECT_EQ(runtime.LastEnvironmentRequest()->TargetCompatibleBrowserVersion, u"101.0.1210.39");
  EXPECT_FALSE(runtime.LastEnvironmentRequest()->AllowSingleSignOnUsingOSPrimaryAccount);
  // Pump completes the creation; the start address from the settings is then the only navigation.
  runtime.Pump();
  ASSERT_NE(WebViewOf(form), nullptr);
  EXPECT_EQ(WebViewOf(form)->Navigations(), std::vector<String>{u"http://127.0.0.1:9/"});
}

// The program's own icon: on every window (the form resource gives it), and
// the application's, which the desktop's task switcher shows.
TEST_F(MainFormTest, WindowsCarryTheProgramsIcon) {
  // The icon built into the program's resources. Every window's icon is compared with this image
  // below.
  const QImage drawn(QStringLiteral(":/MAINICON"));
  ASSERT_FALSE(drawn.isNull()) << "the icon is built into the program";
  EXPECT_EQ(drawn.size(), QSize(128, 128));
  ASSERT_FALSE(Application->Icon().Empty());
  EXPECT_FALSE(QGuiApplication::windowIcon().isNull());
  // The desktop file name must equal the executable's base name, taken without its extension.
  EXPECT_EQ(QGuiApplication::desktopFileName(), QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
  // Two windows, so that each form is shown to carry the icon itself.
  for (TEdgeBrowserMainForm* form : {NewWindow(false), NewWindow(false)}) {
    EXPECT_EQ(form->Icon().Width(), 128);
    const QIcon shown = form->Widget()->windowIcon();
    ASSERT_FALSE(shown.isNull());
    const QImage image = shown.pixmap(QSize(128, 128)).toImage();
    ASSERT_EQ(image.size(), drawn.size());
    // Corners clear, the tile's blue, the globe's white, the arrow's orange.
    for (QPoint p : {QPoint(1, 1), QPoint(20, 20), QPoint(56, 54), QPoint(96, 70)})
      EXPECT_EQ(image.pixel(p), drawn.pixel(p)) << p.x() << "," << p.y();
  }
}

TEST_F(MainFormTest, EveryWindowTakesOverTheHintWindowAndAddsATimerRequest) {
  TEdgeBrowserMainForm* first = NewWindow();
  // HintWindow is global, and each new window replaces it with one that the window owns.
  THintWindow* firstHint = HintWindow;
  ASSERT_NE(firstHint, nullptr);
  EXPECT_EQ(firstHint->Owner(), first);
  const size_t timerPeriods = TimerPeriodsGranted().size();
  TEdgeBrowserMainForm* second = NewWindow();
  EXPECT_NE(HintWindow, firstHint);
  EXPECT_EQ(HintWindow->Owner(), second);
  // Each window adds one more timer request, and none is given back when a later window is made.
  EXPECT_EQ(TimerPeriodsGranted().size(), timerPeriods + 1);
}

TEST_F(MainFormTest, TimerResolutionTakesTheFinestPeriodUpTo1000) {
  struct Row {
    UINT minimum;  // 0: every period refused
    std::vector<UINT> granted;
  };
  // Each row sets the smallest period the simulated timer accepts, and granted is what
  // RaiseTimerResolution obtains. 1001 yields nothing because only periods up to 1000 are asked
  // for, and 0 refuses every period.
  const Row rows[] = {{1, {1}}, {5, {5}}, {16, {16}}, {1000, {1000}}, {1001, {}}, {0, {}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.minimum);
    SetTimerMinimumPeriod(row.minimum);
    std::vector<UINT> expected = TimerPeriodsGranted();
    // Called on its own, apart from any window, so the rows test only the search for a period.
    RaiseTimerResolution();
    expected.insert(expected.end(), row.granted.begin(), row.granted.end());
    EXPECT_EQ(TimerPeriodsGranted(), expected);
  }
  // Restores the default minimum so later tests are granted period 1.
  SetTimerMinimumPeriod(1);
}

TEST_F(MainFormTest, FormResourceLayout) {
  TEdgeBrowserMainForm* form = NewWindow(false);
  EXPECT_EQ(form->Caption(), u"Main Form");
  // Client size and positions are the designed values of the form resource, in pixels.
  EXPECT_EQ(form->ClientWidth(), 781);
  EXPECT_EQ(form->ClientHeight(), 690);
  EXPECT_EQ(form->Panel2->Align(), alTop);
  EXPECT_EQ(form->Panel2->Height(), 29);
  EXPECT_EQ(form->Panel2->Top(), 0);
  EXPECT_EQ(form->StaticText1->Caption(), u"保存フォルダ");
  EXPECT_EQ(form->EdOutpFolder->BoundsRect(), (RECT{90, 4, 553, 28}));
  EXPECT_EQ(form->StatusBar1->Height(), 19);
  // The status bar sits flush with the bottom: it is 19 high and ends at the client height.
  EXPECT_EQ(form->StatusBar1->Top() + 19, form->ClientHeight());
  EXPECT_EQ(form->Panel1->Top(), 29);
  // Panel1 fills the room between the top panel and the status bar.
  EXPECT_EQ(form->Panel1->Top() + form->Panel1->Height(), form->StatusBar1->Top());
  EXPECT_EQ(form->Memo1->Height(), 168);
  // The splitter is 3 high and sits just above the memo, and the browser ends where the splitter
  // starts.
  EXPECT_EQ(form->Splitter1->Top() + 3, form->Memo1->Top());
  EXPECT_EQ(form->EdgeBrowser->Top() + form->EdgeBrowser->Height(), form->Splitter1->Top());
  EXPECT_EQ(form->tbToolbar->Height(), 29);
  struct Button {
    TToolButton* b;
    const char16_t* caption;
    int left;
  } buttons[] = {{form->tbBack, u"Back", 0},
                 {form->tbForward, u"Forward", 55},
                 {form->tbReload, u"Reload", 110},
                 {form->tbCancel, u"Cancel", 165}};
  // Four 55-wide buttons at 0, 55, 110 and 165, which is why the address field starts at 220.
  for (const Button& b : buttons) {
    EXPECT_EQ(b.b->Caption(), b.caption);
    EXPECT_EQ(b.b->Left(), b.left);
    EXPECT_EQ(b.b->Width(), 55);
  }
  EXPECT_EQ(form->edtAddress->Left(), 220);
  EXPECT_EQ(form->tbGo->Caption(), u"Go");
  // Go follows directly after the address field.
  EXPECT_EQ(form->tbGo->Left(), form->edtAddress->Left() + form->edtAddress->Width());
}

TEST_F(MainFormTest, ResizeGivesTheAddressFieldTheRoomBetweenCancelAndGo) {
  TEdgeBrowserMainForm* form = NewWindow(false);
  // 1000 and 781 leave room. At 300 and 200, the computed width comes out at zero or below.
  for (int width : {1000, 781, 300, 200}) {
    SCOPED_TRACE(width);
    form->SetClientWidth(width);
    form->FormResize(form);
    // The width is the toolbar's client width minus the 220 taken by the four buttons and minus
    // Go's width.
    EXPECT_EQ(form->edtAddress->Width(), form->tbToolbar->ClientWidth() - 220 - form->tbGo->Width());
  }
  // Checked after the last width, 200.
  EXPECT_LE(form->edtAddress->Width(), 0) << "nothing clamps a narrow window";
}

TEST_F(MainFormTest, FirstShowSizesTheAddressField) {
  TEdgeBrowserMainForm* form = NewWindow(false);
  // 121 is the designed width; the resize rule is first applied when the window is shown.
  EXPECT_EQ(form->edtAddress->Width(), 121) << "the designed width until the window appears";
  form->Show();
  EXPECT_GT(form->tbToolbar->ClientWidth(), 400);
  EXPECT_EQ(form->edtAddress->Width(), form->tbToolbar->ClientWidth() - 220 - form->tbGo->Width());
  // After sizing, Go ends at the toolbar's right edge.
  EXPECT_EQ(form->tbGo->Left() + form->tbGo->Width(), form->tbToolbar->ClientWidth());
}

TEST_F(MainFormTest, MenuBarHasItsEightItemsAndTheToolCommands) {
  TEdgeBrowserMainForm* form = NewWindow(false);
  // The menu bar's captions in order; & marks an access key.
  const char16_t* captions[] = {u"&File",    u"Tool",      u"&Script", u"&Window",
                                u"&Process", u"S&ettings", u"&View",   u"S&cenario"};
  ASSERT_EQ(form->MainMenu->Count(), 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(form->MainMenu->Items(i)->Caption(), captions[i]);
  // The same Tool menu checks as the harvest tests, here on a window whose web view is not created
  // yet.
  ASSERT_EQ(form->ool1->Count(), 3);
  EXPECT_EQ(form->ool1->Items(0)->Caption(), u"ソースを表示");
  EXPECT_EQ(form->ool1->Items(0)->ShortCut(), 0);
  EXPECT_EQ(form->ool1->Items(1)->Caption(), u"表示画像を保存する");
  EXPECT_EQ(form->ool1->Items(1)->ShortCut(), 16472);
  EXPECT_EQ(form->ool1->Items(2)->Caption(), u"複数画像の取得");
  EXPECT_EQ(form->ool1->Items(2)->ShortCut(), 16457);
}

TEST_F(MainFormTest, DestructionClosesTheWebView) {
  TEdgeBrowserMainForm* form = NewWindow();
  ScriptedWebView* wv = WebViewOf(form);
  ASSERT_NE(wv, nullptr);
  // Keeps a reference so the scripted web view stays alive after the form releases it and can
  // still be asked about its state.
  ComPtr<ICoreWebView2> keep(wv);
  FreeWindow(form);
  EXPECT_TRUE(wv->IsClosed());
  // No NavigationStarting handler is left registered once the form is freed.
  EXPECT_EQ(wv->HandlerCount("NavigationStarting"), 0);
}

TEST_F(MainFormTest, ConstructionFailureRestoresTheHintWindowAndPassesTheError) {
  TEdgeBrowserMainForm* first = NewWindow();
  THintWindow* hint = HintWindow;
  ASSERT_NE(first, nullptr);
  // Replaces the settings file with a directory of the same name, so reading the settings throws
  // during construction.
  std::filesystem::remove(ToUtf8(IniPath()));
  std::filesystem::create_directory(ToUtf8(IniPath()));  // cannot be read
  TEdgeBrowserMainForm* failed = nullptr;
  // The exception passes out of CreateForm, and the pointer stays null.
  EXPECT_THROW(Application->CreateForm(failed), Exception);
  EXPECT_EQ(failed, nullptr);
  // The hint window the first window took over is put back rather than left with the failed
  // form's.
  EXPECT_EQ(HintWindow, hint);
  // Removes the directory again so the settings path is free for later tests.
  std::filesystem::remove(ToUtf8(IniPath()));
}
}  // namespace
