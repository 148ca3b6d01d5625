/*
 * Tests the form and application layer built on Qt. It covers how Close runs OnCloseQuery and
 * OnClose and what the close action then does, and how a form's native window is given back and
 * made again. It also covers how the application creates and destroys forms, together with
 * geometry, frame style, resize events, the error box and queued calls. The fixture points the
 * global log at its own vector for each test, so the helper components and forms can record the
 * order in which they are torn down. Errors meant for the user are read back from the fixture's
 * dialogs record.
 */
#include <QCloseEvent>
#include <QStyle>
#include <QWidget>

#include "UiFixture.h"
#include "base/Exception.h"
#include "ui/Edit.h"
#include "ui/Form.h"
#include "ui/Thread.h"

namespace {
// Null outside a test. The fixture clears it only after UiTest::TearDown, so anything freed during
// that teardown still logs.
std::vector<std::string>* g_log = nullptr;

// A component that notes its destruction.
class Noted : public TComponent {
 public:
  Noted(TComponent* owner, std::string name) : TComponent(owner), name_(std::move(name)) {}
  // Logs only while a test's log is set, so a Noted freed outside a test is silent.
  ~Noted() override {
    if (g_log) g_log->push_back("free " + name_);
  }

 private:
  std::string name_;
};

// A derived form whose own member uses a component in OnDestroy.
class LoggingForm : public TForm {
 public:
  // The edit, first and second are owned by the form, so the base frees them; second is created
  // last and must be freed first.
  explicit LoggingForm(TComponent* owner) : TForm(owner) {
    edit = new TEdit(this);
    edit->SetParent(this);
    edit->SetText(u"alive");
    first = new Noted(this, "first");
    second = new Noted(this, "second");
    // Reads edit and tag_, so the expected log only matches if OnDestroy runs while the derived
    // member and owned components are still alive.
    OnDestroy = [this](TObject*) { g_log->push_back("OnDestroy " + ToUtf8(edit->Text()) + " " + tag_); };
  }
  // Also reads edit, so owned components must outlive the derived destructor's body.
  ~LoggingForm() override { g_log->push_back("~LoggingForm " + ToUtf8(edit->Text())); }
  TEdit* edit;
  Noted* first;
  Noted* second;

 private:
  std::string tag_ = "member";
};

class ThrowingForm : public TForm {
 public:
  // Throws after an owned component exists, so the failure path must free the half-built
  // component; the test expects exactly one "free half-built" entry.
  explicit ThrowingForm(TComponent* owner) : TForm(owner) {
    new Noted(this, "half-built");
    throw EFOpenError(u"Cannot open file");
  }
};
}  // namespace

class FormTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    g_log = &log;
  }
  // The base teardown runs before the log pointer is cleared, so destruction it triggers is still
  // recorded.
  void TearDown() override {
    UiTest::TearDown();
    g_log = nullptr;
  }
  std::vector<std::string> log;
};

TEST_F(FormTest, CloseQueryThatThrowsKeepsTheWindowOpenAndReachesTheCaller) {
  TForm* main = nullptr;
  Application->CreateForm(main);
  auto* other = new TForm(Application);
  other->Show();
  int closes = 0;
  other->OnCloseQuery = [](TObject*, bool&) { throw EFCreateError(u"Cannot create file"); };
  other->OnClose = [&](TObject*, TCloseAction&) { ++closes; };
  // The exception from OnCloseQuery propagates out of Close, the window stays shown and OnClose
  // never runs.
  EXPECT_THROW(other->Close(), EFCreateError);
  EXPECT_TRUE(other->Visible());
  EXPECT_EQ(closes, 0);

  // The title bar's close button takes the same road; the error goes to the box.
  other->Widget()->close();
  // On the native close path the same exception does not escape Qt; it ends up as one error box
  // and leaves the application running.
  EXPECT_TRUE(other->Visible());
  ASSERT_EQ(dialogs->Count(ScriptedDialogs::Kind::Error), 1);
  EXPECT_EQ(dialogs->Last(ScriptedDialogs::Kind::Error)->text, u"Cannot create file");
  EXPECT_FALSE(Application->Terminated());
}

TEST_F(FormTest, CloseActionsDecideWhatHappens) {
  TForm* main = nullptr;
  Application->CreateForm(main);
  struct Case {
    bool canClose;
    TCloseAction action;
    bool visibleAfter;
  } cases[] = {
      {true, caHide, false},
      {false, caHide, true},
      {true, caNone, true},
  };
  for (const Case& c : cases) {
    auto* form = new TForm(Application);
    form->Show();
    // Starts at caNone, so a skipped OnClose (canClose false) leaves it there; that is why the
    // default is only checked when closing was allowed.
    TCloseAction seen = caNone;
    form->OnCloseQuery = [&](TObject*, bool& canClose) {
      EXPECT_TRUE(canClose);
      canClose = c.canClose;
    };
    form->OnClose = [&](TObject*, TCloseAction& action) {
      seen = action;
      action = c.action;
    };
    form->Close();
    EXPECT_EQ(form->Visible(), c.visibleAfter) << c.canClose << " " << c.action;
    if (c.canClose) {
      // OnClose is handed caHide before the handler changes it.
      EXPECT_EQ(seen, caHide) << "the default action";
    }
    EXPECT_FALSE(Application->Terminated());
  }
}

// A hidden form gives its native window back, from the event loop: the
// close that asks for it may come from inside the window's own event. Shown
// again, it has a window; shown again before the loop came to it, it keeps one.
TEST_F(FormTest, DestroyHandleGivesAHiddenFormsWindowBackFromTheLoop) {
  TForm* main = nullptr;
  Application->CreateForm(main);
  auto* form = new TForm(Application);
  form->Show();
  ASSERT_NE(form->Handle(), 0u);
  form->OnClose = [form](TObject*, TCloseAction&) { form->DestroyHandle(); };
  form->Widget()->close();  // as the title bar's button does
  EXPECT_FALSE(form->Visible());
  // The release is deferred because the close event is still on the stack; only the next turn of
  // the event loop gives the window back.
  EXPECT_TRUE(form->HandleAllocated()) << "Qt is still handling the window's close";
  QApplication::processEvents();
  EXPECT_FALSE(form->HandleAllocated());

  form->Show();
  EXPECT_TRUE(form->Visible());
  EXPECT_TRUE(form->HandleAllocated());

  form->OnClose = nullptr;
  form->Hide();
  // Queues a release; the Show right after comes before the loop gets to it, so the same handle
  // survives processEvents.
  form->DestroyHandle();
  form->Show();
  const HWND shown = form->Handle();
  QApplication::processEvents();
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(form->Handle(), shown);
}

TEST_F(FormTest, ClosingTheMainFormEndsTheLoop) {
  TForm* main = nullptr;
  Application->CreateForm(main);
  auto* second = new TForm(Application);
  ASSERT_EQ(Application->MainForm(), main);
  int shows = 0;
  main->OnShow = [&](TObject*) { ++shows; };
  // The loop runs until the queued close ends it.
  TThread::ForceQueue(nullptr, [&] {
    EXPECT_TRUE(main->Visible());
    second->Show();
    main->Close();
  });
  // Blocks until the queued lambda closes the main form, which terminates the application.
  Application->Run();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(shows, 1);
  EXPECT_FALSE(main->Visible());
  EXPECT_TRUE(second->Visible()) << "other windows are not closed";
  // Must return at once; otherwise the test would hang in a second loop with nothing left to end
  // it.
  Application->Run();  // returns at once once terminated
}

TEST_F(FormTest, OnDestroyRunsFirstWhileEverythingIsAliveThenComponentsNewestFirst) {
  LoggingForm* form = nullptr;
  Application->CreateForm(form);
  auto* later = new LoggingForm(Application);
  later->edit->SetText(u"later");
  // Forms go newest first. Each one logs OnDestroy, then the derived destructor, then its
  // components in reverse creation order.
  Application->DestroyForms();
  std::vector<std::string> expected{
      "OnDestroy later member", "~LoggingForm later", "free second", "free first",
      "OnDestroy alive member", "~LoggingForm alive", "free second", "free first",
  };
  EXPECT_EQ(log, expected);
  EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST_F(FormTest, CreateFormClearsTheReferenceWhenTheConstructorThrows) {
  // A non-null value, so the check below shows that CreateForm writes nullptr back instead of
  // leaving the reference untouched.
  ThrowingForm* form = reinterpret_cast<ThrowingForm*>(uintptr_t{1});
  EXPECT_THROW(Application->CreateForm(form), EFOpenError);
  EXPECT_EQ(form, nullptr);
  EXPECT_EQ(Application->MainForm(), nullptr);
  // The failed form is not left among the application's components, and it did not become the main
  // form.
  EXPECT_EQ(Application->ComponentCount(), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"free half-built"}));

  // The next form that is built becomes the main form.
  TForm* main = nullptr;
  Application->CreateForm(main);
  EXPECT_EQ(Application->MainForm(), main);
  TForm* second = nullptr;
  Application->CreateForm(second);
  EXPECT_EQ(Application->MainForm(), main);
}

TEST_F(FormTest, GeometryClientToScreenAndCaptionHeight) {
  auto* form = new TForm(Application);
  form->SetClientWidth(781);
  form->SetClientHeight(690);
  // Passes the current size unchanged, so only the position moves.
  form->SetBounds(100, 50, form->Width(), form->Height());
  form->Show();
  EXPECT_EQ(form->ClientWidth(), 781);
  EXPECT_EQ(form->ClientHeight(), 690);
  EXPECT_GE(form->Width(), 781);
  POINT origin = form->ClientToScreen(POINT{0, 0});
  QPoint expected = form->Widget()->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(origin.x, expected.x());
  EXPECT_EQ(origin.y, expected.y());
  // A negative y lies above the client area. With the origin at (ox, oy), {Width/2, -40} maps to
  // (ox + Width/2, oy - 40), and ScreenToClient maps it back exactly.
  POINT p = form->ClientToScreen(POINT{form->Width() / 2, -40});
  EXPECT_EQ(p.x, origin.x + form->Width() / 2);
  EXPECT_EQ(p.y, origin.y - 40);
  POINT back = form->ScreenToClient(p);
  EXPECT_EQ(back.x, form->Width() / 2);
  EXPECT_EQ(back.y, -40);

  int caption = form->GetSystemMetrics(SM_CYCAPTION);
  // The caption height is taken from the style's title bar metric for this widget.
  EXPECT_EQ(caption, form->Widget()->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, form->Widget()));
  EXPECT_GT(caption, 0);
}

TEST_F(FormTest, BorderStyleAndWindowState) {
  auto* form = new TForm(Application);
  form->SetWindowState(wsMaximized);
  // The state is remembered before the window exists and applied once it is shown and the loop has
  // run.
  EXPECT_EQ(form->WindowState(), wsMaximized) << "kept until shown";
  form->Show();
  QApplication::processEvents();
  EXPECT_TRUE(form->Widget()->windowState() & Qt::WindowMaximized);
  form->SetBorderStyle(bsNone);
  EXPECT_TRUE(form->Widget()->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(form->Visible()) << "still shown after the frame change";
  form->SetWindowState(wsNormal);
  form->SetBorderStyle(bsSizeable);
  EXPECT_FALSE(form->Widget()->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(form->WindowState(), wsNormal);
  // Removing only biMinimize clears the minimize hint and keeps the maximize hint.
  form->SetBorderIcons(form->BorderIcons() - TBorderIcons{biMinimize});
  EXPECT_FALSE(form->Widget()->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(form->Widget()->windowFlags() & Qt::WindowMaximizeButtonHint);
  form->SetCaption(u"Glimmerdock (Zoom: 125%)");
  EXPECT_EQ(form->Caption(), u"Glimmerdock (Zoom: 125%)");
  EXPECT_NE(form->Handle(), 0u);
  // Repeated calls give the same handle, not a new one each time.
  EXPECT_EQ(form->Handle(), form->Handle());
}

TEST_F(FormTest, OnResizeFollowsTheWindowSize) {
  auto* form = new TForm(Application);
  std::vector<int> widths;
  form->OnResize = [&](TObject*) { widths.push_back(form->ClientWidth()); };
  form->SetClientWidth(500);
  form->Show();
  form->Widget()->resize(640, 300);
  QApplication::processEvents();
  ASSERT_FALSE(widths.empty());
  // The first report comes from the size set before Show; the last follows the native resize to
  // 640.
  EXPECT_EQ(widths.front(), 500);
  EXPECT_EQ(widths.back(), 640);
}

TEST_F(FormTest, ApplicationErrorBoxAndTitle) {
  EXPECT_EQ(Application->Title(), u"tarnwick");
  EXPECT_EQ(Application->ExeName(), u"/opt/tarnwick/tarnwick");
  // A library exception gives its message verbatim with the application title as caption. A std
  // exception's text contains what(), and a non-exception value still gives some text.
  Application->HandleException(std::make_exception_ptr(EEdgeError(u"WebView2 failed")));
  Application->HandleException(std::make_exception_ptr(std::runtime_error("boom")));
  Application->HandleException(std::make_exception_ptr(42));
  // An empty message is shown as an empty box, not replaced.
  Application->ShowException(Exception(u""));
  const auto& r = dialogs->Records();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].text, u"WebView2 failed");
  EXPECT_EQ(r[0].caption, u"tarnwick");
  EXPECT_NE(r[1].text.find(u"boom"), String::npos);
  EXPECT_FALSE(r[2].text.empty());
  EXPECT_EQ(r[3].text, u"");
}

TEST_F(FormTest, ForceQueueRunsLaterInOrderAndContainsExceptions) {
  std::vector<int> ran;
  TThread::ForceQueue(nullptr, [&] { ran.push_back(1); });
  TThread::ForceQueue(nullptr, [&] { throw Exception(u"queued failure"); });
  TThread::ForceQueue(nullptr, [&] { ran.push_back(2); });
  // ForceQueue defers even when called on the main thread.
  EXPECT_TRUE(ran.empty()) << "never run at once";
  QApplication::processEvents();
  // Queued calls run in order, and a throwing one does not stop the ones after it; its message
  // goes to one error box.
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  ASSERT_EQ(dialogs->Count(ScriptedDialogs::Kind::Error), 1);
  EXPECT_EQ(dialogs->Last(ScriptedDialogs::Kind::Error)->text, u"queued failure");
}
