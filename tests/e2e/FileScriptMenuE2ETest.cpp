// The File and Script menus on the real engine, against pages served on
// 127.0.0.1: screenshot, PDF, print dialogs, proxy, injected script, DevTools
// events and windows, and the task manager.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <thread>

#include "E2EWindow.h"
#include "engine/EngineTaskManager.h"
#include "support/Readers.h"

namespace {

using Kind = ScriptedDialogs::Kind;

// The background fills the whole viewport because the margins are zero and the height is 100%.
// Screenshots and PDFs can therefore be sampled well away from the single white line, and
// pdftotext searches for that line's text.
const char kColouredPage[] =
    "<html><head><title>Coloured</title><style>html,body{margin:0;height:100%;background:rgb(200,30,40);}"
    "p{color:white;font-size:40px;margin:0;padding:40px}</style></head>"
    "<body><p>Tarnwick prints this line</p></body></html>";

// A proxy of the test's own: answers every request with a page of its own
// and remembers each request line.
class RecordingProxy {
 public:
  // Listens on loopback with port 0, so the system picks a free port, and getsockname reads that
  // port back. The serving thread is started last, after fd_ and port_ hold their final values,
  // because Run reads fd_ at once.
  RecordingProxy() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 16);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  // stop_ is raised before the join, and Run rechecks it after each 100 ms poll, so the join waits
  // at most for that poll and any client being served. The socket is closed only after the thread
  // has ended, so Run never polls a closed descriptor.
  ~RecordingProxy() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  int Port() const { return port_; }
  // Returns a copy taken under the mutex, so callers can iterate while Run keeps appending on its
  // own thread.
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }
  bool Saw(const std::string& prefix) {
    for (const auto& l : Lines())
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  }

 private:
  // Serves one client at a time. It reads until the blank line that ends the headers, two seconds
  // of silence, or end of stream. It records the first line, answers every request with the same
  // page, then closes the connection. Anything after the headers is never read.
  void Run() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      const int client = ::accept(fd_, nullptr, nullptr);
      if (client < 0) continue;
      std::string request;
      char buf[4096];
      // A request that arrives in several reads is joined here until its header terminator is
      // present.
      while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd c{client, POLLIN, 0};
        if (::poll(&c, 1, 2000) <= 0) break;
        const ssize_t n = ::read(client, buf, sizeof buf);
        if (n <= 0) break;
        request.append(buf, static_cast<size_t>(n));
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // Keeps the text up to the first CR LF. When a client sent no CR LF, find gives npos and
        // the whole request, possibly empty, is recorded.
        lines_.push_back(request.substr(0, request.find("\r\n")));
      }
      const std::string body = "<html><head><title>via proxy</title></head><body>proxied</body></html>";
      // Content-Length and Connection: close tell the engine where the answer ends, so each
      // request uses a connection of its own.
      const std::string response =
          "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
          "\r\nConnection: close\r\n\r\n" + body;
      ssize_t ignored = ::write(client, response.data(), response.size());
      (void)ignored;
      ::close(client);
    }
  }
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Collects the command's standard output until end of stream and answers it. An empty string comes
// back when popen fails. The exit status is not looked at, so callers judge success by the output
// alone.
std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

// Allows 6 per channel. For example, (204, 26, 40) counts as near (200, 30, 40), and (207, 30, 40)
// does not.
bool Near(QRgb pixel, int r, int g, int b) {
  return std::abs(qRed(pixel) - r) <= 6 && std::abs(qGreen(pixel) - g) <= 6 && std::abs(qBlue(pixel) - b) <= 6;
}

// Skips hidden windows, so a dialog that was closed but still exists no longer counts.
// qobject_cast gives null for a widget of another type with the same name.
template <class W>
W* VisibleTopLevel(const QString& objectName) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->objectName() == objectName)
      if (auto* cast = qobject_cast<W*>(w)) return cast;
  return nullptr;
}

// Needs both the %PDF header and the %%EOF trailer, so a file that is still being written, with a
// header but no trailer yet, is not yet complete.
bool PdfComplete(const std::string& path) {
  const std::string bytes = ReadFile(path);
  return bytes.rfind("%PDF", 0) == 0 && bytes.find("%%EOF") != std::string::npos;
}

// The first page of a PDF drawn by poppler, as an image.
QImage FirstPage(const std::string& pdf, const std::string& stem) {
  // -singlefile writes stem.png with no page-number suffix, which is the name loaded below. If the
  // tool fails, the load fails and the image stays null, which callers check with isNull.
  Shell("pdftoppm -png -r 20 -singlefile '" + pdf + "' '" + stem + "'");
  QImage page;
  page.load(QString::fromStdString(stem + ".png"));
  return page;
}

class FileScriptMenuE2E : public EngineWindowTest {
 protected:
  void SetUp() override {
    EngineWindowTest::SetUp();
    // Both pages are served before any test opens a window, since OpenWindow waits for its start
    // page to complete.
    server.ServeBytes("/coloured", kColouredPage, "text/html");
    server.ServeBytes("/", "<html><head><title>Start</title></head><body>start</body></html>", "text/html");
  }
  // The base class frees the windows first, and only then is the process-wide proxy reset.
  void TearDown() override {
    EngineWindowTest::TearDown();
    // The proxy is the process's; the next test starts without one.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::DefaultProxy));
  }
  // Scans every record on each poll, so a box that appeared before this call also satisfies it.
  bool WaitForBox(const String& caption, int timeoutMs = 20000) {
    return WaitFor(
        [&] {
          for (const auto& r : dialogs->Records())
            if (r.kind == Kind::MessageBox && r.caption == caption) return true;
          return false;
        },
        timeoutMs);
  }
};

TEST_F(FileScriptMenuE2E, SaveScreenshotWritesThePageAsPaintedUnderTheConfirmedName) {
  TEdgeBrowserMainForm* form = OpenWindow("/coloured");
  // The test confirms a name without an extension, and expects the file to be written under
  // exactly that name with no ".png" added.
  const std::string path = Dir() + "/shot";  // confirmed without ".png"
  dialogs->QueueFileName(FromUtf8(path));
  form->mniFileSaveScreenShot->Click();
  ASSERT_TRUE(WaitForBox(u"Preview Capture"));
  EXPECT_EQ(dialogs->Last(Kind::MessageBox)->text, u"Preview captured successfully");
  EXPECT_FALSE(std::filesystem::exists(path + ".png"));
  QImage image;
  ASSERT_TRUE(image.load(QString::fromStdString(path), "PNG"));
  ASSERT_GT(image.width(), 100);
  ASSERT_GT(image.height(), 100);
  // The page's background fills the picture, away from the text.
  const QRgb corner = image.pixel(image.width() - 10, image.height() - 10);
  // Three quarters down the page lies below the paragraph, which sits at the top with 40 px
  // padding. This keeps the white text out of the sample.
  const QRgb middle = image.pixel(image.width() / 2, image.height() * 3 / 4);
  EXPECT_TRUE(Near(corner, 200, 30, 40)) << std::hex << corner;
  EXPECT_TRUE(Near(middle, 200, 30, 40)) << std::hex << middle;
}

TEST_F(FileScriptMenuE2E, PrintToPdfHoldsTheTextAndTheBackground) {
  TEdgeBrowserMainForm* form = OpenWindow("/coloured");
  const std::string path = Dir() + "/page.pdf";
  dialogs->QueueFileName(FromUtf8(path));
  form->mniFilePrintToPDF->Click();
  // Waits up to 30 s, and for a complete file, not just an existing one.
  ASSERT_TRUE(WaitFor([&] { return PdfComplete(path); }, 30000));
  // A short pause after the trailer appears, before external tools read the file.
  Spin(300);
  EXPECT_NE(Shell("pdftotext '" + path + "' -").find("Tarnwick prints this line"), std::string::npos);
  const QImage page = FirstPage(path, Dir() + "/pdfpage");
  ASSERT_FALSE(page.isNull());
  // Inside the margins the page's background was printed.
  EXPECT_TRUE(Near(page.pixel(page.width() / 2, page.height() / 2), 200, 30, 40))
      << std::hex << page.pixel(page.width() / 2, page.height() / 2);
  // A successful print to PDF shows no message box at all.
  EXPECT_EQ(dialogs->Count(Kind::MessageBox), 0);
}

TEST_F(FileScriptMenuE2E, PrintDialogsPreviewThePageAndPrintToAFile) {
  TEdgeBrowserMainForm* form = OpenWindow("/coloured");
  form->mniFilePrintBrowserUI->Click();
  QPrintPreviewDialog* preview = nullptr;
  ASSERT_TRUE(
      WaitFor([&] { return (preview = VisibleTopLevel<QPrintPreviewDialog>("PrintPreviewDialog")) != nullptr; }));
  auto* widget = preview->findChild<QPrintPreviewWidget*>();
  ASSERT_NE(widget, nullptr);
  EXPECT_TRUE(WaitFor([&] { return widget->pageCount() >= 1; }));
  // Rejecting closes the preview without printing. The wait then makes sure it is hidden before
  // the system dialog is opened.
  preview->reject();
  ASSERT_TRUE(WaitFor([] { return VisibleTopLevel<QPrintPreviewDialog>("PrintPreviewDialog") == nullptr; }));

  form->mniFilePrintSystemUI->Click();
  QPrintDialog* system = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (system = VisibleTopLevel<QPrintDialog>("SystemPrintDialog")) != nullptr; }));
  const std::string path = Dir() + "/printed.pdf";
  auto* file = system->findChild<QLineEdit*>("filename");
  ASSERT_NE(file, nullptr) << "the dialog offers printing to a file";
  // The printer list is optional. The loop does not stop at a match, so when several entries
  // contain "PDF" the last one is selected.
  if (auto* printers = system->findChild<QComboBox*>("printers")) {
    for (int i = 0; i < printers->count(); ++i)
      if (printers->itemText(i).contains("PDF")) printers->setCurrentIndex(i);
  }
  file->setText(QString::fromStdString(path));
  system->accept();
  ASSERT_TRUE(WaitFor([&] { return PdfComplete(path); }, 30000));
  Spin(300);
  // The engine prints to a printer as a picture of the page.
  EXPECT_NE(Shell("pdfinfo '" + path + "'").find("Pages:           1"), std::string::npos);
  const QImage page = FirstPage(path, Dir() + "/printed");
  ASSERT_FALSE(page.isNull());
  EXPECT_TRUE(Near(page.pixel(page.width() / 2, page.height() / 2), 200, 30, 40))
      << std::hex << page.pixel(page.width() / 2, page.height() / 2);
}

TEST_F(FileScriptMenuE2E, ProxyServerCarriesThePagesRequestsAfterTheRecreation) {
  RecordingProxy proxy;
  TEdgeBrowserMainForm* form = OpenWindow("/");
  // Answers the proxy input box with the loopback address of the recording proxy.
  dialogs->QueueInput(true, FromUtf8("127.0.0.1:" + std::to_string(proxy.Port())));
  form->mniFileProxyServer->Click();
  // The re-created web view opens the page it showed (loopback: direct).
  ASSERT_TRUE(WaitForCompletions(form, 2));
  EXPECT_EQ(form->EdgeBrowser->AdditionalBrowserArguments(),
            FromUtf8("--proxy-server=127.0.0.1:" + std::to_string(proxy.Port())));
  // The server saw "/" twice, so the reload went straight to it and not through the proxy.
  EXPECT_EQ(server.RequestCount("/"), 2);

  // A host name that is no loopback name goes through the proxy.
  form->EdgeBrowser->Navigate(u"http://proxied.tarnwick.test/page");
  ASSERT_TRUE(WaitFor([&] { return proxy.Saw("GET http://proxied.tarnwick.test/page "); }))
      << (proxy.Lines().empty() ? std::string("no request") : proxy.Lines().back());
  EXPECT_TRUE(WaitFor([&] { return form->Caption() == u"via proxy"; })) << ToUtf8(form->Caption());
}

TEST_F(FileScriptMenuE2E, InjectScriptChangesThePageAndEmptiesTheLog) {
  TEdgeBrowserMainForm* form = OpenWindow("/");
  // A line is put in the log first, so that emptying it can be observed.
  form->Memo1->Lines()->Add(u"before");
  dialogs->QueueInput(true, u"document.body.textContent = 'changed by hand'; document.title = 'injected'");
  form->mniScriptInjectScript->Click();
  ASSERT_TRUE(WaitFor([&] { return form->Caption() == u"injected"; }));
  // RunScript answers JSON text, so a string value arrives with its quotes.
  EXPECT_EQ(RunScript(form, u"document.body.textContent"), u"\"changed by hand\"");
  EXPECT_TRUE(WaitFor([&] { return form->Memo1->Lines()->Count() == 0; }));
}

TEST_F(FileScriptMenuE2E, SubscribedEventOfThePageReachesItsBox) {
  server.ServeBytes("/ticks",
                    "<html><head><title>ticks</title></head><body><script>"
                    "setInterval(function(){ console.log('tick from the page'); }, 200);</script></body></html>",
                    "text/html");
  TEdgeBrowserMainForm* form = OpenWindow("/ticks");
  dialogs->QueueInput(true, u"Runtime.consoleAPICalled");
  form->mniScriptSubscribeToCDPEvent->Click();
  ASSERT_TRUE(WaitForBox(u"CDP Event Fired: Runtime.consoleAPICalled"));
  const auto* box = dialogs->Last(Kind::MessageBox);
  EXPECT_NE(ToUtf8(box->text).find("tick from the page"), std::string::npos) << ToUtf8(box->text);
  // Flags of 0 means a plain box with no buttons or icon chosen.
  EXPECT_EQ(box->flags, 0u);
  // Only the page's own messages: none of the engine's document scripts.
  for (const auto& r : dialogs->Records())
    EXPECT_EQ(ToUtf8(r.text).find("userscript:"), std::string::npos) << ToUtf8(r.text);
}

// Closing the web view ends its subscriptions: the page of the next web view
// logs on, and its events reach no box until the user subscribes again.
TEST_F(FileScriptMenuE2E, ASubscriptionEndsWithItsWebView) {
  server.ServeBytes("/ticks",
                    "<html><head><title>ticks</title></head><body><script>window.ticks = 0;"
                    "setInterval(function(){ ++window.ticks; console.log('tick from the page'); }, 100);"
                    "</script></body></html>",
                    "text/html");
  TEdgeBrowserMainForm* form = OpenWindow("/ticks");
  const String caption = u"CDP Event Fired: Runtime.consoleAPICalled";
  // Counts only boxes with this caption, so other dialogs do not disturb the comparison.
  auto boxes = [&] {
    int n = 0;
    for (const auto& r : dialogs->Records()) n += r.kind == Kind::MessageBox && r.caption == caption;
    return n;
  };
  // The page's count of its messages (-1 while none can be read).
  auto ticks = [&] {
    const std::string t = ToUtf8(RunScript(form, u"window.ticks"));
    // Checking for a leading digit keeps std::stoi from throwing. For example, "<timeout>" or
    // "null" gives -1, and "7" gives 7.
    return !t.empty() && std::isdigit(static_cast<unsigned char>(t[0])) ? std::stoi(t) : -1;
  };
  dialogs->QueueInput(true, u"Runtime.consoleAPICalled");
  form->mniScriptSubscribeToCDPEvent->Click();
  ASSERT_TRUE(WaitForBox(caption));

  // The count is taken before closing, so the wait below is for exactly one more completion, from
  // the new web view.
  const int completed = Completions(form);
  form->mniWindowCloseWebView->Click();
  form->mniWindowCreateWebView->Click();
  ASSERT_TRUE(WaitForCompletions(form, completed + 1));
  const int before = boxes();
  // The new page has logged several times meanwhile.
  ASSERT_TRUE(WaitFor([&] { return ticks() >= 5; }));
  // At least five ticks means roughly 500 ms of logging at 100 ms intervals, and still no new box.
  EXPECT_EQ(boxes(), before);

  dialogs->QueueInput(true, u"Runtime.consoleAPICalled");
  form->mniScriptSubscribeToCDPEvent->Click();
  // Subscribing again on the new web view makes boxes appear once more.
  EXPECT_TRUE(WaitFor([&] { return boxes() > before; }));
}

TEST_F(FileScriptMenuE2E, DevToolsAndTaskManagerWindowsOpen) {
  TEdgeBrowserMainForm* form = OpenWindow("/coloured");
  form->mniScriptOpenDevToolsWindow->Click();
  QWidget* devTools = nullptr;
  // DevTools is found by its window title, because the search does not rely on an object name.
  ASSERT_TRUE(WaitFor([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->windowTitle() == "DevTools") devTools = w;
    return devTools != nullptr;
  }));
  devTools->close();

  form->mniScriptOpenTaskManagerWindow->Click();
  QWidget* manager = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (manager = VisibleTopLevel<QWidget>("TaskManagerWindow")) != nullptr; }));
  EXPECT_EQ(manager->windowTitle(), "Task Manager");
  auto* table = manager->findChild<QTableWidget*>("TaskManagerTable");
  auto* end = manager->findChild<QPushButton*>("TaskManagerEndProcess");
  ASSERT_NE(table, nullptr);
  ASSERT_NE(end, nullptr);

  // The page's process, as Browser Process Info tells it, is listed with the page.
  const UINT pid = form->EdgeBrowser->BrowserProcessID();
  ASSERT_NE(pid, 0u);
  int row = -1;
  ASSERT_TRUE(WaitFor([&] {
    for (int i = 0; i < table->rowCount(); ++i)
      if (table->item(i, 1) && table->item(i, 1)->text() == QString::number(pid)) row = i;
    return row >= 0;
  }));
  EXPECT_EQ(table->item(row, 0)->text(), "Renderer");
  EXPECT_TRUE(table->item(row, 2)->text().contains("Coloured")) << table->item(row, 2)->text().toStdString();
  EXPECT_TRUE(table->item(row, 3)->text().endsWith(" K"));
  // Row 0 must be this test process itself. The next lines check that its row cannot be ended.
  EXPECT_EQ(table->item(0, 1)->text(), QString::number(getpid())) << "this program comes first";
  table->selectRow(0);
  EXPECT_FALSE(end->isEnabled()) << "the program itself cannot be ended";

  // Ending it there brings the recreate question.
  dialogs->QueueAnswer(IDNO);
  // Selecting the renderer's row enables the button, and the queued No declines the recreation.
  table->selectRow(row);
  ASSERT_TRUE(end->isEnabled());
  end->click();
  ASSERT_TRUE(WaitFor([&] { return dialogs->Count(Kind::MessageBox) >= 1; }, 30000));
  EXPECT_EQ(dialogs->Last(Kind::MessageBox)->text, u"Browser process exited unexpectedly. Recreate webview?");
  // The open window refreshes by itself: the ended process leaves the table.
  EXPECT_TRUE(WaitFor(
      [&] {
        for (int i = 0; i < table->rowCount(); ++i)
          if (table->item(i, 1) && table->item(i, 1)->text() == QString::number(pid)) return false;
        return true;
      },
      10000));
  manager->close();
}

// A process's state letter and parent from /proc; state 0 when it is gone.
struct ProcEntry {
  char state = 0;
  pid_t ppid = 0;
};
// /proc/pid/stat reads "pid (comm) state ppid ...". comm may hold spaces and parentheses, so the
// last ')' is used, and the fields start two characters after it. For example, "12 (a b) S 45"
// gives state 'S' and ppid 45. A process that is gone reads empty and keeps state 0.
ProcEntry ReadProcEntry(pid_t pid) {
  ProcEntry e;
  const std::string stat = ReadFile(std::filesystem::path("/proc/" + std::to_string(pid) + "/stat"));
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return e;
  std::istringstream fields(stat.substr(close + 2));
  fields >> e.state >> e.ppid;
  return e;
}
// The process that forks the page's renderers: the renderer's parent.
pid_t ParentOf(pid_t pid) { return ReadProcEntry(pid).ppid; }
// Running, not ended and waiting to be reaped.
bool Running(pid_t pid) {
  const char state = ReadProcEntry(pid).state;
  // 'Z' is a zombie and 'X' is dead. Neither counts as running.
  return state != 0 && state != 'Z' && state != 'X';
}

TEST_F(FileScriptMenuE2E, TaskManagerRefusesToEndTheZygotesAndPagesStillLoad) {
  server.ServeBytes("/other", "<html><head><title>Other</title></head><body>other</body></html>", "text/html");
  TEdgeBrowserMainForm* form = OpenWindow("/");
  form->mniScriptOpenTaskManagerWindow->Click();
  QWidget* widget = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (widget = VisibleTopLevel<QWidget>("TaskManagerWindow")) != nullptr; }));
  // The cast allows EndProcess to be called directly, getting around the disabled button.
  auto* manager = static_cast<EngineTaskManager*>(widget);
  auto* table = manager->findChild<QTableWidget*>("TaskManagerTable");
  auto* end = manager->findChild<QPushButton*>("TaskManagerEndProcess");
  ASSERT_NE(table, nullptr);
  ASSERT_NE(end, nullptr);
  const pid_t renderer = static_cast<pid_t>(form->EdgeBrowser->BrowserProcessID());
  // The renderer's parent is the process that forks renderers. The loop below expects it among the
  // listed zygotes.
  const pid_t forker = ParentOf(renderer);
  ASSERT_GT(forker, 0);

  std::vector<std::pair<int, pid_t>> zygotes;
  ASSERT_TRUE(WaitFor([&] {
    zygotes.clear();
    for (int i = 0; i < table->rowCount(); ++i)
      if (table->item(i, 0) && table->item(i, 0)->text() == "Zygote")
        zygotes.emplace_back(i, static_cast<pid_t>(table->item(i, 1)->text().toLongLong()));
    // Waits until at least two zygote rows are listed.
    return zygotes.size() >= 2;
  }));
  bool forkerListed = false;
  // For each zygote, the button must be disabled, a click must do nothing, and a direct EndProcess
  // must return false. After 300 ms the process must still be running.
  for (const auto& [row, pid] : zygotes) {
    SCOPED_TRACE("zygote " + std::to_string(pid));
    forkerListed = forkerListed || pid == forker;
    table->selectRow(row);
    EXPECT_FALSE(end->isEnabled());
    end->click();
    EXPECT_FALSE(manager->EndProcess(pid));
    Spin(300);
    EXPECT_TRUE(Running(pid)) << "ended";
  }
  EXPECT_TRUE(forkerListed) << "the page's renderer comes from a process not listed as a zygote";
  // The renderer itself may still be ended.
  for (int i = 0; i < table->rowCount(); ++i)
    if (table->item(i, 1)->text() == QString::number(renderer)) table->selectRow(i);
  EXPECT_TRUE(end->isEnabled());

  // A page of another site needs a new renderer: the engine still makes one.
  form->EdgeBrowser->Navigate(FromUtf8("http://localhost:" + std::to_string(server.Port()) + "/other"));
  EXPECT_TRUE(WaitFor([&] { return form->Caption() == u"Other"; }, 30000)) << ToUtf8(form->Caption());
  // A new renderer id shows that the engine could still fork one.
  EXPECT_NE(static_cast<pid_t>(form->EdgeBrowser->BrowserProcessID()), renderer);
  // No recreate question appeared, so no page process was lost.
  EXPECT_EQ(dialogs->Count(Kind::MessageBox), 0);
  manager->close();
}

TEST_F(FileScriptMenuE2E, APageProcessThatCannotBeStartedAgainAsksOnceEachTime) {
  TEdgeBrowserMainForm* form = OpenWindow("/");
  // Without the process that forks renderers the engine starts no page any
  // more, for the rest of this test process (ctest runs each test alone).
  const pid_t forker = ParentOf(static_cast<pid_t>(form->EdgeBrowser->BrowserProcessID()));
  ASSERT_GT(forker, 0);
  // SIGKILL cannot be caught, so the forking process is certainly gone before the web view is
  // created.
  ASSERT_EQ(kill(forker, SIGKILL), 0);
  Spin(500);
  // The answers are used in order: Yes to the first question, which recreates the web view, and No
  // to the second, which stops the loop.
  dialogs->QueueAnswer(IDYES);
  dialogs->QueueAnswer(IDNO);
  form->mniWindowCreateWebView->Click();
  ASSERT_TRUE(WaitFor([&] { return dialogs->Count(Kind::MessageBox) >= 1; }, 30000));
  // Yes made a new web view, which failed in turn: one question more.
  ASSERT_TRUE(WaitFor([&] { return dialogs->Count(Kind::MessageBox) >= 2; }, 30000));
  // Three quiet seconds show that no third question follows the No.
  Spin(3000);
  EXPECT_EQ(dialogs->Count(Kind::MessageBox), 2);
  for (const auto& r : dialogs->Records()) EXPECT_EQ(r.text, u"Browser process exited unexpectedly. Recreate webview?");
}

}  // namespace
