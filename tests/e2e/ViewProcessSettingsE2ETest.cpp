// The View, Process and Settings menus on the real engine: zoom, the covered
// area, the focus, the crash of the page's process, image blocking, the
// window's own script dialogs, and the status line and DevTools switches.
#include <unistd.h>

#include <cstdlib>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QWebEngineView>
#include <QWidget>

#include <initializer_list>
#include <string>

#include "E2EWindow.h"
#include "ViewClick.h"
#include "app/MainFormComponents.h"
#include "support/Readers.h"

namespace {

using Kind = ScriptedDialogs::Kind;

QWebEngineView* ViewOf(TEdgeBrowserMainForm* form) {
  auto views = form->EdgeBrowser->Widget()->findChildren<QWebEngineView*>();
  return views.isEmpty() ? nullptr : views.front();
}

// Types the letters on the display's keyboard, as a person does: the window
// system hands them to the focused window.
bool TypeOnTheKeyboard(const std::string& letters) {
  return std::system(("xdotool type --delay 30 " + letters).c_str()) == 0;
}

class ViewProcessSettingsE2E : public EngineWindowTest {
 protected:
  void SetUp() override {
    EngineWindowTest::SetUp();
    server.ServeBytes("/", "<html><head><title>Start</title></head><body style='margin:0'>start page</body></html>",
                      "text/html");
    server.ServeBytes("/field",
                      "<html><head><title>Field</title></head><body><label for=f>Name</label> <input id=f>"
                      "<script>document.getElementById('f').focus();</script></body></html>",
                      "text/html");
    server.ServeBytes("/img.svg",
                      "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'><rect width='20' "
                      "height='10' fill='red'/></svg>",
                      "image/svg+xml");
    server.ServeBytes("/images",
                      "<html><head><title>Images</title></head><body><img id=i src='/img.svg' "
                      "onload=\"document.title='loaded'\" onerror=\"document.title='failed'\"></body></html>",
                      "text/html");
  }
  bool WaitForCaption(TEdgeBrowserMainForm* form, const String& caption) {
    return WaitFor([&] { return form->Caption() == caption; });
  }
  // Chooses the item as a person does: a click on its menu in the menu bar,
  // then on each submenu on the way and on the item; true once the menus have
  // closed again.
  bool ChooseWithTheMouse(TEdgeBrowserMainForm* form, std::initializer_list<TMenuItem*> path) {
    auto* bar = form->Widget()->findChild<QMenuBar*>();
    if (!bar || path.size() < 2) return false;
    const TMenuItem* top = *path.begin();
    if (!ClickOnTheScreen(bar->mapToGlobal(bar->actionGeometry(top->Action()).center()))) return false;
    QMenu* open = top->SubMenu();
    for (auto it = path.begin() + 1; it != path.end(); ++it) {
      if (!WaitFor([&] { return open->isVisible(); })) return false;
      Spin(100);
      if (!ClickOnTheScreen(open->mapToGlobal(open->actionGeometry((*it)->Action()).center()))) return false;
      if ((*it)->SubMenu()) open = (*it)->SubMenu();
    }
    return WaitFor([&] { return !top->SubMenu()->isVisible() && !QApplication::activePopupWidget(); });
  }
  // The page holds the focus and can take typed keys: the engine drops input
  // while it holds a new page's first paint back (until the page paints
  // content, half a second at most), as a person who types before the page
  // shows would find.
  bool PageTakesTheKeys(TEdgeBrowserMainForm* form) {
    return WaitFor([&] {
      return RunScript(form,
                       u"document.hasFocus() && performance.getEntriesByType('paint').some(e => e.name == "
                       u"'first-contentful-paint')") == u"true";
    });
  }
  String FieldValue(TEdgeBrowserMainForm* form) { return RunScript(form, u"document.getElementById('f').value"); }
  // The page's own idea of its size, "width x height".
  String InnerSize(TEdgeBrowserMainForm* form) {
    return RunScript(form, u"window.innerWidth + 'x' + window.innerHeight");
  }
};

TEST_F(ViewProcessSettingsE2E, ZoomReachesThePageAndTheCaption) {
  TEdgeBrowserMainForm* form = OpenWindow("/");
  form->mniViewWebViewZoom200Percent->Click();
  ASSERT_TRUE(WaitForCaption(form, u"Glimmerdock (Zoom: 200%)")) << ToUtf8(form->Caption());
  EXPECT_EQ(RunScript(form, u"window.devicePixelRatio"), u"2");
  form->mniViewWebViewZoom50Percent->Click();
  ASSERT_TRUE(WaitForCaption(form, u"Glimmerdock (Zoom: 50%)")) << ToUtf8(form->Caption());
  form->mniViewWebViewZoom100Percent->Click();
  ASSERT_TRUE(WaitForCaption(form, u"Glimmerdock (Zoom: 100%)")) << ToUtf8(form->Caption());

  // A web view created again reports its zoom too.
  const int completed = Completions(form);
  form->mniWindowCreateWebView->Click();
  ASSERT_TRUE(WaitForCompletions(form, completed + 1));
  ASSERT_TRUE(WaitForCaption(form, u"Start"));
  form->mniViewWebViewZoom200Percent->Click();
  EXPECT_TRUE(WaitForCaption(form, u"Glimmerdock (Zoom: 200%)")) << ToUtf8(form->Caption());
}

TEST_F(ViewProcessSettingsE2E, QuarterAreaLeavesThePageAQuarterOfTheControlAlsoAfterAResize) {
  TEdgeBrowserMainForm* form = OpenWindow("/");
  QWidget* control = form->EdgeBrowser->Widget();
  auto expectHalfSides = [&](const char* when) {
    SCOPED_TRACE(when);
    QWebEngineView* view = ViewOf(form);
    ASSERT_NE(view, nullptr);
    const int w = control->width() / 2;
    const int h = control->height() / 2;
    EXPECT_EQ(view->geometry(), QRect(0, 0, w, h));
    const String size = IntToStr(w) + u"x" + IntToStr(h);
    EXPECT_TRUE(WaitFor([&] { return InnerSize(form) == u"\"" + size + u"\""; })) << ToUtf8(InnerSize(form));
  };
  form->mniViewWebViewArea25Percent->Click();
  expectHalfSides("after 25%");
  form->SetBounds(form->Left(), form->Top(), form->Width() + 200, form->Height() + 120);
  ASSERT_TRUE(WaitFor([&] { return control->width() > 0 && ViewOf(form)->width() == control->width() / 2; }));
  expectHalfSides("after the resize");

  form->mniViewWebViewArea100Percent->Click();
  EXPECT_EQ(ViewOf(form)->geometry(), QRect(QPoint(0, 0), control->size()));
}

TEST_F(ViewProcessSettingsE2E, SetFocusPutsTypedKeysIntoThePagesField) {
  TEdgeBrowserMainForm* form = OpenWindow("/field");
  form->Widget()->activateWindow();
  form->edtAddress->SetFocus();
  ASSERT_TRUE(WaitFor([&] { return form->edtAddress->Focused(); }));
  form->mniViewSetFocus->Click();
  ASSERT_TRUE(WaitFor([&] { return form->EdgeBrowser->Focused(); }));
  // The page learns of the focus a moment later.
  ASSERT_TRUE(PageTakesTheKeys(form));
  ASSERT_TRUE(TypeOnTheKeyboard("abc"));
  EXPECT_TRUE(WaitFor([&] { return FieldValue(form) == u"\"abc\""; })) << ToUtf8(FieldValue(form));
  EXPECT_EQ(form->edtAddress->Text(), server.UrlW("/field")) << "nothing typed into the address field";
}

TEST_F(ViewProcessSettingsE2E, TabInAndReverseTabInLeaveTheWebView) {
  TEdgeBrowserMainForm* form = OpenWindow("/field");
  form->Widget()->activateWindow();
  form->mniViewSetFocus->Click();
  ASSERT_TRUE(WaitFor([&] { return form->EdgeBrowser->Focused(); }));
  form->mniViewTabIn->Click();
  EXPECT_TRUE(WaitFor([&] { return form->Memo1->Focused(); }));
  form->mniViewSetFocus->Click();
  ASSERT_TRUE(WaitFor([&] { return form->EdgeBrowser->Focused(); }));
  form->mniViewReverseTabIn->Click();
  EXPECT_TRUE(WaitFor([&] { return form->edtAddress->Focused(); }));
}

// Chosen from the real menu, whose popup hands the focus back to the page just
// before the command moves it on: the page must lose the focus too, or its
// caret blinks on beside the control that takes the keys.
struct TabInCase {
  const char* name;
  TMenuItem* TEdgeBrowserMainForm::*item;
  bool toMemo;  // else to the address field
};

void PrintTo(const TabInCase& c, std::ostream* os) { *os << c.name; }

class TabInFromTheMenuE2E : public ViewProcessSettingsE2E, public ::testing::WithParamInterface<TabInCase> {};

TEST_P(TabInFromTheMenuE2E, TakesTheFocusFromThePage) {
  TEdgeBrowserMainForm* form = OpenWindow("/field");
  form->Widget()->activateWindow();
  form->mniViewSetFocus->Click();
  ASSERT_TRUE(PageTakesTheKeys(form));
  TWinControl* control = GetParam().toMemo ? static_cast<TWinControl*>(form->Memo1) : form->edtAddress;
  auto text = [&] { return GetParam().toMemo ? form->Memo1->Text() : form->edtAddress->Text(); };
  const String before = text();
  ASSERT_TRUE(ChooseWithTheMouse(form, {form->mniView, form->*GetParam().item}));
  EXPECT_TRUE(WaitFor([&] { return control->Focused(); }));
  EXPECT_TRUE(WaitFor([&] { return RunScript(form, u"document.hasFocus()") == u"false"; }));
  ASSERT_TRUE(TypeOnTheKeyboard("xy"));
  EXPECT_TRUE(WaitFor([&] { return text() == before + u"xy"; })) << ToUtf8(text());
  EXPECT_EQ(FieldValue(form), u"\"\"");
}

INSTANTIATE_TEST_SUITE_P(View, TabInFromTheMenuE2E,
                         ::testing::Values(TabInCase{"TabIn", &TEdgeBrowserMainForm::mniViewTabIn, true},
                                           TabInCase{"ReverseTabIn", &TEdgeBrowserMainForm::mniViewReverseTabIn,
                                                     false}),
                         [](const ::testing::TestParamInfo<TabInCase>& p) { return std::string(p.param.name); });

// A command that leaves the focus where it was: the page keeps taking the keys,
// and gives the focus up to a click elsewhere.
TEST_F(ViewProcessSettingsE2E, AMenuCommandLeavesThePageTheFocusUntilAClickElsewhere) {
  TEdgeBrowserMainForm* form = OpenWindow("/field");
  form->Widget()->activateWindow();
  form->mniViewSetFocus->Click();
  ASSERT_TRUE(PageTakesTheKeys(form));
  ASSERT_TRUE(ChooseWithTheMouse(form, {form->mniView, form->mniViewWebViewZoom, form->mniViewWebViewZoom100Percent}));
  ASSERT_TRUE(TypeOnTheKeyboard("ab"));
  EXPECT_TRUE(WaitFor([&] { return FieldValue(form) == u"\"ab\""; })) << ToUtf8(FieldValue(form));

  QWidget* address = form->edtAddress->Widget();
  ASSERT_TRUE(ClickOnTheScreen(address->mapToGlobal(address->rect().center())));
  EXPECT_TRUE(WaitFor([&] { return form->edtAddress->Focused(); }));
  EXPECT_TRUE(WaitFor([&] { return RunScript(form, u"document.hasFocus()") == u"false"; }));
}

TEST_F(ViewProcessSettingsE2E, BoundsAndProcessBoxesShowTheRealValues) {
  TEdgeBrowserMainForm* form = OpenWindow("/");
  QWidget* control = form->EdgeBrowser->Widget();
  form->mniViewGetBounds->Click();
  const ScriptedDialogs::Record* box = dialogs->Last(Kind::MessageBox);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text, Format(u"Left:\t%d\nTop:\t%d\nRight:\t%d\nBottom:\t%d\n",
                              {u"0", u"0", IntToStr(control->width()), IntToStr(control->height())}));
  form->mniProcessBrowserInfo->Click();
  const UINT pid = form->EdgeBrowser->BrowserProcessID();
  EXPECT_GT(pid, 0u);
  EXPECT_EQ(dialogs->Last(Kind::MessageBox)->text, u"Process ID: " + UIntToStr(pid) + u"\n");
  // A process of the engine's own (renderers are forked from its zygote).
  const std::string args = ReadFile(std::filesystem::path("/proc/" + std::to_string(pid) + "/cmdline"));
  EXPECT_NE(args.find("QtWebEngineProcess"), std::string::npos) << args;
  EXPECT_NE(pid, static_cast<UINT>(getpid()));
}

// The crash address, from the menu or handed to the control, ends the page's
// process; Yes to the question brings a new web view with the page again.
struct CrashCase {
  const char* name;
  void (*crash)(TEdgeBrowserMainForm*);
};

void PrintTo(const CrashCase& c, std::ostream* os) { *os << c.name; }

class CrashAnsweredYesE2E : public ViewProcessSettingsE2E, public ::testing::WithParamInterface<CrashCase> {};

TEST_P(CrashAnsweredYesE2E, BringsTheRecreateQuestionAndThePageBack) {
  TEdgeBrowserMainForm* form = OpenWindow("/");
  const UINT before = form->EdgeBrowser->BrowserProcessID();
  const int served = server.RequestCount("/");
  dialogs->QueueAnswer(IDYES);
  GetParam().crash(form);
  ASSERT_TRUE(WaitFor([&] { return dialogs->Count(Kind::MessageBox) == 1; }, 30000));
  const ScriptedDialogs::Record* box = dialogs->Last(Kind::MessageBox);
  EXPECT_EQ(box->text, u"Browser process exited unexpectedly. Recreate webview?");
  EXPECT_EQ(box->caption, u"Browser process exited");
  EXPECT_EQ(box->flags, UINT(MB_YESNO | MB_ICONQUESTION));
  // A new web view, and the page it showed loaded again.
  ASSERT_TRUE(WaitFor([&] { return form->EdgeBrowser->WebViewCreated() && server.RequestCount("/") > served; }, 30000));
  ASSERT_TRUE(
      WaitFor([&] { return RunScript(form, u"document.body ? document.body.textContent : ''") == u"\"start page\""; }));
  EXPECT_EQ(form->edtAddress->Text(), server.UrlW("/"));
  EXPECT_NE(form->EdgeBrowser->BrowserProcessID(), 0u);
  EXPECT_NE(form->EdgeBrowser->BrowserProcessID(), before);
  // The new web view answers like the first: its zoom reaches the caption.
  form->mniViewWebViewZoom200Percent->Click();
  EXPECT_TRUE(WaitForCaption(form, u"Glimmerdock (Zoom: 200%)")) << ToUtf8(form->Caption());
  EXPECT_EQ(dialogs->Count(Kind::MessageBox), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Process, CrashAnsweredYesE2E,
    ::testing::Values(CrashCase{"Menu", [](TEdgeBrowserMainForm* f) { f->mniProcessCrashBrowser->Click(); }},
                      CrashCase{"Address", [](TEdgeBrowserMainForm* f) { f->EdgeBrowser->Navigate(u"edge://crash"); }}),
    [](const ::testing::TestParamInfo<CrashCase>& param) { return std::string(param.param.name); });

// Each switch of "Toggle Block images" holds from the next image request on:
// a blocked image fails in the page and never reaches the server.
TEST_F(ViewProcessSettingsE2E, BlockImagesStopsThePagesImagesWhileOn) {
  TEdgeBrowserMainForm* form = OpenWindow("/images");
  ASSERT_TRUE(WaitForCaption(form, u"loaded"));
  ASSERT_EQ(server.RequestCount("/img.svg"), 1);
  struct Row {
    const char16_t* box;
    bool blocked;
  };
  const Row rows[] = {{u"Image blocking has been enabled.", true},
                      {u"Image blocking has been disabled.", false},
                      {u"Image blocking has been enabled.", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(ToUtf8(row.box));
    const int requests = server.RequestCount("/img.svg");
    const int pages = server.RequestCount("/images");
    form->mniSettingsToggleBlockImages->Click();
    EXPECT_EQ(dialogs->Last(Kind::MessageBox)->text, row.box);
    form->tbReload->Click();
    ASSERT_TRUE(WaitForCaption(form, row.blocked ? u"failed" : u"loaded")) << ToUtf8(form->Caption());
    EXPECT_EQ(server.RequestCount("/images"), pages + 1) << "the document itself passes";
    EXPECT_EQ(server.RequestCount("/img.svg"), requests + (row.blocked ? 0 : 1));
    EXPECT_EQ(RunScript(form, u"document.getElementById('i').naturalWidth"), row.blocked ? u"0" : u"20");
  }
}

TEST_F(ViewProcessSettingsE2E, CustomScriptDialogsFromTheNextNavigationOn) {
  TEdgeBrowserMainForm* form = OpenWindow("/");
  form->mniSettingsJavaScriptDialogsCustom->Click();
  EXPECT_EQ(dialogs->Last(Kind::MessageBox)->text,
            u"Custom script dialogs without deferral will be used after the next navigation.");
  const int boxes = dialogs->Count(Kind::MessageBox);
  const int completed = Completions(form);
  form->tbReload->Click();
  ASSERT_TRUE(WaitForCompletions(form, completed + 1));
  RunScript(form, u"alert('hello from the page')");
  ASSERT_TRUE(WaitFor([&] { return dialogs->Count(Kind::MessageBox) == boxes + 1; }));
  const ScriptedDialogs::Record* box = dialogs->Last(Kind::MessageBox);
  EXPECT_EQ(box->text, u"The page at '" + server.UrlW("/") + u"' says:\n\nhello from the page");
  EXPECT_EQ(box->caption, u"Script Dialog");

  // Back to the engine's own dialogs after the next navigation: the window sees none.
  form->mniSettingsJavaScriptDialogsDefault->Click();
  EXPECT_EQ(dialogs->Last(Kind::MessageBox)->text, u"Default script dialogs will be used after the next navigation.");
}

// The display's pointer put on a point of the screen, as a person moves the mouse.
bool MoveTheMouseTo(const QPoint& at) {
  return std::system(("xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y())).c_str()) == 0;
}

// The engine's status line over the view, when it shows.
QLabel* ShownStatusLine(TEdgeBrowserMainForm* form) {
  QWebEngineView* view = ViewOf(form);
  if (!view) return nullptr;
  for (QLabel* label : view->findChildren<QLabel*>())
    if (label->inherits("EngineStatusLine") && label->isVisible()) return label;
  return nullptr;
}

bool DevToolsWindowShown() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == "DevTools") return true;
  return false;
}

void CloseDevToolsWindows() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == "DevTools") w->close();
}

// The link fills the top half of the page; the page counts the pointer's
// entries into it, so the test knows when the page has seen the hover.
const char kLinkPage[] =
    "<html><head><title>Links</title></head><body style='margin:0'>"
    "<a id=l href='/target' onmouseover='window.hovers=(window.hovers||0)+1' "
    "style='display:block;height:50vh;background:#ddd'>a link</a><p>below</p></body></html>";

class SettingsSwitchesE2E : public ViewProcessSettingsE2E {
 protected:
  void SetUp() override {
    ViewProcessSettingsE2E::SetUp();
    server.ServeBytes("/links", kLinkPage, "text/html");
    server.ServeBytes("/target", "<html><head><title>Target</title></head><body>target</body></html>", "text/html");
  }
  // The pointer goes onto the link (from the address field, outside the
  // view) once the page has seen it there; the status line then shows or
  // not. The page has painted first, since the engine takes no input before.
  bool HoverTheLink(TEdgeBrowserMainForm* form) {
    QWebEngineView* view = ViewOf(form);
    if (!view || !PagePainted(form)) return false;
    QWidget* address = form->edtAddress->Widget();
    if (!MoveTheMouseTo(address->mapToGlobal(address->rect().center()))) return false;
    if (!WaitFor([&] { return ShownStatusLine(form) == nullptr; })) return false;
    const String before = RunScript(form, u"window.hovers || 0");
    if (!MoveTheMouseTo(view->mapToGlobal(QPoint(view->width() / 2, view->height() / 4)))) return false;
    if (!WaitFor([&] { return RunScript(form, u"window.hovers || 0") != before; })) return false;
    // One more round trip through the page's process, after its report of the link.
    RunScript(form, u"0");
    QCoreApplication::processEvents();
    return true;
  }
  bool PagePainted(TEdgeBrowserMainForm* form) {
    return WaitFor([&] {
      return RunScript(form,
                       u"performance.getEntriesByType('paint').some(e => e.name == "
                       u"'first-contentful-paint')") == u"true";
    });
  }
  void Reload(TEdgeBrowserMainForm* form) {
    const int completed = Completions(form);
    form->tbReload->Click();
    ASSERT_TRUE(WaitForCompletions(form, completed + 1));
  }
  // Whether the hovered link shows its address, asserted for `shown`.
  void ExpectStatusLine(TEdgeBrowserMainForm* form, bool shown, const char* when) {
    SCOPED_TRACE(when);
    ASSERT_TRUE(HoverTheLink(form));
    if (shown) {
      ASSERT_TRUE(WaitFor([&] { return ShownStatusLine(form) != nullptr; }));
      EXPECT_EQ(ShownStatusLine(form)->text(), QString::fromStdString(server.Url("/target")));
    } else {
      EXPECT_EQ(ShownStatusLine(form), nullptr);
    }
  }
  void ExpectDevTools(TEdgeBrowserMainForm* form, bool opens, const char* when) {
    SCOPED_TRACE(when);
    CloseDevToolsWindows();
    form->mniScriptOpenDevToolsWindow->Click();
    // The window, when there is one, is shown within the command.
    EXPECT_EQ(DevToolsWindowShown(), opens);
    CloseDevToolsWindows();
  }
};

TEST_F(SettingsSwitchesE2E, StatusBarSwitchTakesEffectAtTheNextNavigation) {
  TEdgeBrowserMainForm* form = OpenWindow("/links");
  form->Widget()->activateWindow();
  ExpectStatusLine(form, true, "at the start");
  form->mniSettingsToggleStatusBar->Click();
  EXPECT_EQ(dialogs->Last(Kind::MessageBox)->text, u"Status bar will be disabled after the next navigation.");
  EXPECT_FALSE(form->EdgeBrowser->StatusBarEnabled());
  ExpectStatusLine(form, true, "switched off, before the next navigation");
  Reload(form);
  ExpectStatusLine(form, false, "off, after the next navigation");
  form->mniSettingsToggleStatusBar->Click();
  EXPECT_EQ(dialogs->Last(Kind::MessageBox)->text, u"Status bar will be enabled after the next navigation.");
  ExpectStatusLine(form, false, "switched on, before the next navigation");
  Reload(form);
  ExpectStatusLine(form, true, "on, after the next navigation");
}

TEST_F(SettingsSwitchesE2E, DevToolsSwitchTakesEffectAtTheNextNavigation) {
  TEdgeBrowserMainForm* form = OpenWindow("/links");
  ExpectDevTools(form, true, "at the start");
  form->mniSettingsToggleDevTools->Click();
  EXPECT_EQ(dialogs->Last(Kind::MessageBox)->text, u"Dev tools will be disabled after the next navigation.");
  BOOL devTools = TRUE;
  ASSERT_EQ(form->EdgeBrowser->SettingsInterface()->get_AreDevToolsEnabled(&devTools), S_OK);
  EXPECT_EQ(devTools, FALSE);
  ExpectDevTools(form, true, "switched off, before the next navigation");
  Reload(form);
  ExpectDevTools(form, false, "off, after the next navigation");
  form->mniSettingsToggleDevTools->Click();
  EXPECT_EQ(dialogs->Last(Kind::MessageBox)->text, u"Dev tools will be enabled after the next navigation.");
  ExpectDevTools(form, false, "switched on, before the next navigation");
  Reload(form);
  ExpectDevTools(form, true, "on, after the next navigation");
}

}  // namespace
