// A page's full screen under a window manager: a click on the page enters
// it, Esc on the keyboard leaves it, and the window follows both ways.
#include <QApplication>
#include <QScreen>
#include <QWebEngineView>

#include <cstdlib>
#include <string>

#include "E2EWindow.h"
#include "ViewClick.h"
#include "WindowManagerDisplay.h"

namespace {

const char kPage[] =
    "<html><head><title>normal</title></head><body style='margin:0'>"
    "<div id=d style='width:100%;height:300px;background:#3a6'>full screen on a click</div><script>"
    "document.getElementById('d').onclick = () => document.getElementById('d').requestFullscreen();"
    "document.onfullscreenchange = () => { document.title = document.fullscreenElement ? 'full' : 'normal'; };"
    "</script></body></html>";

bool OnTheKeyboard(const char* key) { return std::system((std::string("xdotool key ") + key).c_str()) == 0; }

class FullScreenTest : public EngineWindowTest {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_WINDOW_MANAGER();
    EngineWindowTest::SetUp();
    server.ServeBytes("/", kPage, "text/html");
  }
};

TEST_F(FullScreenTest, EscLeavesThePagesFullScreenAndTheWindowFollows) {
  struct Row {
    bool allowed;
    // The window while the page is in full screen.
    TBorderStyle border;
    TWindowState state;
  };
  const Row rows[] = {
      {true, bsNone, wsMaximized},
      {false, bsSizeable, wsNormal},
  };
  TEdgeBrowserMainForm* form = OpenWindow("/");
  QWebEngineView* view = form->EdgeBrowser->Widget()->findChild<QWebEngineView*>();
  ASSERT_NE(view, nullptr);
  const QSize screen = QApplication::primaryScreen()->size();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.allowed ? "full screen allowed" : "full screen not allowed");
    form->FFullScreenAllowed = row.allowed;
    ASSERT_TRUE(WaitFor([&] { return form->Widget()->isActiveWindow(); }));
    Spin(300);
    ASSERT_TRUE(ClickOnTheScreen(view->mapToGlobal(QPoint(100, 100))));
    ASSERT_TRUE(WaitFor([&] { return form->Caption() == u"full"; })) << ToUtf8(form->Caption());
    EXPECT_TRUE(WaitFor([&] { return form->BorderStyle() == row.border && form->WindowState() == row.state; }));
    // The window manager laid the window out as asked: over the whole screen
    // without a frame, or framed and smaller than the screen.
    EXPECT_TRUE(WaitFor([&] { return (form->Widget()->frameGeometry().size() == screen) == row.allowed; }))
        << form->Widget()->frameGeometry().width() << "x" << form->Widget()->frameGeometry().height();

    ASSERT_TRUE(WaitFor([&] { return form->Widget()->isActiveWindow() && view->hasFocus(); }))
        << "the page lost the keyboard";
    Spin(200);
    ASSERT_TRUE(OnTheKeyboard("Escape"));
    EXPECT_TRUE(WaitFor([&] { return form->Caption() == u"normal"; })) << "the page is still in full screen";
    EXPECT_TRUE(WaitFor([&] { return form->BorderStyle() == bsSizeable && form->WindowState() == wsNormal; }));
    EXPECT_TRUE(WaitFor([&] {
      const QSize frame = form->Widget()->frameGeometry().size();
      return frame.width() < screen.width() && frame.height() < screen.height() &&
             form->Widget()->geometry().top() > form->Widget()->frameGeometry().top();
    })) << "the window did not come back framed";
  }
}

}  // namespace
