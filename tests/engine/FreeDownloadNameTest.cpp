// The free name a download nobody takes over gets in the download folder:
// taken names get a number before the extension, names too long for the
// file system lose the end of their base and keep the extension.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "engine/EngineDownloads.h"

namespace {

// A name's length as the file system counts it (UTF-8 bytes; 255 on ext4 and tmpfs).
int Bytes(const QString& name) { return static_cast<int>(QFile::encodeName(name).size()); }

QString Repeat(const char* utf8, int n) { return QString::fromUtf8(utf8).repeated(n); }

TEST(FreeDownloadName, TakenNamesGetANumberBeforeTheExtension) {
  struct Case {
    const char* name;
    std::vector<const char*> present;  // files in the folder already
    const char* free;
  } cases[] = {
      {"file.bin", {}, "file.bin"},
      {"file.bin", {"file.bin"}, "file (1).bin"},
      {"file.bin", {"file.bin", "file (1).bin"}, "file (2).bin"},
      {"file.bin", {"file (1).bin"}, "file.bin"},
      // A download under way holds its part file: that name is taken too.
      {"file.bin", {"file.bin.part"}, "file (1).bin"},
      {"file.bin", {"file.bin", "file (1).bin.part"}, "file (2).bin"},
      // Only the last extension is kept apart.
      {"archive.tar.gz", {"archive.tar.gz"}, "archive.tar (1).gz"},
      {"v1.2.3", {"v1.2.3"}, "v1.2 (1).3"},
      // No extension, a trailing dot, a hidden file's leading dot.
      {"README", {"README"}, "README (1)"},
      {"name.", {"name."}, "name. (1)"},
      {".bashrc", {".bashrc"}, ".bashrc (1)"},
      {".config.json", {".config.json"}, ".config (1).json"},
      // Case counts on this file system.
      {"File.BIN", {"file.bin"}, "File.BIN"},
      {"日本語.txt", {"日本語.txt"}, "日本語 (1).txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " with " + std::to_string(c.present.size()) + " present");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* p : c.present) {
      QFile file(QDir(dir.path()).filePath(QString::fromUtf8(p)));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString path = EngineDownloads::UniquePath(dir.path(), QString::fromUtf8(c.name));
    EXPECT_EQ(path.toStdString(), QDir(dir.path()).filePath(QString::fromUtf8(c.free)).toStdString());
  }
}

// The name and its part files (".part", and the engine's ".download" after
// it) fit the file system's 255 bytes: the base loses its end, never part of
// a character, and keeps the extension unless that leaves the base no room.
TEST(FreeDownloadName, LongNamesAreShortenedKeepingTheExtension) {
  const int room = 255 - Bytes(QStringLiteral(".part.download"));
  struct Case {
    const char* what;
    QString name;
    bool taken;
    QString free;
  } cases[] = {
      {"fits as it is", Repeat("a", room - 4) + ".bin", false, Repeat("a", room - 4) + ".bin"},
      {"one byte too long", Repeat("a", room - 3) + ".bin", false, Repeat("a", room - 4) + ".bin"},
      {"300 letters", Repeat("a", 300) + ".bin", false, Repeat("a", room - 4) + ".bin"},
      {"300 letters, taken", Repeat("a", 300) + ".bin", true, Repeat("a", room - 8) + " (1).bin"},
      {"three bytes a character", Repeat("日", 100) + ".bin", false, Repeat("日", (room - 4) / 3) + ".bin"},
      {"no extension", Repeat("b", 300), false, Repeat("b", room)},
      {"an extension that leaves no room is part of the name", "a." + Repeat("x", 300), false,
       "a." + Repeat("x", room - 2)},
      {"the extension of a long name with dots", Repeat("c.", 150) + "tar.gz", false,
       (Repeat("c.", 150) + "tar").left(room - 3) + ".gz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    if (::pathconf(QFile::encodeName(dir.path()).constData(), _PC_NAME_MAX) != 255)
      GTEST_SKIP() << "the temporary folder's file system does not take 255-byte names";
    if (c.taken) {
      // What the first download of that name got.
      QFile first(EngineDownloads::UniquePath(dir.path(), c.name));
      ASSERT_TRUE(first.open(QIODevice::WriteOnly)) << first.errorString().toStdString();
    }
    const QString path = EngineDownloads::UniquePath(dir.path(), c.name);
    const QString name = QFileInfo(path).fileName();
    EXPECT_EQ(name.toStdString(), c.free.toStdString());
    EXPECT_LE(Bytes(name + ".part.download"), 255);
    // The name and its part files can be made.
    for (const char* suffix : {"", ".part", ".part.download"}) {
      QFile file(path + suffix);
      EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << suffix << ": " << file.errorString().toStdString();
    }
  }
}

}  // namespace
