// The View menu on the scripted runtime: its items, the bounds box, the area
// and zoom items, the focus commands.
#include <gtest/gtest.h>

#include "app/MainFormComponents.h"
#include "support/AppFixture.h"

namespace {

using Kind = ScriptedDialogs::Kind;

// Fixture with two helpers: one fixes the web-view control at a known size so that bounds texts
// can be predicted, and one clicks the bounds item and returns the text its message box showed.
class ViewMenuTest : public AppTest {
 protected:
  // A created window whose web-view control is 800 by 600.
  TEdgeBrowserMainForm* WindowWith800By600() {
    // NewWindow() with no argument is used where a finished web view is needed; the tests below
    // pass false to get a window whose web view is still being created.
    TEdgeBrowserMainForm* form = NewWindow();
    // Alignment is switched off first so that SetBounds keeps the given 800 by 600 and no layout
    // resizes the control afterwards.
    form->EdgeBrowser->SetAlign(alNone);
    form->EdgeBrowser->SetBounds(0, 29, 800, 600);
    return form;
  }
  String BoundsText(TEdgeBrowserMainForm* form) {
    // Records are cleared first so that Last can only find the box raised by this click and never
    // one left from an earlier step.
    dialogs->ClearRecords();
    form->mniViewGetBounds->Click();
    const ScriptedDialogs::Record* box = dialogs->Last(Kind::MessageBox);
    // A marker text rather than a failed assertion, so that a test can expect that no box
    // appeared, as happens when there is no web view.
    if (!box) return u"<no box>";
    EXPECT_EQ(box->caption, u"WebView Bounds");
    EXPECT_EQ(box->flags, UINT(MB_ICONINFORMATION));
    return box->text;
  }
};

// Checks the menu tree row by row: the item's position under its parent, its name and caption, no
// shortcut, not checked, and whether a click handler is attached. The Area and Zoom rows only open
// submenus, so they have no handler.
TEST_F(ViewMenuTest, ItemsCaptionsAndSubmenus) {
  // Only menu items are inspected, so a window whose web view is still being created is enough.
  TEdgeBrowserMainForm* form = NewWindow(false);
  struct Row {
    TMenuItem* parent;
    TMenuItem* item;
    const char16_t* name;
    const char16_t* caption;
    bool handler;
  };
  const Row rows[] = {
      {form->mniView, form->mniViewGetBounds, u"mniViewGetBounds", u"Get WebView Bounds", true},
      {form->mniView, form->mniViewWebViewArea, u"mniViewWebViewArea", u"WebView Area", false},
      {form->mniViewWebViewArea, form->mniViewWebViewArea25Percent, u"mniViewWebViewArea25Percent", u"25%", true},
      {form->mniViewWebViewArea, form->mniViewWebViewArea50Percent, u"mniViewWebViewArea50Percent", u"50%", true},
      {form->mniViewWebViewArea, form->mniViewWebViewArea75Percent, u"mniViewWebViewArea75Percent", u"75%", true},
      {form->mniViewWebViewArea, form->mniViewWebViewArea100Percent, u"mniViewWebViewArea100Percent", u"100%", true},
      {form->mniView, form->mniViewWebViewZoom, u"mniViewWebViewZoom", u"WebView Zoom", false},
      {form->mniViewWebViewZoom, form->mniViewWebViewZoom50Percent, u"mniViewWebViewZoom50Percent", u"0.5x", true},
      {form->mniViewWebViewZoom, form->mniViewWebViewZoom100Percent, u"mniViewWebViewZoom100Percent", u"1.0x", true},
      {form->mniViewWebViewZoom, form->mniViewWebViewZoom200Percent, u"mniViewWebViewZoom200Percent", u"2.0x", true},
      {form->mniView, form->mniViewSetFocus, u"mniViewSetFocus", u"Set Focus", true},
      {form->mniView, form->mniViewTabIn, u"mniViewTabIn", u"Tab In", true},
      {form->mniView, form->mniViewReverseTabIn, u"mniViewReverseTabIn", u"Reverse Tab In", true},
  };
  // With the position checks below, these counts make any extra, missing or reordered item fail.
  EXPECT_EQ(form->mniView->Count(), 6);
  EXPECT_EQ(form->mniViewWebViewArea->Count(), 4);
  EXPECT_EQ(form->mniViewWebViewZoom->Count(), 3);
  // One running position for each parent: slot 0 for View, 1 for WebView Area, 2 for WebView Zoom.
  // The rows of each parent are listed in menu order, so counting up walks Items(0), Items(1), and
  // so on.
  int index[3] = {0, 0, 0};
  for (const Row& row : rows) {
    SCOPED_TRACE(ToUtf8(row.name));
    ASSERT_NE(row.item, nullptr);
    // Any parent that is neither View nor the Area submenu falls into slot 2, the Zoom submenu.
    int& i = index[row.parent == form->mniView ? 0 : row.parent == form->mniViewWebViewArea ? 1 : 2];
    EXPECT_EQ(row.parent->Items(i++), row.item);
    EXPECT_EQ(row.item->Name(), row.name);
    EXPECT_EQ(row.item->Caption(), row.caption);
    EXPECT_EQ(row.item->ShortCut(), 0);
    EXPECT_FALSE(row.item->Checked());
    EXPECT_EQ(static_cast<bool>(row.item->OnClick), row.handler);
  }
}

// Each area item scales both sides by its ratio, and the result is truncated, not rounded. At 0.5,
// 800 and 600 become 400 and 300. At 0.7071 they become 565.68 and 424.26, shown as 565 and 424.
// At 0.866 they become 692.8 and 519.6, shown as 692 and 519.
TEST_F(ViewMenuTest, BoundsTextsForEachAreaOfAn800By600Control) {
  TEdgeBrowserMainForm* form = WindowWith800By600();
  // Left and Top read 0 even though the control sits at y=29, so the reported rectangle does not
  // carry the control's place on the form.
  EXPECT_EQ(BoundsText(form), u"Left:\t0\nTop:\t0\nRight:\t800\nBottom:\t600\n");
  struct Row {
    TMenuItem* item;
    double ratio;
    const char16_t* text;
  };
  const Row rows[] = {
      {form->mniViewWebViewArea25Percent, 0.5, u"Left:\t0\nTop:\t0\nRight:\t400\nBottom:\t300\n"},
      {form->mniViewWebViewArea50Percent, 0.7071, u"Left:\t0\nTop:\t0\nRight:\t565\nBottom:\t424\n"},
      {form->mniViewWebViewArea75Percent, 0.866, u"Left:\t0\nTop:\t0\nRight:\t692\nBottom:\t519\n"},
      {form->mniViewWebViewArea100Percent, 1.0, u"Left:\t0\nTop:\t0\nRight:\t800\nBottom:\t600\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.ratio);
    row.item->Click();
    // The control keeps exactly the ratio the item chose, which is why an exact double comparison
    // is used.
    EXPECT_EQ(form->EdgeBrowser->SizeRatio(), row.ratio);
    EXPECT_EQ(BoundsText(form), row.text);
  }
}

// The ratio stays through a resize: at 0.5, a 1000 by 500 control gives 500 by 250. Creating a web
// view sets the ratio back to 1.0, so the full 1000 by 500 is shown again.
TEST_F(ViewMenuTest, AreaFollowsResizesAndCreateWebViewBringsBackTheWholeArea) {
  TEdgeBrowserMainForm* form = WindowWith800By600();
  form->mniViewWebViewArea25Percent->Click();
  form->EdgeBrowser->SetBounds(0, 29, 1000, 500);
  EXPECT_EQ(BoundsText(form), u"Left:\t0\nTop:\t0\nRight:\t500\nBottom:\t250\n");
  form->mniWindowCreateWebView->Click();
  // Creation finishes asynchronously; Pump runs it to the end before the ratio is checked.
  runtime.Pump();
  EXPECT_EQ(form->EdgeBrowser->SizeRatio(), 1.0);
  EXPECT_EQ(BoundsText(form), u"Left:\t0\nTop:\t0\nRight:\t1000\nBottom:\t500\n");
}

// When get_Bounds fails, the box is still shown, with all four values 0.
TEST_F(ViewMenuTest, FailedBoundsReadShowsZeros) {
  TEdgeBrowserMainForm* form = WindowWith800By600();
  WebViewOf(form)->FailNext("get_Bounds", E_FAIL);
  EXPECT_EQ(BoundsText(form), u"Left:\t0\nTop:\t0\nRight:\t0\nBottom:\t0\n");
}

// With no web view yet, the bounds item shows no box, an area item only stores its ratio, and a
// zoom item is dropped. The creation then resets the ratio to 1.0. After Close WebView the items
// behave the same and raise no dialog at all.
TEST_F(ViewMenuTest, WithoutAWebViewBoundsShowNothingAndAreaIsOnlyKept) {
  TEdgeBrowserMainForm* form = NewWindow(false);
  EXPECT_EQ(BoundsText(form), u"<no box>");
  form->mniViewWebViewArea75Percent->Click();
  EXPECT_EQ(form->EdgeBrowser->SizeRatio(), 0.866);
  form->mniViewWebViewZoom200Percent->Click();  // no controller: ignored
  runtime.Pump();
  EXPECT_EQ(form->EdgeBrowser->SizeRatio(), 1.0) << "the creation sets the ratio back";
  // The web view created after the click has no zoom writes, so the earlier zoom click was not
  // replayed once it existed.
  EXPECT_TRUE(WebViewOf(form)->ZoomWrites().empty());

  // Closed: as without one.
  form->mniWindowCloseWebView->Click();
  EXPECT_EQ(BoundsText(form), u"<no box>");
  form->mniViewWebViewZoom50Percent->Click();
  form->mniViewSetFocus->Click();
  EXPECT_TRUE(dialogs->Records().empty());
}

// Each click writes its factor to the controller in click order. The control's ZoomFactor then
// reports the last factor written, 1.0.
TEST_F(ViewMenuTest, ZoomItemsSetTheControllersZoom) {
  TEdgeBrowserMainForm* form = NewWindow();
  ScriptedWebView* wv = WebViewOf(form);
  form->mniViewWebViewZoom200Percent->Click();
  form->mniViewWebViewZoom50Percent->Click();
  form->mniViewWebViewZoom100Percent->Click();
  EXPECT_EQ(wv->ZoomWrites(), (std::vector<double>{2.0, 0.5, 1.0}));
  EXPECT_EQ(form->EdgeBrowser->ZoomFactor(), 1.0);
  EXPECT_TRUE(dialogs->Records().empty());
}

// A single focus move with the programmatic reason, and nothing else.
TEST_F(ViewMenuTest, SetFocusMovesTheFocusIntoThePage) {
  TEdgeBrowserMainForm* form = NewWindow();
  form->mniViewSetFocus->Click();
  EXPECT_EQ(WebViewOf(form)->FocusMoves(),
            std::vector<COREWEBVIEW2_MOVE_FOCUS_REASON>{COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC});
}

// Tab In moves the focus to the next tab stop after the web-view control and Reverse Tab In to the
// previous one. The FindNextControl checks pin those neighbours, including the case where the
// address field is still disabled and the wrap-around from the log pane.
TEST_F(ViewMenuTest, TabInAndReverseTabInFollowTheTabOrderFromTheWebView) {
  TEdgeBrowserMainForm* form = NewWindow();
  form->Show();  // hidden controls cannot take the focus
  // The search the commands ask for: tab stops that can take the focus.
  EXPECT_EQ(form->FindNextControl(form->EdgeBrowser, true, true, false), form->Memo1);
  EXPECT_EQ(form->FindNextControl(form->EdgeBrowser, false, true, false), form->edtAddress);
  // Before the creation the address field is disabled: the output folder comes before.
  TEdgeBrowserMainForm* early = NewWindow(false);
  early->Show();
  EXPECT_EQ(early->FindNextControl(early->EdgeBrowser, false, true, false), early->EdOutpFolder);
  // Wrapping: past the log pane comes the output-folder field.
  EXPECT_EQ(form->FindNextControl(form->Memo1, true, true, false), form->EdOutpFolder);

  // The focus is put on the control before each command so that both searches start from the web
  // view.
  form->EdgeBrowser->SetFocus();
  form->mniViewTabIn->Click();
  EXPECT_EQ(form->ActiveControl(), form->Memo1);
  form->EdgeBrowser->SetFocus();
  form->mniViewReverseTabIn->Click();
  EXPECT_EQ(form->ActiveControl(), form->edtAddress);
}

}  // namespace
