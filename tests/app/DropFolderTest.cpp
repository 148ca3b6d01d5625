// Folders and files dropped on the output-folder field, through the form's
// own road for dropped files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <fstream>
#include <vector>

#include "base/Path.h"
#include "support/AppFixture.h"

namespace {

// Each test gets a window with its web view not yet created, a folder "out", a folder "other"
// holding pic.png, and the field set to "before", so a drop that is not taken shows as that text.
class DropFolderTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    form = NewWindow(false);
    // The count is taken after the window exists, so TearDown compares only what the tests' own
    // drops leave behind.
    liveDrops = LiveDropHandles();
    folder = MakeDir("out");
    other = MakeDir("other");
    file = TPath::Combine(other, u"pic.png");
    // The file must exist, because a dropped item that is gone is refused (see the "gone" row).
    std::ofstream(ToUtf8(file)) << "x";
    form->EdOutpFolder->SetText(u"before");
  }
  void TearDown() override {
    EXPECT_EQ(LiveDropHandles(), liveDrops);  // every drop released its handle
    AppTest::TearDown();
  }

  // The field's rectangle in the window's client coordinates.
  RECT Field() const {
    // The field sits in Panel2, so its client position is the panel's offset plus the field's own.
    const int left = form->Panel2->Left() + form->EdOutpFolder->Left();
    const int top = form->Panel2->Top() + form->EdOutpFolder->Top();
    return RECT{left, top, left + form->EdOutpFolder->Width(), top + form->EdOutpFolder->Height()};
  }
  POINT Inside() const {
    const RECT f = Field();
    return POINT{(f.left + f.right) / 2, (f.top + f.bottom) / 2};
  }
  // A real drop handle through the form's message dispatch.
  void DispatchDrop(const std::vector<String>& paths, POINT p) {
    TWMDropFiles msg;
    msg.Msg = WM_DROPFILES;
    // This handle is marked as inside the client area; the form must call DragFinish on it, which
    // TearDown checks.
    msg.Drop = CreateDropHandle(paths, p);
    form->Dispatch(&msg);
  }

  TEdgeBrowserMainForm* form = nullptr;
  int64_t liveDrops = 0;
  String folder;
  String other;
  String file;
};

TEST_F(DropFolderTest, FieldIsWhereTheFormPutsIt) {
  // The designed place of the field inside the top bar.
  EXPECT_EQ(form->EdOutpFolder->Left(), 90);
  EXPECT_EQ(form->EdOutpFolder->Top(), 4);
  EXPECT_EQ(form->EdOutpFolder->Width(), 463);
  EXPECT_EQ(form->EdOutpFolder->Height(), 24);
  // The form registered its window for drops through DragAcceptFiles.
  EXPECT_TRUE(AcceptsDroppedFiles(form->Handle()));
}

TEST_F(DropFolderTest, WhatTheFieldTakes) {
  struct Row {
    const char* name;
    std::vector<String> items;
    String expected;
  };
  // Never created, so this first item does not exist.
  const String gone = TPath::Combine(Dir(), u"gone");
  const Row rows[] = {
      {"folder", {folder}, folder},
      {"file gives its folder", {file}, other},
      {"several: only the first, a file", {file, folder}, other},
      {"several: only the first, a folder", {folder, file}, folder},
      {"first item gone", {gone, folder}, u"before"},
      {"nothing dropped", {}, u"before"},
  };
  // Each row runs both through DropFiles directly and through a WM_DROPFILES message, and the two
  // must agree.
  for (bool viaDrop : {true, false}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(testing::Message() << row.name << (viaDrop ? " (drop)" : " (dispatch)"));
      form->EdOutpFolder->SetText(u"before");
      if (viaDrop)
        form->DropFiles(row.items, Inside());
      else
        DispatchDrop(row.items, Inside());
      EXPECT_EQ(form->EdOutpFolder->Text(), row.expected);
      // Even a refused or empty drop releases its handle.
      EXPECT_EQ(LiveDropHandles(), liveDrops);
    }
  }
}

TEST_F(DropFolderTest, DropPointAgainstTheFieldsEdges) {
  const RECT f = Field();
  const int midX = (f.left + f.right) / 2;
  const int midY = (f.top + f.bottom) / 2;
  struct Row {
    const char* name;
    POINT point;
    bool taken;
  };
  // The right and bottom edges count as inside: f.right and f.bottom are taken, one pixel further
  // is not, while left and top are exact.
  const Row rows[] = {
      {"top left pixel", {f.left, f.top}, true},
      {"column just right of the field", {f.right, midY}, true},
      {"row just below the field", {midX, f.bottom}, true},
      {"corner just outside both", {f.right, f.bottom}, true},
      {"one more column right", {f.right + 1, midY}, false},
      {"one more row below", {midX, f.bottom + 1}, false},
      {"left of the field", {f.left - 1, midY}, false},
      {"above the field", {midX, f.top - 1}, false},
      {"on the label", {form->StaticText1->Left() + 5, form->StaticText1->Top() + 5}, false},
      {"in the web view's area", {midX, 300}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    form->EdOutpFolder->SetText(u"before");
    form->DropFiles({folder}, row.point);
    EXPECT_EQ(form->EdOutpFolder->Text(), row.taken ? folder : String(u"before"));
  }
}

TEST_F(DropFolderTest, PointTestTakesCornersInAscendingOrder) {
  // A control with a negative width still gives a rectangle (its corners swapped).
  form->EdOutpFolder->SetBounds(200, 4, -50, 24);
  const int left = form->Panel2->Left() + 150;
  const int top = form->Panel2->Top() + 4;
  EXPECT_TRUE(form->PointInOutputFolderEdit(form->EdOutpFolder, POINT{left, top}));
  EXPECT_TRUE(form->PointInOutputFolderEdit(form->EdOutpFolder, POINT{left + 50, top + 24}));
  EXPECT_FALSE(form->PointInOutputFolderEdit(form->EdOutpFolder, POINT{left - 1, top}));
  EXPECT_FALSE(form->PointInOutputFolderEdit(form->EdOutpFolder, POINT{left + 51, top}));
}

TEST_F(DropFolderTest, LongPathIsCutTo260AndTestedAsCut) {
  // A folder whose path is exactly 260 characters; the dropped path goes on below it.
  String base = Dir();
  String deep = base + u"/";
  while (deep.size() < 260) deep += u"d";
  // Base, a slash, then d's, cut so the folder path is exactly 260 characters long and ends in a
  // d.
  deep.resize(260);
  ASSERT_EQ(deep.back(), u'd');
  TDirectory::CreateDirectory(deep);
  const String longer = deep + u"/inner/file.png";
  // The 275-character path is cut to its first 260 characters, which is the existing folder
  // itself, so that is what the field takes.
  form->DropFiles({longer}, Inside());
  EXPECT_EQ(form->EdOutpFolder->Text(), deep);
}

TEST_F(DropFolderTest, DropOutsideTheClientAreaIsJudgedByItsPoint) {
  // A drop on the frame still reports a point; above the client area it misses the field.
  const RECT f = Field();
  TWMDropFiles msg;
  // Outside the client area and 10 pixels above it; the form still reads the point and finds it
  // outside the field.
  msg.Drop = CreateDropHandle({folder}, POINT{(f.left + f.right) / 2, -10}, false);
  form->Dispatch(&msg);
  EXPECT_EQ(form->EdOutpFolder->Text(), u"before");
}

TEST_F(DropFolderTest, QtDropOfLocalFilesTakesTheFormsRoad) {
  QWidget* window = form->Widget();
  ASSERT_NE(window, nullptr);
  // Where the client point lies in the window widget (below the menu bar).
  const POINT client = Inside();
  const POINT screen = form->ClientToScreen(client);
  // The point goes from client to screen to widget coordinates, because the window widget's origin
  // differs from the client area's (the menu bar lies above it).
  const QPoint at = window->mapFromGlobal(QPoint(screen.x, screen.y));

  struct Row {
    const char* name;
    QList<QUrl> urls;
    String expected;
  };
  const Row rows[] = {
      {"a folder", {QUrl::fromLocalFile(QString::fromStdU16String(folder))}, folder},
      {"a file, then a folder",
       {QUrl::fromLocalFile(QString::fromStdU16String(file)), QUrl::fromLocalFile(QString::fromStdU16String(folder))},
       other},
      {"no local file", {QUrl(QStringLiteral("http://127.0.0.1:1/x"))}, u"before"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    form->EdOutpFolder->SetText(u"before");
    QMimeData mime;
    mime.setUrls(row.urls);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    // A real drag enters before it drops; only local files are taken.
    EXPECT_EQ(enter.isAccepted(), row.expected != u"before");
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    EXPECT_EQ(form->EdOutpFolder->Text(), row.expected);
    // Whatever handle the Qt drop made has been released.
    EXPECT_EQ(LiveDropHandles(), liveDrops);
  }
}

}  // namespace
