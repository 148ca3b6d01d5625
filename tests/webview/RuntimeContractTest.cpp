// The runtime contract on the scripted runtime: its deliveries run when the
// test pumps, and a Navigate runs the whole navigation as the engine does.
#include "support/RuntimeContract.h"
#include "support/ScriptedRuntime.h"

namespace {

class ScriptedDriver : public RuntimeDriver {
 public:
  ScriptedDriver() {
    runtime_.SetAutoNavigate(true);
    // The double evaluates nothing: the one script of the contract gets its value.
    runtime_.SetScriptAnswer(
        [](const String& script) { return std::pair<HRESULT, String>(S_OK, script == u"1 + 1" ? u"2" : u"null"); });
  }
  TWebViewEnvironmentOptions Options() override { return {}; }
  HWND Parent() override { return 77; }
  bool Until(const std::function<bool()>& done) override {
    while (!done())
      if (runtime_.Pump() == 0) return done();
    return true;
  }
  String PageAddress(const std::string& title) override { return u"http://127.0.0.1/" + FromUtf8(title); }

 private:
  ScriptedRuntime runtime_;
};

}  // namespace

std::unique_ptr<RuntimeDriver> MakeRuntimeDriver() { return std::make_unique<ScriptedDriver>(); }

TARNWICK_RUNTIME_CONTRACT(Scripted);
