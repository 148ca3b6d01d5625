// The runtime contract on the real engine: a web view on a shown widget,
// pages served on 127.0.0.1, deliveries through the Qt event loop.
#include <QWidget>

#include <filesystem>

#include "EngineFixture.h"
#include "support/RuntimeContract.h"

namespace {

// Gives the shared runtime contract a fresh user-data folder, a shown 800x600 parent widget and
// pages from its own HTTP server.
class EngineDriver : public RuntimeDriver {
 public:
  EngineDriver() {
    char tmpl[] = "/tmp/tarnwick-contract-XXXXXX";
    // mkdtemp fills in the XXXXXX and creates the folder; if it fails, folder_ stays empty and
    // Options passes an empty UserDataFolder.
    if (mkdtemp(tmpl)) folder_ = tmpl;
    host_.resize(800, 600);
    host_.show();
  }
  ~EngineDriver() override {
    host_.hide();
    // Lets queued events run after hiding, before the folder is removed; the error_code overload
    // of remove_all reports failure without throwing.
    Spin(100);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  TWebViewEnvironmentOptions Options() override {
    TWebViewEnvironmentOptions options;
    options.UserDataFolder = FromUtf8(folder_);
    return options;
  }
  HWND Parent() override { return static_cast<HWND>(host_.winId()); }
  bool Until(const std::function<bool()>& done) override { return WaitFor(done, 20000); }
  // The title becomes the path, the page title and the body: "A" is served at /A with title A and
  // body A.
  String PageAddress(const std::string& title) override {
    const std::string path = "/" + title;
    server_.ServeBytes(path,
                       "<!doctype html><html><head><title>" + title + "</title></head><body>" + title +
                           "</body></html>",
                       "text/html");
    return FromUtf8(server_.Url(path));
  }

 private:
  std::string folder_;
  QWidget host_;
  HttpServer server_;
};

}  // namespace

std::unique_ptr<RuntimeDriver> MakeRuntimeDriver() { return std::make_unique<EngineDriver>(); }

TARNWICK_RUNTIME_CONTRACT(Engine);
