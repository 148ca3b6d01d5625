/*
 * Tests TPath, TFile and TDirectory under the rules of a system where "/" is the only separator.
 * It covers ChangeExtension, the valid-character checks, splitting a path into folder, name and
 * extension, Combine, existence checks that follow symlinks, and creating nested folders. Rows are
 * checked in loops with the input printed on failure, and files are made in a TempDir.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "TestFiles.h"
#include "base/Exception.h"
#include "base/Path.h"
#include "base/Resources.h"

TEST(ChangeExtension, ReplacesOrSuppliesTheExtension) {
  struct Row {
    String file;
    String format;
    String result;
  };
  const Row rows[] = {
      {u"ABC", u"jpg", u"ABC.jpg"},
      {u"photo.png", u"jpg", u"photo.jpg"},
      {u"a.b.c", u"jpg", u"a.b.jpg"},
      {u"ABC", u".jpg", u"ABC.jpg"},
      {u"ABC", u"..jpg", u"ABC..jpg"},
      {u"ABC", u"tar.gz", u"ABC.tar.gz"},
      {u"ABC.", u"jpg", u"ABC.jpg"},
      {u"", u"jpg", u".jpg"},
      {u"ABC", u".", u"ABC."},
      {u"ABC", u"jpg#top", u"ABC.jpg#top"},
      {u"ABC", u"*", u"ABC.*"},  // wildcards and other file-name characters pass
      {u"ABC", u"?<>|\"", u"ABC.?<>|\""},
      {u"a?b*", u"jpg", u"a?b*.jpg"},
  };
  // Bare, in a folder, and in folders whose names hold a "." (never a
  // separator) and characters that only other systems refuse.
  const String folders[] = {u"", u"/out/", u"/out.d/", u"rel.d/", u"/q\"u<o>t|e\\.d/", u"/tab\there.d/"};
  // Each row is tried bare and after each folder, so a "." in a folder name must never be taken
  // for the dot of the extension.
  for (const auto& folder : folders) {
    for (const auto& r : rows) {
      // An empty folder with an empty file would give an empty path, which this grid leaves out.
      if (folder.empty() && r.file.empty()) continue;
      // One leading "." of the format is dropped, so "..jpg" keeps one; a trailing dot of the name
      // is replaced, so "ABC." gives "ABC.jpg".
      EXPECT_EQ(TPath::ChangeExtension(folder + r.file, r.format), folder + r.result)
          << ToUtf8(folder + r.file) << " + " << ToUtf8(r.format);
    }
  }
  EXPECT_EQ(TPath::ChangeExtension(u"/opt/tarnwick/tarnwick", u".ini"), u"/opt/tarnwick/tarnwick.ini");
  // Only the last "." after the last "/" starts the extension, so "app.d" stays.
  EXPECT_EQ(TPath::ChangeExtension(u"/opt/app.d/run.exe", u".ini"), u"/opt/app.d/run.ini");
}

TEST(ChangeExtension, RefusesOnlyWhatThisSystemRefuses) {
  struct Row {
    String path;
    String ext;
    String result;  // empty: the change raises
  };
  const Row rows[] = {
      {u"/out/A|B", u"jpg", u"/out/A|B.jpg"},
      {u"/out/A<B>", u"jpg", u"/out/A<B>.jpg"},
      {u"/out/A\"B", u"jpg", u"/out/A\"B.jpg"},
      {u"/out/A\tB\x1F", u"jpg", u"/out/A\tB\x1F.jpg"},
      {u"/o\"u|t/tarnwick", u".ini", u"/o\"u|t/tarnwick.ini"},
      // "\" is a character of the name here, not a separator.
      {u"/out/a.b\\c", u"jpg", u"/out/a.jpg"},
      {u"/out/ABC", u"a\\b", u"/out/ABC.a\\b"},
      {u"/out/ABC", u"jp\ng", u"/out/ABC.jp\ng"},
      {String(u"/out/A\0B", 8), u"jpg", u""},
      {u"/out/ABC", u"a/b", u""},
      {u"/out/ABC", u"/", u""},
      {String(u"/out/ABC"), String(u"j\0g", 3), u""},
  };
  // Only a NUL in either part, or a "/" in the extension, raises; "|", "<", the double quote, the
  // backslash, tabs and newlines are all accepted.
  for (const auto& r : rows) {
    const std::string what = ToUtf8(r.path) + " + " + ToUtf8(r.ext);
    if (!r.result.empty()) {
      EXPECT_EQ(TPath::ChangeExtension(r.path, r.ext), r.result) << what;
      continue;
    }
    try {
      TPath::ChangeExtension(r.path, r.ext);
      ADD_FAILURE() << "no exception for " << what;
    } catch (const EArgumentException& e) {
      // The message is the resource string, and its fixed text is checked as well, so a changed
      // resource makes this fail.
      EXPECT_EQ(e.Message(), SInvalidCharsInPath);
      EXPECT_EQ(e.Message(), u"パスに無効な文字が含まれています");
    }
  }
}

TEST(Path, ValidCharactersFollowThisSystem) {
  // The second argument allows wildcards: "*" and "?" pass only when it is true, while NUL fails
  // either way.
  EXPECT_TRUE(TPath::HasValidPathChars(u"/a\"b/<c>|d\\e\x01", false));
  EXPECT_FALSE(TPath::HasValidPathChars(String(u"/a\0b", 4), true));
  EXPECT_TRUE(TPath::HasValidPathChars(u"/a*?", true));
  EXPECT_FALSE(TPath::HasValidPathChars(u"/a*", false));
  EXPECT_TRUE(TPath::HasValidFileNameChars(u"a\"<>|\\b", false));
  // A "/" is not valid inside a file name, even with wildcards allowed.
  EXPECT_FALSE(TPath::HasValidFileNameChars(u"a/b", true));
}

TEST(Path, DirectoryAndFileParts) {
  struct Row {
    String path;
    String dir;
    String file;
    String ext;
  };
  const Row rows[] = {
      {u"/tmp/a/file.txt", u"/tmp/a", u"file.txt", u".txt"},
      {u"/file", u"/", u"file", u""},
      {u"file.tar.gz", u"", u"file.tar.gz", u".gz"},
      {u"/tmp/a/", u"/tmp/a", u"", u""},
      {u"/tmp//a", u"/tmp", u"a", u""},
      {u"a/b", u"a", u"b", u""},
      {u"/", u"/", u"", u""},
      {u"", u"", u"", u""},
      {u"/tmp/a.d/b", u"/tmp/a.d", u"b", u""},
      {u"/tmp/b.", u"/tmp", u"b.", u""},
      {u"/tmp/.hidden", u"/tmp", u".hidden", u".hidden"},
  };
  // GetDirectoryName drops a trailing "/" and repeated separators, keeps "/" for the root, and is
  // empty for a bare name; the extension starts at the last dot of the name, so ".hidden" is its
  // own extension and "b." has none.
  for (const auto& r : rows) {
    EXPECT_EQ(TPath::GetDirectoryName(r.path), r.dir) << ToUtf8(r.path);
    EXPECT_EQ(TPath::GetFileName(r.path), r.file) << ToUtf8(r.path);
    EXPECT_EQ(TPath::GetExtension(r.path), r.ext) << ToUtf8(r.path);
  }
  EXPECT_EQ(TPath::GetFileNameWithoutExtension(u"/a.d/photo.png"), u"photo");
}

TEST(Path, CombinePutsOneSeparatorBetween) {
  struct Row {
    String a, b, result;
  };
  const Row rows[] = {
      {u"/out", u"a.jpg", u"/out/a.jpg"},
      {u"/out/", u"a.jpg", u"/out/a.jpg"},
      {u"/out", u"/abs/x", u"/abs/x"},
      {u"", u"a", u"a"},
      {u"a", u"", u"a"},
      {u"rel", u"sub/x", u"rel/sub/x"},
  };
  // An absolute second part replaces the first, and an empty part adds no separator.
  for (const auto& r : rows) EXPECT_EQ(TPath::Combine(r.a, r.b), r.result) << ToUtf8(r.a) << " + " << ToUtf8(r.b);
}

TEST(FileSystem, ExistsFollowsLinks) {
  TempDir dir;
  WriteBytes(dir.Path("file"), "x");
  std::filesystem::create_directory(dir.Path("folder"));
  ASSERT_EQ(symlink(dir.Path("file").c_str(), dir.Path("file-link").c_str()), 0);
  ASSERT_EQ(symlink(dir.Path("folder").c_str(), dir.Path("folder-link").c_str()), 0);
  // The link points to a path that is never created.
  ASSERT_EQ(symlink(dir.Path("gone").c_str(), dir.Path("dangling").c_str()), 0);
  std::filesystem::create_directory(dir.Path("日本"));

  struct Row {
    std::string name;
    bool file;
    bool folder;
  };
  // clang-format off
  const Row rows[] = {
      {"file", true, false},        {"folder", false, true},   {"file-link", true, false},
      {"folder-link", false, true}, {"dangling", false, false}, {"missing", false, false},
      {"file/x", false, false},     {"日本", false, true},
  };
  // clang-format on
  for (const auto& r : rows) {
    // Links are followed, so each reports the kind of its target; a dangling link, a missing name
    // and a path through a file are neither.
    EXPECT_EQ(TFile::Exists(dir.Name(r.name)), r.file) << r.name;
    EXPECT_EQ(TDirectory::Exists(dir.Name(r.name)), r.folder) << r.name;
  }
  EXPECT_FALSE(TFile::Exists(u""));
  EXPECT_FALSE(TDirectory::Exists(u""));
}

TEST(FileSystem, CreateDirectoryMakesParents) {
  TempDir dir;
  TDirectory::CreateDirectory(dir.Name("a/b/c"));
  EXPECT_TRUE(TDirectory::Exists(dir.Name("a/b/c")));
  // Creating an existing folder again is not an error, but a path through a regular file raises
  // EInOutError.
  EXPECT_NO_THROW(TDirectory::CreateDirectory(dir.Name("a/b/c")));
  WriteBytes(dir.Path("f"), "");
  EXPECT_THROW(TDirectory::CreateDirectory(dir.Name("f/x")), EInOutError);
}
