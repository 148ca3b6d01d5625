// The task manager under a window manager: however the user put it away
// through the window manager, the command brings it back on the screen.
#include <QApplication>
#include <QPointer>
#include <QTableWidget>
#include <QWidget>

#include <cstdlib>
#include <string>

#include "E2EWindow.h"
#include "ViewClick.h"
#include "WindowManagerDisplay.h"

namespace {

QWidget* TaskManager() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "TaskManagerWindow" && w->isVisible()) return w;
  return nullptr;
}

std::string WindowId(QWidget* w) { return std::to_string(static_cast<unsigned long>(w->winId())); }

class TaskManagerWindowTest : public EngineWindowTest {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_WINDOW_MANAGER();
    EngineWindowTest::SetUp();
    server.ServeBytes("/", "<html><head><title>Start</title></head><body>start</body></html>", "text/html");
  }
};

TEST_F(TaskManagerWindowTest, ComesBackAfterTheWindowManagerPutItAway) {
  struct Road {
    const char* name;
    // Puts the shown task manager away through the window manager.
    std::function<bool(QWidget*)> putAway;
  };
  const Road roads[] = {
      {"the title bar's close button",
       [](QWidget* w) {
         // Openbox puts the close button last in the title bar.
         const QRect frame = w->frameGeometry();
         return ClickOnTheScreen(QPoint(frame.right() - 11, frame.top() + (w->geometry().top() - frame.top()) / 2));
       }},
      {"Alt+F4",
       [](QWidget* w) {
         return std::system(("xdotool windowactivate --sync " + WindowId(w) + " key alt+F4").c_str()) == 0;
       }},
      {"the window manager's close request", [](QWidget*) { return std::system("wmctrl -F -c 'Task Manager'") == 0; }},
      {"iconified",
       [](QWidget* w) { return std::system(("xdotool windowminimize --sync " + WindowId(w)).c_str()) == 0; }},
  };

  TEdgeBrowserMainForm* form = OpenWindow("/");
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    form->mniScriptOpenTaskManagerWindow->Click();
    ASSERT_TRUE(WaitFor([] { return MappedOnScreen("Task Manager"); }, 10000)) << "not shown at first";
    QPointer<QWidget> manager = TaskManager();
    ASSERT_TRUE(manager);
    // The window manager has framed it: its title bar is known.
    ASSERT_TRUE(WaitFor([&] { return manager && manager->geometry().top() > manager->frameGeometry().top(); }, 5000));
    Spin(300);
    ASSERT_TRUE(manager) << "shown, then gone";
    ASSERT_TRUE(road.putAway(manager));
    ASSERT_TRUE(WaitFor([] { return !MappedOnScreen("Task Manager"); }, 10000)) << "still on the screen";
    Spin(300);

    form->mniScriptOpenTaskManagerWindow->Click();
    EXPECT_TRUE(WaitFor([] { return MappedOnScreen("Task Manager"); }, 10000)) << "the command showed nothing";
    // And it stays there, refreshing its table.
    Spin(1500);
    EXPECT_TRUE(MappedOnScreen("Task Manager")) << "shown, then gone";
    manager = TaskManager();
    ASSERT_TRUE(manager);
    auto* table = manager->findChild<QTableWidget*>("TaskManagerTable");
    ASSERT_NE(table, nullptr);
    EXPECT_GT(table->rowCount(), 1);
    // Put away for the next road.
    manager->close();
    ASSERT_TRUE(WaitFor([] { return !MappedOnScreen("Task Manager"); }, 10000));
  }
}

}  // namespace
