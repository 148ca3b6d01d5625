#pragma once
// Path texts and file-system tests of the run-time library, by this
// system's rules: "/" separates, and only NUL is refused in a path.
#include "String.h"

class TPath {
 public:
  static constexpr char16_t DirectorySeparatorChar = u'/';
  static constexpr char16_t ExtensionSeparatorChar = u'.';

  // Replaces the extension (or appends one) after the last "." of the last
  // path component. One leading "." of ext is dropped. Raises
  // EArgumentException (SInvalidCharsInPath) when the path holds NUL or ext
  // holds NUL or "/".
  static String ChangeExtension(const String& path, const String& ext);
  // The folder part without its trailing "/"; "/" for an item at the root;
  // "" for a bare name.
  static String GetDirectoryName(const String& path);
  // After the last "/".
  static String GetFileName(const String& path);
  static String GetFileNameWithoutExtension(const String& path);
  // ".ext" of the last component, or "" when it has none.
  static String GetExtension(const String& path);
  // a + "/" + b with one separator between; an absolute b wins; an empty side
  // gives the other.
  static String Combine(const String& a, const String& b);
  // No NUL (and, unless wildcards are allowed, none of '*' and '?').
  static bool HasValidPathChars(const String& path, bool useWildcards);
  // The same, and no "/".
  static bool HasValidFileNameChars(const String& name, bool useWildcards);
  static bool IsPathRooted(const String& path);
};

class TFile {
 public:
  // A regular file, links followed.
  static bool Exists(const String& path);
};

class TDirectory {
 public:
  // A folder, links followed.
  static bool Exists(const String& path);
  // Creates the folder and its missing parents; raises EInOutError.
  static void CreateDirectory(const String& path);
};
