#pragma once
// An application object of the test's own, the global one while it lives:
// for the paths where closing the program's first window ends the loop.
#include <memory>

#include "support/ScriptedDialogs.h"
#include "ui/Application.h"

class OwnApplication {
 public:
  explicit OwnApplication(const String& exeName) : global_(Application) {
    app.SetExeName(exeName);
    Application = &app;
    dialogs = ScriptedDialogs::Install(&app);
  }
  ~OwnApplication() {
    app.DestroyForms();
    Application = global_;
  }
  OwnApplication(const OwnApplication&) = delete;
  OwnApplication& operator=(const OwnApplication&) = delete;

  TApplication app;
  std::shared_ptr<ScriptedDialogs> dialogs;

 private:
  TApplication* global_;
};
