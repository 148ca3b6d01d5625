#include "app/app.h"

#include "app/MainFormU.h"
#include "base/Exception.h"
#include "ui/Application.h"

int WinMain() {
  try {
    try {
      Application->Initialize();
      Application->SetMainFormOnTaskBar(true);
      Application->CreateForm(EdgeBrowserMainForm);
      Application->Run();
    } catch (const Exception& e) {
      Application->ShowException(e);
    } catch (...) {
      Application->ShowException(Exception(String()));
    }
  } catch (...) {
    // Nothing may leave the entry; the program ends with 0 in every case.
  }
  return 0;
}
