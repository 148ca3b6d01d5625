/*
 * Gives the executable's path, read from /proc/self/exe and decoded from UTF-8, or the override
 * whenever one is set.
 */
#include "winapi/Module.h"

#include <unistd.h>

#include <climits>

namespace {
String& Override() {
  static String path;
  return path;
}
}  // namespace

String GetModuleFileName() {
  if (!Override().empty()) return Override();
  char buf[PATH_MAX];
  // readlink adds no terminating zero; n gives the length.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return String();
  return FromUtf8(std::string_view(buf, static_cast<size_t>(n)));
}

void SetModuleFileNameOverride(const String& path) { Override() = path; }
