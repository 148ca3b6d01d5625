// Chooses the real web-view runtime and runs the program.
#include <cstdlib>

#include "app/MainFormU.h"
#include "app/app.h"
#include "engine/QtWebEngineRuntime.h"
#include "ui/Application.h"

int main(int argc, char** argv) {
  PrepareQtWebEngineProcess(argc, argv);
  // Runs against this machine point the scenarios at pages of their own.
  if (const char* uri = std::getenv("TARNWICK_DOWNLOAD_SCENARIO_URI")) DownloadScenarioUri = FromUtf8(uri);
  if (const char* uri = std::getenv("TARNWICK_POST_SCENARIO_URI")) PostScenarioUri = FromUtf8(uri);
  InstallQtWebEngineRuntime();
  const int result = WinMain();
  // As the program ends every window closes its web view, while the engine
  // is still there to take the pages down.
  Application->DestroyForms();
  return result;
}
