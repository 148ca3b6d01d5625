/*
 * Checks how the browser form's controls are laid out and looked up. Aligned panels, toolbar,
 * splitter and memo stack inside the client area and follow every resize. Handles resolve back to
 * their widgets, but only top-level windows become native. The toolbar positions its buttons, the
 * splitter resizes the log within minimums, and hidden aligned controls give up their room. Tab
 * order and Qt's focus chain agree.
 */
#include <QWidget>
#include <algorithm>
#include <vector>

#include "BrowserLayout.h"
#include "UiFixture.h"
#include "qt/WindowHandle.h"

namespace {
struct Box {
  int l, t, w, h;
};
void ExpectBounds(const TControl* c, Box b, const char* what) {
  EXPECT_EQ(c->Left(), b.l) << what;
  EXPECT_EQ(c->Top(), b.t) << what;
  EXPECT_EQ(c->Width(), b.w) << what;
  EXPECT_EQ(c->Height(), b.h) << what;
}
}  // namespace

class LayoutTest : public UiTest {};

// For 781x690: Panel2 is 29 high at top, StatusBar1 starts at 671, Panel1 spans 29..671 (642
// high). Inside it, bottom is 641: Memo1 is at 473 and 168 high, Splitter1 at 470, and EdgeBrowser
// at 30 and 440 high.
TEST_F(LayoutTest, AlignedControlsStackAndFollowEveryResize) {
  BrowserLayout ui(Application);
  struct Case {
    int cw, ch;
  } cases[] = {{781, 690}, {1000, 400}, {500, 900}};
  for (const Case& c : cases) {
    ui.form->SetClientWidth(c.cw);
    ui.form->SetClientHeight(c.ch);
    SCOPED_TRACE(testing::Message() << c.cw << "x" << c.ch);
    EXPECT_EQ(ui.form->ClientWidth(), c.cw);
    EXPECT_EQ(ui.form->ClientHeight(), c.ch);
    ExpectBounds(ui.Panel2, {0, 0, c.cw, 29}, "Panel2");
    ExpectBounds(ui.StatusBar1, {0, c.ch - 19, c.cw, 19}, "StatusBar1");
    ExpectBounds(ui.Panel1, {0, 29, c.cw, c.ch - 48}, "Panel1");
    // Inside Panel1's one-pixel bevel.
    int inner = c.cw - 2, bottom = c.ch - 48 - 1;
    ExpectBounds(ui.tbToolbar, {1, 1, inner, 29}, "tbToolbar");
    ExpectBounds(ui.Memo1, {1, bottom - 168, inner, 168}, "Memo1");
    ExpectBounds(ui.Splitter1, {1, bottom - 171, inner, 3}, "Splitter1");
    ExpectBounds(ui.EdgeBrowser, {1, 30, inner, bottom - 171 - 30}, "EdgeBrowser");
    // The unaligned field keeps its designed place and size.
    ExpectBounds(ui.EdOutpFolder, {90, 4, 463, 24}, "EdOutpFolder");
    // The widgets are where the controls say.
    EXPECT_EQ(ui.EdgeBrowser->Widget()->geometry(), QRect(1, 30, inner, bottom - 201));
    // The host of the web view is told its size on every resize.
    EXPECT_EQ(ui.EdgeBrowser->HostBounds(), (RECT{0, 0, inner, bottom - 201}));
  }
  // The web view's host window is the browser control's own handle, which resolves to its widget.
  EXPECT_EQ(ui.EdgeBrowser->HostWindow(), ui.EdgeBrowser->Handle());
  EXPECT_NE(ui.EdgeBrowser->HostWindow(), 0u);
  EXPECT_EQ(WindowHandle::Find(ui.EdgeBrowser->HostWindow()), ui.EdgeBrowser->Widget());
}

// A child's handle must not give it (and so all its ancestors) a native
// window: Qt would then paint and compose each of them apart.
TEST_F(LayoutTest, HandlesFindTheirWidgetsAndOnlyWindowsAreNative) {
  BrowserLayout ui(Application);
  struct Case {
    const char* name;
    TControl* control;
    bool window;
  } cases[] = {{"form", ui.form, true},
               {"Panel1", ui.Panel1, false},
               {"EdgeBrowser", ui.EdgeBrowser, false},
               {"edtAddress", ui.edtAddress, false}};
  std::vector<HWND> seen;
  for (const Case& c : cases) {
    const HWND handle = c.control->Handle();
    ASSERT_NE(handle, 0u) << c.name;
    EXPECT_EQ(c.control->Handle(), handle) << c.name;
    EXPECT_TRUE(c.control->HandleAllocated()) << c.name;
    EXPECT_EQ(WindowHandle::Find(handle), c.control->Widget()) << c.name;
    // Only the form has a native window id; child handles are non-native identifiers.
    EXPECT_EQ(c.control->Widget()->internalWinId() != 0, c.window) << c.name;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), handle), 0) << c.name;
    seen.push_back(handle);
  }
  // Memo1 was never asked for a handle, and HandleAllocated does not create one.
  EXPECT_FALSE(ui.Memo1->HandleAllocated());
  EXPECT_EQ(WindowHandle::Find(0), nullptr);
  // An id carrying the own-id bit but never handed out resolves to nothing.
  EXPECT_EQ(WindowHandle::Find(WindowHandle::kOwnIdBit | 0xFFFFFFu), nullptr);
  // A widget that is gone is not found any more.
  auto* extra = new TEdit(ui.form);
  extra->SetParent(ui.Panel2);
  const HWND gone = extra->Handle();
  EXPECT_EQ(WindowHandle::Find(gone), extra->Widget());
  delete extra;
  // Deleting the control unregisters its handle.
  EXPECT_EQ(WindowHandle::Find(gone), nullptr);
}

TEST_F(LayoutTest, ToolBarLinesItsControlsUpAndMovesThoseAfterAResizedOne) {
  BrowserLayout ui(Application);
  EXPECT_EQ(ui.tbGo->Width(), 55);
  EXPECT_EQ(ui.tbGo->Height(), 24);
  struct Case {
    int editWidth, goLeft;
  } cases[] = {{121, 341}, {400, 620}, {0, 220}, {-50, 170}};
  for (const Case& c : cases) {
    ui.edtAddress->SetWidth(c.editWidth);
    EXPECT_EQ(ui.edtAddress->Width(), c.editWidth) << "no clamping";
    EXPECT_EQ(ui.edtAddress->Left(), 220);
    // tbGo sits right after the edit: 220 + width. For example, 121 gives 341 and -50 gives 170,
    // so negative widths are not clamped in the layout.
    EXPECT_EQ(ui.tbGo->Left(), c.goLeft) << c.editWidth;
    // tbCancel lies before the edit, so its position never changes.
    EXPECT_EQ(ui.tbCancel->Left(), 165);
  }
  EXPECT_EQ(ui.edtAddress->Widget()->width(), 0) << "a negative width shows as none";
}

TEST_F(LayoutTest, SplitterResizesTheLogAndKeepsAMinimum) {
  BrowserLayout ui(Application);
  int browserHeight = ui.EdgeBrowser->Height();
  EXPECT_EQ(ui.Splitter1->FindControl(), ui.Memo1);
  ui.Splitter1->MoveBy(-40);  // dragged up
  // Memo1 starts 168 high; dragging the splitter up 40 gives 208, taken from EdgeBrowser.
  EXPECT_EQ(ui.Memo1->Height(), 208);
  EXPECT_EQ(ui.EdgeBrowser->Height(), browserHeight - 40);
  EXPECT_EQ(ui.Splitter1->Top() + 3, ui.Memo1->Top());
  ui.Splitter1->MoveBy(1000);  // far down
  // Far moves are clamped so that neither side drops below MinSize.
  EXPECT_EQ(ui.Memo1->Height(), ui.Splitter1->MinSize());
  ui.Splitter1->MoveBy(-5000);  // far up: the web view keeps its minimum
  EXPECT_EQ(ui.EdgeBrowser->Height(), ui.Splitter1->MinSize());
}

TEST_F(LayoutTest, HiddenAlignedControlGivesUpItsRoom) {
  BrowserLayout ui(Application);
  int top = ui.Panel1->Top();
  ui.Panel2->SetVisible(false);
  // Hidden, Panel2's 29 rows go to Panel1; shown again, Panel1 returns to its old top.
  EXPECT_EQ(ui.Panel1->Top(), 0);
  ui.Panel2->SetVisible(true);
  EXPECT_EQ(ui.Panel1->Top(), top);
}

TEST_F(LayoutTest, TabOrderPutsPanel2FirstAndSearchWraps) {
  BrowserLayout ui(Application);
  ui.form->Show();
  std::vector<TWinControl*> order;
  for (TWinControl* c : ui.form->TabOrderList())
    if (c->TabStop()) order.push_back(c);
  std::vector<TWinControl*> expected{ui.EdOutpFolder, ui.edtAddress, ui.EdgeBrowser, ui.Memo1};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(ui.Panel2->TabOrder(), 0);
  EXPECT_EQ(ui.Panel1->TabOrder(), 1);

  struct Case {
    TWinControl* from;
    bool forward;
    TWinControl* to;
  } cases[] = {
      {ui.EdgeBrowser, true, ui.Memo1},
      {ui.Memo1, true, ui.EdOutpFolder},  // wraps
      {ui.EdgeBrowser, false, ui.edtAddress},
      {ui.EdOutpFolder, false, ui.Memo1},  // wraps backwards
  };
  // With wrap on, forward from the last stop goes to the first, and backward from the first goes
  // to the last.
  for (const Case& c : cases) EXPECT_EQ(ui.form->FindNextControl(c.from, c.forward, true, false), c.to);
  // Disabled controls do not count.
  ui.edtAddress->SetEnabled(false);
  // Disabled edtAddress is skipped, so backward from EdgeBrowser lands on EdOutpFolder.
  EXPECT_EQ(ui.form->FindNextControl(ui.EdgeBrowser, false, true, false), ui.EdOutpFolder);

  // Qt's own tab chain follows the same order.
  std::vector<QWidget*> chain;
  QWidget* w = ui.EdOutpFolder->Widget();
  // The focus chain is circular, so the walk stops after 200 steps or once all four widgets are
  // seen, keeping each widget's first occurrence.
  for (int i = 0; i < 200 && chain.size() < 4; ++i, w = w->nextInFocusChain())
    if (w == ui.EdOutpFolder->Widget() || w == ui.edtAddress->Widget() || w == ui.EdgeBrowser->Widget() ||
        w == ui.Memo1->Widget())
      if (std::find(chain.begin(), chain.end(), w) == chain.end()) chain.push_back(w);
  std::vector<QWidget*> expectedChain{ui.EdOutpFolder->Widget(), ui.edtAddress->Widget(), ui.EdgeBrowser->Widget(),
                                      ui.Memo1->Widget()};
  EXPECT_EQ(chain, expectedChain);
}
