/*
 * Works on "/"-separated path texts without touching the file system. The exceptions are the
 * Exists tests, which use stat, and CreateDirectory, which creates missing folders from the top
 * down. The extension helpers share ExtensionDot, which looks only inside the last component.
 */
#include "base/Path.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "base/Exception.h"
#include "base/FileAccess.h"
#include "base/Resources.h"

namespace {

bool IsSeparator(char16_t c) { return c == u'/'; }

// stat follows links; an empty path or any stat failure counts as absent.
bool StatMode(const String& path, mode_t type) {
  struct stat st {};
  if (path.empty() || ::stat(ToFileName(path).c_str(), &st) != 0) return false;
  return (st.st_mode & S_IFMT) == type;
}

// Index of the extension's "." in the last component, or npos.
size_t ExtensionDot(const String& path) {
  // Example: "a.b/c" stops at "/" and gives npos, while "a/c.tar.gz" gives the last dot.
  for (size_t i = path.size(); i-- > 0;) {
    char16_t c = path[i];
    if (c == u'.') return i;
    if (IsSeparator(c)) break;
  }
  return String::npos;
}

}  // namespace

// This system refuses only NUL in a path; "/" is the separator.
bool TPath::HasValidPathChars(const String& path, bool useWildcards) {
  for (char16_t c : path) {
    if (c == u'\0') return false;
    if (!useWildcards && (c == u'*' || c == u'?')) return false;
  }
  return true;
}

bool TPath::HasValidFileNameChars(const String& name, bool useWildcards) {
  return HasValidPathChars(name, useWildcards) && name.find(u'/') == String::npos;
}

String TPath::ChangeExtension(const String& path, const String& ext) {
  if (!HasValidPathChars(path, true) || !HasValidFileNameChars(ext, true))
    throw EArgumentException(SInvalidCharsInPath);
  size_t dot = ExtensionDot(path);
  // Example: "a/b.txt" with ".log" keeps "a/b." and gives "a/b.log"; "a/b" with "log" gives
  // "a/b.log".
  String result = dot == String::npos ? path + u'.' : path.substr(0, dot + 1);
  result += StartsStr(u".", ext) ? ext.substr(1) : ext;
  return result;
}

String TPath::GetDirectoryName(const String& path) {
  size_t slash = path.find_last_of(u'/');
  if (slash == String::npos) return String();
  // Runs of slashes are dropped: "/usr//bin" gives "/usr". In "/x" only slashes come before the
  // name, so the result is "/".
  size_t end = path.find_last_not_of(u'/', slash);
  if (end == String::npos) return u"/";
  return path.substr(0, end + 1);
}

String TPath::GetFileName(const String& path) {
  size_t slash = path.find_last_of(u'/');
  return slash == String::npos ? path : path.substr(slash + 1);
}

String TPath::GetFileNameWithoutExtension(const String& path) {
  String name = GetFileName(path);
  size_t dot = ExtensionDot(name);
  return dot == String::npos ? name : name.substr(0, dot);
}

String TPath::GetExtension(const String& path) {
  size_t dot = ExtensionDot(path);
  // A name ending in "." counts as having no extension, so "a." gives "".
  if (dot == String::npos || dot + 1 == path.size()) return String();
  return path.substr(dot);
}

bool TPath::IsPathRooted(const String& path) { return !path.empty() && IsSeparator(path[0]); }

String TPath::Combine(const String& a, const String& b) {
  if (b.empty()) return a;
  if (a.empty() || IsPathRooted(b)) return b;
  return IsSeparator(a.back()) ? a + b : a + u'/' + b;
}

bool TFile::Exists(const String& path) { return StatMode(path, S_IFREG); }

bool TDirectory::Exists(const String& path) { return StatMode(path, S_IFDIR); }

void TDirectory::CreateDirectory(const String& path) {
  if (path.empty() || Exists(path)) return;
  String parent = TPath::GetDirectoryName(path);
  // The recursion ends at a bare name, whose parent is empty, or at "/", whose parent is itself.
  if (!parent.empty() && parent != path) CreateDirectory(parent);
  // EEXIST is accepted, so a folder that appears after the Exists test does not raise.
  if (::mkdir(ToFileName(path).c_str(), 0777) != 0 && errno != EEXIST)
    throw EInOutError(FromUtf8(std::strerror(errno)) + u": " + path);
}
