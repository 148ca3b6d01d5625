// Chooses the real web-view runtime and runs the program.
#include "app.h"
#include "engine/QtWebEngineRuntime.h"
#include "ui/Application.h"

int main(int argc, char** argv) {
  PrepareQtWebEngineProcess(argc, argv);
  InstallQtWebEngineRuntime();
  const int result = WinMain();
  // As the program ends every window closes its web view, while the engine
  // is still there to take the pages down.
  Application->DestroyForms();
  return result;
}
