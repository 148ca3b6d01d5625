/*
 * Builds, in one constructor, a form laid out like the main window: a top panel with a label and a
 * folder field, a status bar along the bottom, and a client panel holding a toolbar, a browser, a
 * memo and a splitter. Every control is created with the form as its owner and is kept in a public
 * pointer field, so a test can read sizes, alignment and tab order straight from the fields once
 * construction is done.
 */
#pragma once
// A window laid out like the program's main window, for layout tests.
#include "ui/EdgeBrowser.h"
#include "ui/Edit.h"
#include "ui/Form.h"
#include "ui/Memo.h"
#include "ui/Panel.h"
#include "ui/Splitter.h"
#include "ui/StaticText.h"
#include "ui/StatusBar.h"
#include "ui/ToolBar.h"
#include "ui/ToolButton.h"

struct BrowserLayout {
  explicit BrowserLayout(TComponent* owner) {
    form = new TForm(owner);
    // The client size of 781 by 690 is the space that the top, bottom and client-aligned controls
    // below divide among themselves.
    form->SetClientWidth(781);
    form->SetClientHeight(690);
    // Panel1 first, so that the tab order has to be set to put Panel2 first.
    Panel1 = new TPanel(form);
    Panel1->SetParent(form);
    Panel1->SetBevelOuter(bvLowered);
    Panel1->SetAlign(alClient);
    Panel2 = new TPanel(form);
    Panel2->SetParent(form);
    Panel2->SetBevelOuter(bvLowered);
    // The height of 29 leaves room for the folder field, which starts at top 4 and is 24 high, so
    // it ends at 28.
    Panel2->SetHeight(29);
    Panel2->SetAlign(alTop);
    Panel2->SetTabOrder(0);
    StaticText1 = new TStaticText(form);
    StaticText1->SetParent(Panel2);
    StaticText1->SetBounds(16, 8, 77, 20);
    EdOutpFolder = new TEdit(form);
    EdOutpFolder->SetParent(Panel2);
    EdOutpFolder->SetBounds(90, 4, 463, 24);
    StatusBar1 = new TStatusBar(form);
    StatusBar1->SetParent(form);
    StatusBar1->SetHeight(19);
    StatusBar1->SetAlign(alBottom);

    tbToolbar = new TToolBar(form);
    tbToolbar->SetParent(Panel1);
    tbToolbar->SetHeight(29);
    tbToolbar->SetAlign(alTop);
    tbToolbar->SetButtonWidth(55);
    tbToolbar->SetButtonHeight(24);
    tbToolbar->SetShowCaptions(true);
    tbToolbar->SetWrapable(false);
    // Each button is given its left offset before its parent. With a button width of 55, the
    // offsets are 0, 55, 110 and 165.
    auto button = [&](const char16_t* caption, int left) {
      auto* b = new TToolButton(form);
      b->SetLeft(left);
      b->SetParent(tbToolbar);
      b->SetCaption(caption);
      return b;
    };
    tbBack = button(u"Back", 0);
    tbForward = button(u"Forward", 55);
    tbReload = button(u"Reload", 110);
    tbCancel = button(u"Cancel", 165);
    edtAddress = new TEdit(form);
    // The address field starts at 220, after the fourth button (165 + 55), and is 121 wide, so it
    // ends at 341, where the Go button begins.
    edtAddress->SetBounds(220, 0, 121, 24);
    edtAddress->SetParent(tbToolbar);
    tbGo = button(u"Go", 341);

    EdgeBrowser = new TEdgeBrowser(form);
    EdgeBrowser->SetParent(Panel1);
    EdgeBrowser->SetAlign(alClient);
    // The first bottom control stacks lowest.
    Memo1 = new TMemo(form);
    Memo1->SetParent(Panel1);
    Memo1->SetHeight(168);
    Memo1->SetAlign(alBottom);
    Splitter1 = new TSplitter(form);
    Splitter1->SetParent(Panel1);
    // This three-pixel bar is aligned to the bottom after the memo, so it sits between the browser
    // and the memo.
    Splitter1->SetHeight(3);
    Splitter1->SetAlign(alBottom);
  }

  TForm* form;
  TPanel *Panel1, *Panel2;
  TStaticText* StaticText1;
  TEdit *EdOutpFolder, *edtAddress;
  TStatusBar* StatusBar1;
  TToolBar* tbToolbar;
  TToolButton *tbBack, *tbForward, *tbReload, *tbCancel, *tbGo;
  TEdgeBrowser* EdgeBrowser;
  TMemo* Memo1;
  TSplitter* Splitter1;
};
