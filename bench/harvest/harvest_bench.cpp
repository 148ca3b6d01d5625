// The harvest's download road against a minimal libcurl loop over the same
// addresses in the same process, both fetching from one loopback server.
// Usage: bench_harvest [images] [rounds]
#include <curl/curl.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "MainFormComponents.h"
#include "support/HttpServer.h"
#include "winapi/Module.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr size_t kImageBytes = 20 * 1024;

// Answers every dialog at once and counts what it was asked.
class CountingDialogs : public TDialogService {
 public:
  int MessageBox(const String&, const String&, UINT) override { return ++shown, IDOK; }
  int MessageDlg(const String& Msg, TMsgDlgType, TMsgDlgButtons, int) override {
    ++shown;
    std::fprintf(stderr, "dialog: %s\n", ToUtf8(Msg).c_str());
    return mrOk;
  }
  bool InputQuery(const String&, const String&, String&) override { return ++shown, false; }
  bool ExecuteFileDialog(const TFileDialogRequest&, String&) override { return ++shown, false; }
  void ShowError(const String& Text, const String&) override {
    ++shown;
    std::fprintf(stderr, "error: %s\n", ToUtf8(Text).c_str());
  }
  int shown = 0;
};

std::string ImageBytes(int i) {
  std::string body(kImageBytes, '\0');
  uint32_t x = 2654435761u * static_cast<uint32_t>(i + 1);
  for (auto& c : body) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    c = static_cast<char>(x);
  }
  return body;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

size_t WriteToFile(char* data, size_t size, size_t count, void* file) {
  return std::fwrite(data, size, count, static_cast<std::FILE*>(file)) * size;
}

// The least a program can do for the same batch: one easy handle, so one
// connection kept alive, each body written to its file as it arrives.
double RunCurlLoop(const std::vector<std::string>& urls, const fs::path& folder) {
  const auto start = Clock::now();
  CURL* easy = curl_easy_init();
  if (!easy) std::exit(1);
  curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteToFile);
  for (size_t i = 0; i < urls.size(); ++i) {
    const std::string name = (folder / ("c" + std::to_string(i) + ".png")).string();
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (!file) std::exit(1);
    curl_easy_setopt(easy, CURLOPT_URL, urls[i].c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, file);
    const CURLcode rc = curl_easy_perform(easy);
    std::fclose(file);
    if (rc != CURLE_OK) {
      std::fprintf(stderr, "libcurl failed: %s\n", curl_easy_strerror(rc));
      std::exit(1);
    }
  }
  curl_easy_cleanup(easy);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int images = argc > 1 ? std::atoi(argv[1]) : 200;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication qapp(argc, argv);
  TApplication app;
  Application = &app;
  app.Initialize();
  auto dialogs = std::make_shared<CountingDialogs>();
  app.SetDialogService(dialogs);
  // No web view is needed for the download road; its creation never ends.
  SetWebViewEnvironmentFactory([](const TWebViewEnvironmentOptions&,
                                  ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*) { return S_OK; });

  char tmpl[] = "/tmp/tarnwick-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const fs::path root = tmpl;
  const fs::path harvestDir = root / "harvest", curlDir = root / "curl";
  fs::create_directories(harvestDir);
  fs::create_directories(curlDir);
  SetModuleFileNameOverride(FromUtf8((root / "tarnwick").string()));
  app.SetExeName(FromUtf8((root / "tarnwick").string()));

  HttpServer server;
  std::vector<std::string> bodies, urls;
  for (int i = 0; i < images; ++i) {
    const std::string path = "/img/" + std::to_string(i) + ".png";
    bodies.push_back(ImageBytes(i));
    server.ServeBytes(path, bodies.back(), "image/png");
    urls.push_back(server.Url(path));
  }
  { std::ofstream(root / "tarnwick.ini") << "[Parm1]\nUrlStr=" << server.Url("/start") << "\n"; }

  auto* form = new TEdgeBrowserMainForm(&app);
  form->EdOutpFolder->SetText(FromUtf8(harvestDir.string()));
  // The window stands on the screen, as a user sees the batch.
  form->Show();
  QApplication::processEvents();
  String json = u"[";
  for (size_t i = 0; i < urls.size(); ++i) json += (i ? u",\"" : u"\"") + FromUtf8(urls[i]) + u"\"";
  json += u"]";

  std::vector<double> harvestMs, curlMs;
  int harvestConnections = 0, curlConnections = 0;
  auto runPeer = [&](int r) {
    const int beforeCurl = server.ConnectionCount();
    curlMs.push_back(RunCurlLoop(urls, curlDir));
    if (r == 0) curlConnections = server.ConnectionCount() - beforeCurl;
  };
  for (int r = 0; r < rounds; ++r) {
    // The two take turns at going first, so neither always meets a warm
    // server and page cache.
    if (r % 2 == 1) runPeer(r);
    // A fresh window per round would open a fresh client; the batch of one
    // command is what is measured, as "複数画像の取得" runs it.
    server.ResetCounts();
    const int before = server.ConnectionCount();
    form->FScriptPurpose = 3;
    const auto start = Clock::now();
    form->EdgeBrowserExecuteScript(form->EdgeBrowser, S_OK, json);
    // Until the log pane has taken and shown the batch's lines.
    QApplication::processEvents();
    harvestMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (r == 0) harvestConnections = server.ConnectionCount() - before;

    if (r % 2 == 0) runPeer(r);
  }

  // Both must have saved every body byte for byte, and the log must hold
  // every address's block.
  int bad = 0;
  for (int i = 0; i < images; ++i) {
    if (ReadFile(harvestDir / (std::to_string(i) + ".png")) != bodies[i]) ++bad;
    if (ReadFile(curlDir / ("c" + std::to_string(i) + ".png")) != bodies[i]) ++bad;
  }
  const int logLines = form->Memo1->Lines().Count();

  const double h = Median(harvestMs), c = Median(curlMs);
  std::printf("images: %d of %zu bytes, rounds: %d (medians)\n", images, kImageBytes, rounds);
  std::printf("harvest (DownloadImage through NetHTTPRequest1): %.1f ms, %d TCP connection(s) in the first batch\n",
              h, harvestConnections);
  std::printf("libcurl loop, same process, one easy handle:     %.1f ms, %d TCP connection(s)\n", c,
              curlConnections);
  std::printf("ratio harvest / libcurl loop: %.2f\n", h / c);
  std::printf("log lines of the last batch: %d, files that differ: %d, dialogs: %d\n", logLines, bad,
              dialogs->shown);

  app.DestroyForms();
  fs::remove_all(root);
  return bad == 0 && dialogs->shown == 0 && logLines == 1 + 7 * images ? 0 : 1;
}
