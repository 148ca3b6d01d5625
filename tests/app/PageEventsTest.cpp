// The page's state reaching the main window: caption, full screen, the
// navigation hint, the close request, screenshot and DevTools boxes.
#include <gtest/gtest.h>

#include <vector>

#include "base/Path.h"
#include "support/AppFixture.h"
#include "support/OwnApplication.h"
#include "ui/Screen.h"

namespace {

using Kind = ScriptedDialogs::Kind;

// A hint window that remembers what it was asked, so the box's place can be
// checked without a real screen.
class RecordingHintWindow : public THintWindow {
 public:
  explicit RecordingHintWindow(TComponent* owner) : THintWindow(owner) {}
  // Records the width limit, the data pointer and the base class's rectangle for each call. The
  // tests then compare a shown rectangle with the rectangle computed for the same text.
  RECT CalcHintRect(int MaxWidth, const String& AHint, void* AData) override {
    calcMaxWidths.push_back(MaxWidth);
    calcData.push_back(AData);
    RECT r = THintWindow::CalcHintRect(MaxWidth, AHint, AData);
    calcResults.push_back(r);
    return r;
  }
  // Records the final rectangle and text before handing them to the base class. The tests read
  // shownRects.back() as the place where the box really appeared.
  void ActivateHint(const RECT& Rect, const String& AHint) override {
    shownRects.push_back(Rect);
    shownTexts.push_back(AHint);
    THintWindow::ActivateHint(Rect, AHint);
  }
  // One entry per call, in call order. The tests compare entry i of the calc vectors with entry i
  // of the shown vectors, so they expect one size calculation per display.
  std::vector<int> calcMaxWidths;
  std::vector<void*> calcData;
  std::vector<RECT> calcResults;
  std::vector<RECT> shownRects;
  std::vector<String> shownTexts;
};

class PageEventsTest : public AppTest {
 protected:
  // Replaces the newest window's hint window with a recording one it owns.
  RecordingHintWindow* RecordHints(TEdgeBrowserMainForm* owner) {
    // The form is passed as owner, so the recording window's lifetime is tied to that form rather
    // than to the test.
    auto* hint = new RecordingHintWindow(owner);
    HintWindow = hint;
    return hint;
  }
};

TEST_F(PageEventsTest, TitleBecomesCaption) {
  TEdgeBrowserMainForm* form = NewWindow();
  ScriptedWebView* wv = WebViewOf(form);
  ASSERT_NE(wv, nullptr);
  EXPECT_EQ(form->Caption(), u"Main Form");
  // The caption takes the title text as given, non-ASCII characters included.
  wv->RaiseDocumentTitleChanged(u"ページ «one»");
  EXPECT_EQ(form->Caption(), u"ページ «one»");
  // An empty title gives an empty caption; the caption does not fall back to "Main Form".
  wv->RaiseDocumentTitleChanged(u"");
  EXPECT_EQ(form->Caption(), u"");
}

// The percent is truncated, not rounded. For example, 0.999 gives 99.9, which is shown as 99%, and
// 0.333 gives 33.3, shown as 33%.
TEST_F(PageEventsTest, ZoomInCaptionTruncatesPercent) {
  struct Row {
    double zoom;
    const char16_t* caption;
  };
  // clang-format off
  const Row rows[] = {
      {0.5, u"Glimmerdock (Zoom: 50%)"},   {1.0, u"Glimmerdock (Zoom: 100%)"},
      {2.0, u"Glimmerdock (Zoom: 200%)"},  {0.333, u"Glimmerdock (Zoom: 33%)"},
      {1.25, u"Glimmerdock (Zoom: 125%)"}, {0.999, u"Glimmerdock (Zoom: 99%)"},
  };
  // clang-format on
  TEdgeBrowserMainForm* form = NewWindow();
  ScriptedWebView* wv = WebViewOf(form);
  ASSERT_NE(wv, nullptr);
  // Every row uses the same window. Each event must rewrite the whole caption, because the
  // expected text carries nothing over from the row before.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.zoom);
    wv->RaiseZoomFactorChanged(row.zoom);
    EXPECT_EQ(form->Caption(), row.caption);
  }
}

TEST_F(PageEventsTest, LastCaptionWriterWins) {
  TEdgeBrowserMainForm* form = NewWindow();
  ScriptedWebView* wv = WebViewOf(form);
  ASSERT_NE(wv, nullptr);
  // Zoom and title events write the same caption with nothing stored between them. The later event
  // replaces the earlier text, whichever kind it is.
  wv->RaiseZoomFactorChanged(2.0);
  wv->RaiseDocumentTitleChanged(u"Title");
  EXPECT_EQ(form->Caption(), u"Title");
  wv->RaiseZoomFactorChanged(0.5);
  EXPECT_EQ(form->Caption(), u"Glimmerdock (Zoom: 50%)");
}

TEST_F(PageEventsTest, FullScreenFollowsPermission) {
  struct Row {
    bool allowed;
    bool contains;
    TBorderStyle border;
    TWindowState state;
  };
  // clang-format off
  const Row rows[] = {
      {true, true, bsNone, wsMaximized},
      {true, false, bsSizeable, wsNormal},   // leaving: the state before is not restored
      {false, true, bsSizeable, wsNormal},   // not allowed: normal and bordered, even from maximised
      {false, false, bsSizeable, wsNormal},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "allowed " << row.allowed << " contains " << row.contains);
    // Each row gets a new window so that the flag, border and state changed by one row cannot
    // affect the next.
    TEdgeBrowserMainForm* form = NewWindow();
    ScriptedWebView* wv = WebViewOf(form);
    ASSERT_NE(wv, nullptr);
    EXPECT_TRUE(form->FFullScreenAllowed);  // the constructor allows it
    form->FFullScreenAllowed = row.allowed;
    // Start from the opposite of what the event must leave.
    form->SetBorderStyle(row.border == bsNone ? bsSizeable : bsNone);
    form->SetWindowState(row.state == wsMaximized ? wsNormal : wsMaximized);
    wv->RaiseContainsFullScreenElementChanged(row.contains);
    EXPECT_EQ(form->BorderStyle(), row.border);
    EXPECT_EQ(form->WindowState(), row.state);
  }
}

TEST_F(PageEventsTest, ContentLoadingShowsWholeIdAboveClientArea) {
  struct Row {
    UINT64 id;
    const char16_t* text;
    int width;
  };
  // The IDs cross the 32-bit boundary and reach the UINT64 maximum. Each expected text holds every
  // digit, so any narrowing of the ID would change the text.
  const Row rows[] = {
      {1, u"Navigation ID: 1", 800},
      {4294967296ull, u"Navigation ID: 4294967296", 801},  // odd width: halved toward zero
      {18446744073709551615ull, u"Navigation ID: 18446744073709551615", 640},
  };
  TEdgeBrowserMainForm* form = NewWindow();
  ScriptedWebView* wv = WebViewOf(form);
  ASSERT_NE(wv, nullptr);
  RecordingHintWindow* hint = RecordHints(form);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    // The width sets the anchor's x as width / 2 in integer division. For example, 801 gives 400,
    // the same as 800 does.
    form->SetBounds(form->Left(), form->Top(), row.width, form->Height());
    ASSERT_EQ(form->Width(), row.width);
    // The count of live CoTaskMem blocks must be the same after the event as before it. Any block
    // allocated while the event is handled must be released by the time it returns.
    const int64_t liveTexts = CoTaskMemLiveBlocks();
    // The second argument is true only for the first row. The expected text does not depend on it.
    wv->RaiseContentLoading(row.id, row.id == 1);
    EXPECT_EQ(CoTaskMemLiveBlocks(), liveTexts);

    ASSERT_FALSE(hint->shownTexts.empty());
    EXPECT_EQ(hint->shownTexts.back(), row.text);
    // The size is computed with the screen width as the limit and no extra data.
    EXPECT_EQ(hint->calcMaxWidths.back(), Screen()->Width());
    EXPECT_EQ(hint->calcData.back(), nullptr);
    const int caption = form->GetSystemMetrics(SM_CYCAPTION);
    EXPECT_GT(caption, 0);
    // The anchor is half the client width across and two caption heights above the client area's
    // top edge. For example, with width 800 and a 23-pixel caption, it is client point (400, -46)
    // converted to screen coordinates.
    const POINT anchor = form->ClientToScreen(POINT{row.width / 2, -2 * caption});
    const RECT calc = hint->calcResults.back();
    const RECT shown = hint->shownRects.back();
    // The shown box is the computed rectangle moved by the anchor, with no other adjustment.
    EXPECT_EQ(shown.left, calc.left + anchor.x);
    EXPECT_EQ(shown.right, calc.right + anchor.x);
    EXPECT_EQ(shown.top, calc.top + anchor.y);
    EXPECT_EQ(shown.bottom, calc.bottom + anchor.y);
    EXPECT_GT(shown.right, shown.left);
  }
  // After the loop, the hint window's caption holds the text of the last row shown.
  EXPECT_EQ(hint->Caption(), u"Navigation ID: 18446744073709551615");
}

TEST_F(PageEventsTest, EveryWindowShowsItsHintInTheNewestHintWindow) {
  TEdgeBrowserMainForm* older = NewWindow();
  TEdgeBrowserMainForm* newer = NewWindow();
  ScriptedWebView* olderView = WebViewOf(older);
  ASSERT_NE(olderView, nullptr);
  // The recording window is installed through the newer window, yet the older window's event must
  // appear in it. The hint window is not kept per form.
  RecordingHintWindow* hint = RecordHints(newer);
  older->SetBounds(older->Left(), older->Top(), 700, older->Height());
  olderView->RaiseContentLoading(7, false);
  ASSERT_EQ(hint->shownRects.size(), 1u);
  // The anchor comes from the older window's own geometry: 700 / 2 gives x 350.
  const POINT anchor = older->ClientToScreen(POINT{350, -2 * older->GetSystemMetrics(SM_CYCAPTION)});
  EXPECT_EQ(hint->shownRects[0].left, hint->calcResults[0].left + anchor.x);
  EXPECT_EQ(hint->shownRects[0].top, hint->calcResults[0].top + anchor.y);
  EXPECT_EQ(hint->shownTexts[0], u"Navigation ID: 7");
}

TEST_F(PageEventsTest, ShowHintAtIgnoresEmptyText) {
  TEdgeBrowserMainForm* form = NewWindow();
  RecordingHintWindow* hint = RecordHints(form);
  // An empty text returns before the size is computed, so neither vector grows.
  form->ShowHintAt(u"", POINT{10, 10});
  EXPECT_TRUE(hint->calcMaxWidths.empty());
  EXPECT_TRUE(hint->shownRects.empty());
  // Negative coordinates are used as given. The rectangle is moved by (-5, 12), so its left edge
  // becomes calc.left - 5.
  form->ShowHintAt(u"x", POINT{-5, 12});
  ASSERT_EQ(hint->shownRects.size(), 1u);
  EXPECT_EQ(hint->shownRects[0].left, hint->calcResults[0].left - 5);
  EXPECT_EQ(hint->shownRects[0].bottom, hint->calcResults[0].bottom + 12);
}

TEST_F(PageEventsTest, CapturePreviewBoxes) {
  struct Row {
    HRESULT result;
    const char16_t* text;
  };
  // S_FALSE counts as success like S_OK. Both failure codes give the same failure text.
  const Row rows[] = {
      {S_OK, u"Preview captured successfully"},
      {S_FALSE, u"Preview captured successfully"},
      {E_FAIL, u"Preview not captured successfully"},
      {E_ACCESSDENIED, u"Preview not captured successfully"},
  };
  TEdgeBrowserMainForm* form = NewWindow();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.result);
    dialogs->ClearRecords();
    form->EdgeBrowser->OnCapturePreviewCompleted(form->EdgeBrowser, row.result);
    ASSERT_EQ(dialogs->Records().size(), 1u);
    const auto& box = dialogs->Records()[0];
    EXPECT_EQ(box.kind, Kind::MessageBox);
    EXPECT_EQ(box.text, row.text);
    EXPECT_EQ(box.caption, u"Preview Capture");
    // The box flags are the same whether the capture succeeded or failed.
    EXPECT_EQ(box.flags, 0x40u);
  }
}

TEST_F(PageEventsTest, DevToolsEventBoxShowsParametersUnderEventName) {
  struct Row {
    const char16_t* name;
    const char16_t* json;
  };
  const Row rows[] = {
      {u"Network.requestWillBeSent", u"{\"requestId\":\"1.2\",\"url\":\"http://127.0.0.1/ä\"}"},
      {u"Page.loadEventFired", u""},
  };
  TEdgeBrowserMainForm* form = NewWindow();
  ScriptedWebView* wv = WebViewOf(form);
  ASSERT_NE(wv, nullptr);
  for (const Row& row : rows) {
    SCOPED_TRACE(ToUtf8(row.name));
    // Each row subscribes to its own event name before raising it, so exactly one handler is
    // expected to run.
    form->EdgeBrowser->SubscribeToCDPEvent(row.name);
    dialogs->ClearRecords();
    const int64_t liveTexts = CoTaskMemLiveBlocks();
    ScriptedRaise r = wv->RaiseDevToolsProtocolEvent(row.name, row.json);
    // The name and parameter strings handed to the handler must be released before the raise
    // returns; the live block count shows any left over.
    EXPECT_EQ(CoTaskMemLiveBlocks(), liveTexts);
    EXPECT_EQ(r.handlersCalled, 1);
    ASSERT_EQ(dialogs->Records().size(), 1u);
    const auto& box = dialogs->Records()[0];
    EXPECT_EQ(box.kind, Kind::MessageBox);
    // The parameters reach the box unchanged, non-ASCII text included. An empty JSON string gives
    // an empty box text.
    EXPECT_EQ(box.text, row.json);
    EXPECT_EQ(box.caption, String(u"CDP Event Fired: ") + row.name);
    EXPECT_EQ(box.flags, 0u);
  }
}

TEST_F(PageEventsTest, WebMessageIsIgnored) {
  TEdgeBrowserMainForm* form = NewWindow();
  ScriptedWebView* wv = WebViewOf(form);
  ASSERT_NE(wv, nullptr);
  const String caption = form->Caption();
  // The handler runs but shows no box and leaves the caption as it was.
  ScriptedRaise r = wv->RaiseWebMessageReceived(u"\"hello\"", String(u"hello"));
  EXPECT_EQ(r.handlersCalled, 1);
  EXPECT_TRUE(dialogs->Records().empty());
  EXPECT_EQ(form->Caption(), caption);
}

TEST_F(PageEventsTest, CloseRequestOnFirstWindowEndsTheProgram) {
  // An application object of this test's own, whose end the test may ask for.
  OwnApplication own(Dir() + u"/tarnwick");
  TApplication& app = own.app;
  // The boxes of this private application are checked instead of the fixture's shared recorder.
  auto boxes = own.dialogs;

  TEdgeBrowserMainForm* first = nullptr;
  app.CreateForm(first);
  // Pumping lets the queued creation work run before the window is inspected.
  runtime.Pump();
  ASSERT_EQ(app.MainForm(), first);
  first->Show();
  // The address is set so that finding it in the settings file later proves the close request
  // saved it.
  first->edtAddress->SetText(u"http://127.0.0.1:1/first");
  ScriptedWebView* wv = WebViewOf(first);
  ASSERT_NE(wv, nullptr);
  // On the main form, the close request hides the window, saves the settings and asks the
  // application to terminate, with no box shown.
  wv->RaiseWindowCloseRequested();
  EXPECT_TRUE(app.Terminated());
  EXPECT_FALSE(first->Visible());
  EXPECT_NE(ReadIni().find("UrlStr=http://127.0.0.1:1/first"), std::string::npos);  // the close query saved
  EXPECT_TRUE(boxes->Records().empty());
}

TEST_F(PageEventsTest, CloseRequestOnFurtherWindowHidesIt) {
  TEdgeBrowserMainForm* first = NewWindow();
  TEdgeBrowserMainForm* further = NewWindow();
  // The second window is not the main form, so its close request must take the path that only
  // hides it.
  ASSERT_NE(Application->MainForm(), further);
  first->Show();
  further->Show();
  // The output folder is set to the test directory, so finding that path in the settings file
  // shows this window's settings were saved.
  further->EdOutpFolder->SetText(Dir());
  ScriptedWebView* wv = WebViewOf(further);
  ASSERT_NE(wv, nullptr);
  wv->RaiseWindowCloseRequested();
  EXPECT_FALSE(further->Visible());
  // The main form stays open and the application keeps running.
  EXPECT_TRUE(first->Visible());
  EXPECT_FALSE(Application->Terminated());
  EXPECT_NE(ReadIni().find(ToUtf8(Dir())), std::string::npos);
}

TEST_F(PageEventsTest, FailedCloseStaysInsideTheControl) {
  TEdgeBrowserMainForm* first = NewWindow();
  TEdgeBrowserMainForm* further = NewWindow();
  first->Show();
  further->Show();
  // A folder where the settings file should be: the close query cannot write it.
  MakeDir(ToUtf8(TPath::GetFileName(IniPath())));
  ScriptedWebView* wv = WebViewOf(further);
  ASSERT_NE(wv, nullptr);
  wv->RaiseWindowCloseRequested();
  // A failed save leaves the window visible, and the error is reported through a single error box.
  EXPECT_TRUE(further->Visible());
  EXPECT_EQ(dialogs->Count(Kind::Error), 1);
}

}  // namespace
