/*
 * Tests that dropping files on a form reaches the form's Dispatch as a dropped-files message. This
 * happens both through the form's DropFiles call and through a real Qt drag and drop once the form
 * is registered with DragAcceptFiles. DropForm keeps every message ID it sees, reads the file
 * names and the drop point through the drag query calls, and then releases the handle, and
 * LiveDropHandles lets a test confirm that no handle is left behind.
 */
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "UiFixture.h"
#include "ui/Form.h"
#include "ui/MainMenu.h"
#include "ui/MenuItem.h"

namespace {
// Reads a dropped-files message the way the program does.
class DropForm : public TForm {
 public:
  explicit DropForm(TComponent* owner) : TForm(owner) {}
  // Every message ID is recorded, and any message other than a file drop is passed on to the base
  // Dispatch.
  void Dispatch(void* message) override {
    auto* m = static_cast<TMessage*>(message);
    messages.push_back(m->Msg);
    if (m->Msg != WM_DROPFILES) return TForm::Dispatch(message);
    auto* drop = static_cast<TWMDropFiles*>(message);
    // An index of 0xFFFFFFFF asks for the number of files instead of a name.
    UINT n = DragQueryFileW(drop->Drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < n; ++i) {
      char16_t buf[261] = {};
      // Only the returned length, not the size of the buffer, decides how many characters each
      // name keeps.
      UINT len = DragQueryFileW(drop->Drop, i, buf, 261);
      files.push_back(String(buf, len));
    }
    DragQueryPoint(drop->Drop, &point);
    // Releasing the handle here is what keeps LiveDropHandles unchanged after a drop.
    DragFinish(drop->Drop);
  }
  std::vector<UINT> messages;
  std::vector<String> files;
  POINT point;
};

void SendDrop(QWidget* target, const QList<QUrl>& urls, QPoint pos, bool* accepted) {
  QMimeData data;
  data.setUrls(urls);
  // The drop event is sent only when the drag-enter event is accepted, which matches how a real
  // drag behaves.
  QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  *accepted = enter.isAccepted();
  if (!*accepted) return;
  QDropEvent drop(QPointF(pos), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
}
}  // namespace

class DropTest : public UiTest {};

TEST_F(DropTest, DropReachesDispatchWithFilesAndPoint) {
  // The form is owned by Application and is not deleted in this test.
  auto* form = new DropForm(Application);
  int64_t live = LiveDropHandles();
  // DropFiles builds the message directly, so no DragAcceptFiles registration is needed here.
  form->DropFiles({u"/tmp/a folder", u"/tmp/b.txt"}, POINT{120, 14});
  ASSERT_EQ(form->messages, (std::vector<UINT>{WM_DROPFILES}));
  EXPECT_EQ(form->files, (std::vector<String>{u"/tmp/a folder", u"/tmp/b.txt"}));
  EXPECT_EQ(form->point.x, 120);
  EXPECT_EQ(form->point.y, 14);
  EXPECT_EQ(LiveDropHandles(), live);
}

TEST_F(DropTest, RealDropOfLocalFilesTakesTheSameRoadOnceRegistered) {
  auto* form = new DropForm(Application);
  // A menu bar moves the client area down: the point is in client coordinates.
  auto* menu = new TMainMenu(form);
  auto* item = new TMenuItem(form);
  item->SetCaption(u"&File");
  menu->Add(item);
  form->SetMenu(menu);
  form->SetClientWidth(781);
  form->SetClientHeight(690);
  // The folder address ends in a slash, but the name read back has no trailing slash.
  QList<QUrl> urls{QUrl::fromLocalFile("/tmp/drop dir/"), QUrl::fromLocalFile("/tmp/x.png")};
  bool accepted = true;

  SendDrop(form->Widget(), urls, QPoint(200, 60), &accepted);
  EXPECT_FALSE(accepted) << "not registered yet";
  EXPECT_TRUE(form->messages.empty());

  DragAcceptFiles(form->Handle(), TRUE);
  SendDrop(form->Widget(), urls, QPoint(200, 60), &accepted);
  ASSERT_TRUE(accepted);
  ASSERT_EQ(form->messages, (std::vector<UINT>{WM_DROPFILES}));
  EXPECT_EQ(form->files, (std::vector<String>{u"/tmp/drop dir", u"/tmp/x.png"}));
  // The menu height is the screen y of the client origin minus the screen y of the widget. The
  // point must come out as 60 minus that height.
  int menuHeight = form->ClientToScreen(POINT{0, 0}).y - form->Widget()->mapToGlobal(QPoint(0, 0)).y();
  EXPECT_GT(menuHeight, 0);
  EXPECT_EQ(form->point.x, 200);
  EXPECT_EQ(form->point.y, 60 - menuHeight);

  // Only local files are taken.
  SendDrop(form->Widget(), {QUrl("http://127.0.0.1/x.png")}, QPoint(10, 40), &accepted);
  EXPECT_FALSE(accepted);
  // Once the form is unregistered, local files are refused too, and the message count stays at the
  // single drop seen earlier.
  DragAcceptFiles(form->Handle(), FALSE);
  SendDrop(form->Widget(), urls, QPoint(200, 60), &accepted);
  EXPECT_FALSE(accepted);
  EXPECT_EQ(form->messages.size(), 1u);
}
