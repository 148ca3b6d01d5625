#pragma once
// A temporary folder that stands for the program's own while a window test
// runs: the (pretended) executable and so its settings file live there, and
// the dialogs are scripted. The app and the engine window fixtures share it.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "support/Readers.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "winapi/Module.h"

class ProgramFolder {
 public:
  // Makes the folder under /tmp and points the program at it; false when the
  // folder cannot be made.
  bool Enter(const std::string& prefix) {
    folder_ = std::make_unique<TempFolder>(prefix);
    if (!*folder_) return false;
    path_ = folder_->Path();
    const String exe = FromUtf8(path_ + "/tarnwick");
    SetModuleFileNameOverride(exe);
    Application->SetExeName(exe);
    dialogs_ = ScriptedDialogs::Install();
    return true;
  }
  // Undoes Enter and removes the folder; the windows must be gone.
  void Leave() {
    Application->SetDialogService(nullptr);
    SetModuleFileNameOverride(String());
    Application->SetExeName(String());
    folder_.reset();
  }

  const std::string& Path() const { return path_; }
  std::shared_ptr<ScriptedDialogs> Dialogs() const { return dialogs_; }
  // The settings file beside the executable.
  std::string IniPath() const { return path_ + "/tarnwick.ini"; }
  void WriteIni(const std::string& bytes) const {
    std::ofstream(IniPath(), std::ios::binary | std::ios::trunc) << bytes;
  }
  std::string ReadIni() const { return ReadFile(std::filesystem::path(IniPath())); }

 private:
  std::unique_ptr<TempFolder> folder_;
  std::string path_;
  std::shared_ptr<ScriptedDialogs> dialogs_;
};
