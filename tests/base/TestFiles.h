/*
 * Keeps file checks byte-exact and leaves each test's environment as it found it. TempDir makes a
 * folder under a fixed prefix, and Name turns a path in it into the String form the code under
 * test takes. WriteBytes and ReadBytes move whole files in binary mode. CodePageScope restores the
 * process-wide code page once it goes out of scope.
 */
#pragma once
// A scratch folder per test and whole-file helpers for byte-exact checks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../support/TempFolder.h"
#include "base/String.h"

class TempDir : public TempFolder {
 public:
  TempDir() : TempFolder("tarnwick-base") {
    // A folder that failed to be made marks the test failed without stopping it.
    if (!*this) ADD_FAILURE() << "mkdtemp failed";
  }
  using TempFolder::Path;
  String Name(const std::string& name) const { return FromUtf8(Path(name)); }
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  // Truncating replaces any earlier content. Binary mode keeps line ends and zero bytes as given.
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string rather than an error.
inline std::string ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Restores the narrow code page a test changed.
class CodePageScope {
 public:
  // The current code page is saved before the change so that the destructor can put it back.
  explicit CodePageScope(TCodePage cp) : saved_(SystemCodePage()) { SetSystemCodePage(cp); }
  ~CodePageScope() { SetSystemCodePage(saved_); }
  CodePageScope(const CodePageScope&) = delete;
  CodePageScope& operator=(const CodePageScope&) = delete;

 private:
  TCodePage saved_;
};
