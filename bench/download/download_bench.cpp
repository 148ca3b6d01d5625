// A large download through the custom download scenario's dialog against curl
// of the same file from the same loopback server, in one run: time, the
// program's resident memory during the download above its level before it,
// and both files compared byte for byte.
// Usage: bench_download [megabytes]
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "MainFormComponents.h"
#include "engine/QtWebEngineRuntime.h"
#include "support/HttpServer.h"
#include "ui/DialogService.h"
#include "webview/Callback.h"
#include "winapi/Module.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr size_t kBlock = 1 << 20;

// Block i of the file: its number, then bytes that differ from block to block.
void FillBlock(std::string& out, size_t index) {
  uint32_t x = 2654435761u * static_cast<uint32_t>(index + 1);
  for (size_t i = 0; i < out.size(); ++i) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    out[i] = static_cast<char>(x);
  }
  std::snprintf(out.data(), 32, "block %zu", index);
}

// Answers the download dialog with a path and nothing else.
class BenchDialogs : public TDialogService {
 public:
  explicit BenchDialogs(String path) : path_(std::move(path)) {}
  int MessageBox(const String& Text, const String&, UINT) override {
    std::fprintf(stderr, "box: %s\n", ToUtf8(Text).c_str());
    return IDOK;
  }
  int MessageDlg(const String&, TMsgDlgType, TMsgDlgButtons, int) override { return mrOk; }
  bool InputQuery(const String&, const String& Prompt, String& Value) override {
    prompt = Prompt;
    Value = path_;
    asked = true;
    return true;
  }
  bool ExecuteFileDialog(const TFileDialogRequest&, String&) override { return false; }
  void ShowError(const String& Text, const String&) override { std::fprintf(stderr, "error: %s\n", ToUtf8(Text).c_str()); }
  bool asked = false;
  String prompt;

 private:
  String path_;
};

long RssKb() {
  std::ifstream in("/proc/self/status");
  std::string key;
  long value = 0;
  while (in >> key) {
    if (key == "VmRSS:") {
      in >> value;
      return value;
    }
    in.ignore(1 << 20, '\n');
  }
  return 0;
}

bool WaitFor(const std::function<bool()>& pred, int timeoutMs) {
  QElapsedTimer t;
  t.start();
  while (!pred()) {
    if (t.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}

bool SameFiles(const fs::path& a, const fs::path& b) {
  std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
  std::string bx(kBlock, '\0'), by(kBlock, '\0');
  while (true) {
    x.read(bx.data(), kBlock);
    y.read(by.data(), kBlock);
    if (x.gcount() != y.gcount()) return false;
    if (x.gcount() == 0) return true;
    if (std::memcmp(bx.data(), by.data(), static_cast<size_t>(x.gcount())) != 0) return false;
  }
}

double RunCurl(const std::string& url, const std::string& out) {
  const auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    execlp("curl", "curl", "-s", "--noproxy", "*", "-o", out.c_str(), url.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::fprintf(stderr, "curl failed\n");
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1024;
  const size_t size = megabytes * kBlock;
  qputenv("TARNWICK_LOOPBACK_ONLY", "1");
  PrepareQtWebEngineProcess(argc, argv);
  QApplication qapp(argc, argv);
  InstallQtWebEngineRuntime();
  TApplication app;
  Application = &app;
  app.Initialize();

  char tmpl[] = "/tmp/tarnwick-bench-download-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const fs::path dir = tmpl;
  SetModuleFileNameOverride(FromUtf8((dir / "tarnwick").string()));
  app.SetExeName(FromUtf8((dir / "tarnwick").string()));
  setenv("HOME", dir.c_str(), 1);
  const fs::path ours = dir / "tarnwick.bin";
  const fs::path theirs = dir / "curl.bin";
  auto dialogs = std::make_shared<BenchDialogs>(FromUtf8(ours.string()));
  app.SetDialogService(dialogs);

  HttpServer server;
  server.ServeBytes("/", "<html><head><title>Files</title></head><body><a id=big href=/big.bin>big</a></body></html>",
                    "text/html");
  server.Get("/big.bin", [size](const httplib::Request&, httplib::Response& res) {
    res.set_header("Content-Disposition", "attachment; filename=\"big.bin\"");
    auto block = std::make_shared<std::string>(kBlock, '\0');
    res.set_content_provider(size, "application/octet-stream",
                             [block](size_t offset, size_t length, httplib::DataSink& sink) {
                               const size_t index = offset / kBlock;
                               const size_t within = offset % kBlock;
                               FillBlock(*block, index);
                               const size_t n = std::min(length, kBlock - within);
                               return sink.write(block->data() + within, n);
                             });
  });
  std::ofstream(dir / "tarnwick.ini") << "[Parm1]\r\nUrlStr=" << server.Url("/") << "\r\n";
  DownloadScenarioUri = server.UrlW("/");

  auto* form = new TEdgeBrowserMainForm(&app);
  form->Show();
  if (!WaitFor([&] { return form->EdgeBrowser->WebViewCreated() && form->Caption() == u"Files"; }, 30000)) {
    std::fprintf(stderr, "the start page did not load\n");
    return 1;
  }
  form->mniScenarioCustomDownloadDeferred->Click();
  WaitFor([] { return false; }, 1500);
  ICoreWebView2* wv = form->EdgeBrowser->DefaultInterface();

  long peak = 0;
  const long before = RssKb();
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout, [&] { peak = std::max(peak, RssKb()); });
  sampler.start(50);
  const auto start = Clock::now();
  wv->ExecuteScript(u"document.getElementById('big').click()", nullptr);
  const bool done = WaitFor([&] {
    std::error_code ec;
    return fs::exists(ours, ec) && fs::file_size(ours, ec) == size;
  }, 600000);
  const double oursSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  sampler.stop();
  if (!done || !dialogs->asked) {
    std::fprintf(stderr, "the download did not finish (dialog shown: %d)\n", dialogs->asked);
    return 1;
  }
  const double curlSeconds = RunCurl(server.Url("/big.bin"), theirs.string());
  const bool same = SameFiles(ours, theirs) && fs::file_size(theirs) == size;

  std::printf("size:            %zu bytes\n", size);
  std::printf("tarnwick:        %.2f s (dialog and transfer)\n", oursSeconds);
  std::printf("curl:            %.2f s\n", curlSeconds);
  std::printf("ratio:           %.2f (at most 1.30)\n", oursSeconds / curlSeconds);
  std::printf("resident before: %ld MB, peak during: %ld MB, above: %ld MB (at most 64)\n", before / 1024, peak / 1024,
              (peak - before) / 1024);
  std::printf("caption:         %s\n", ToUtf8(form->Caption()).c_str());
  std::printf("files identical: %s\n", same ? "yes" : "NO");
  delete form;
  std::error_code ec;
  fs::remove_all(dir, ec);
  const bool ok = same && oursSeconds <= 1.3 * curlSeconds && (peak - before) <= 64 * 1024;
  return ok ? 0 : 2;
}
