// Saves replace a file only once the new content is whole: on a real full
// file system, through links, and keeping what the old file was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "../support/FullDisk.h"
#include "TestFiles.h"
#include "base/Exception.h"
#include "base/FileAccess.h"
#include "base/IniFiles.h"
#include "base/Streams.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TMemoryStream StreamOf(const std::string& bytes) {
  TMemoryStream s;
  s.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
  return s;
}

TEST(SaveOnFullDisk, ImageKeepsTheOldFile) {
  FullDisk disk;
  if (!disk.Mounted()) GTEST_SKIP() << disk.Reason();
  const std::string path = disk.Path() + "/photo.jpg";
  const std::string old(1000, 'o');
  WriteBytes(path, old);
  ASSERT_TRUE(disk.Fill());

  const TMemoryStream bigger = StreamOf(std::string(20 * 1024, 'n'));
  try {
    bigger.SaveToFile(FromUtf8(path));
    ADD_FAILURE() << "the save into a full file system succeeded";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), u"Cannot create file \"" + FromUtf8(path) + u"\". No space left on device");
  }
  EXPECT_EQ(ReadBytes(path), old);
  // Nor does a file that did not stand there before leave anything.
  EXPECT_THROW(bigger.SaveToFile(FromUtf8(disk.Path() + "/new.jpg")), EFCreateError);
  EXPECT_EQ(Names(disk.Path()), (std::vector<std::string>{"filler", "photo.jpg"})) << "no leftover";

  disk.Free();
  bigger.SaveToFile(FromUtf8(path));
  EXPECT_EQ(ReadBytes(path), std::string(20 * 1024, 'n'));
  EXPECT_EQ(Names(disk.Path()), std::vector<std::string>{"photo.jpg"});
}

TEST(SaveOnFullDisk, SettingsFileKeepsEverySection) {
  FullDisk disk;
  if (!disk.Mounted()) GTEST_SKIP() << disk.Reason();
  const std::string path = disk.Path() + "/tarnwick.ini";
  std::string old = "[Other]\r\n";
  for (int i = 0; i < 100; ++i) old += "Key" + std::to_string(i) + "=value of another program\r\n";
  old += "\r\n[Parm1]\r\nOutpFolder=/out\r\nUrlStr=http://127.0.0.1/\r\nChkSize=800\r\n\r\n";
  ASSERT_LT(old.size(), 4096u);  // one page; the new content needs two
  WriteBytes(path, old);
  ASSERT_TRUE(disk.Fill());

  TMemIniFile ini(FromUtf8(path));
  ini.WriteString(u"Parm1", u"OutpFolder", String(2000, u'd'));
  EXPECT_THROW(ini.UpdateFile(), EFCreateError);
  EXPECT_EQ(ReadBytes(path), old);
  EXPECT_EQ(Names(disk.Path()), (std::vector<std::string>{"filler", "tarnwick.ini"}));

  disk.Free();
  ini.UpdateFile();
  TMemIniFile again(FromUtf8(path));
  EXPECT_EQ(again.ReadString(u"Other", u"Key99", u""), u"value of another program");
  EXPECT_EQ(again.ReadString(u"Parm1", u"OutpFolder", u""), String(2000, u'd'));
}

TEST(SaveInPlace, KeepsModeAndLinksAndLeavesNothingBehind) {
  TempDir dir;
  const std::string path = dir.Path("a.ini");
  WriteBytes(path, "old");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_EQ(::symlink("a.ini", dir.Path("link.ini").c_str()), 0);

  StreamOf("new").SaveToFile(dir.Name("a.ini"));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadBytes(path), "new");

  // Through the link: the file it names is replaced, the link stays.
  StreamOf("via link").SaveToFile(dir.Name("link.ini"));
  EXPECT_TRUE(fs::is_symlink(dir.Path("link.ini")));
  EXPECT_EQ(ReadBytes(path), "via link");

  // A relative name saves into the current folder.
  const fs::path cwd = fs::current_path();
  fs::current_path(dir.Path(""));
  StreamOf("here").SaveToFile(u"rel.bin");
  fs::current_path(cwd);
  EXPECT_EQ(ReadBytes(dir.Path("rel.bin")), "here");
  EXPECT_EQ(Names(dir.Path("")), (std::vector<std::string>{"a.ini", "link.ini", "rel.bin"}));
}

// A move puts the whole file at the name or changes nothing: in one file
// system and across two, onto a full one, and onto a folder.
TEST(MoveWholeFile, MovesTheWholeFileOrChangesNothing) {
  FullDisk disk;
  if (!disk.Mounted()) GTEST_SKIP() << disk.Reason();
  TempDir dir;
  const std::string content(64 * 1024 + 3, 'c');
  struct Case {
    std::string name;
    std::string to;
    const char* old;  // a file that stands at the name before, if any
    bool folder;      // a folder stands there instead
    bool full;
    const char* error;  // the reason of the refusal, or none
  } cases[] = {
      {"one file system", dir.Path("moved.bin"), nullptr, false, false, nullptr},
      {"one file system, over a file", dir.Path("moved.bin"), "old", false, false, nullptr},
      {"across", disk.Path() + "/moved.bin", nullptr, false, false, nullptr},
      {"across, over a file", disk.Path() + "/moved.bin", "old", false, false, nullptr},
      {"across onto a full disk", disk.Path() + "/moved.bin", "old", false, true, "No space left on device"},
      {"onto a folder", dir.Path("folder"), nullptr, true, false, "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string from = dir.Path("download.part");
    WriteBytes(from, content);
    fs::remove(c.to);
    if (c.old) WriteBytes(c.to, c.old);
    if (c.folder) fs::create_directories(c.to);
    if (c.full) {
      ASSERT_TRUE(disk.Fill());
    }
    ASSERT_EQ(::chmod(from.c_str(), 0600), 0);
    if (!c.error) {
      MoveWholeFile(FromUtf8(from), FromUtf8(c.to));
      EXPECT_EQ(ReadBytes(c.to), content);
      EXPECT_FALSE(fs::exists(from));
      // A rename keeps the file's bits; a copy is a new file, made as the umask says.
      struct stat st {};
      ASSERT_EQ(::stat(c.to.c_str(), &st), 0);
      const mode_t mask = ::umask(0);
      ::umask(mask);
      EXPECT_EQ(st.st_mode & 07777, c.to.rfind(disk.Path(), 0) == 0 ? 0666 & ~mask : 0600u);
    } else {
      try {
        MoveWholeFile(FromUtf8(from), FromUtf8(c.to));
        ADD_FAILURE() << "the move succeeded";
      } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), u"Cannot create file \"" + FromUtf8(c.to) + u"\". " + FromUtf8(c.error));
      }
      EXPECT_EQ(ReadBytes(from), content) << "the file is where it was";
      if (c.old) {
        EXPECT_EQ(ReadBytes(c.to), c.old);
      }
      if (c.folder) {
        EXPECT_TRUE(fs::is_directory(c.to));
      }
    }
    disk.Free();
    // No copy is left half-way in either folder.
    for (const std::string& folder : {disk.Path(), dir.Path("")})
      for (const auto& name : Names(folder)) EXPECT_EQ(name.find(".~save"), std::string::npos) << name;
    fs::remove(from);
  }
}

TEST(SaveInPlace, NewFileStandsWholeUnderItsNameAlone) {
  TempDir dir;
  ASSERT_EQ(::symlink("gone.png", dir.Path("dangling.png").c_str()), 0);
  const mode_t mask = ::umask(022);
  ::umask(mask);
  struct Row {
    std::string name;
    std::string bytes;
  };
  // A link to nothing is replaced by the file, as it was before unnamed files.
  const Row rows[] = {{"a.png", std::string(20 * 1024, 'a')}, {"empty.png", ""}, {"dangling.png", "via link"}};
  for (const auto& r : rows) {
    StreamOf(r.bytes).SaveToFile(dir.Name(r.name));
    struct stat st {};
    ASSERT_EQ(::lstat(dir.Path(r.name).c_str(), &st), 0) << r.name;
    EXPECT_TRUE(S_ISREG(st.st_mode)) << r.name;
    EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask) << r.name;
    EXPECT_EQ(ReadBytes(dir.Path(r.name)), r.bytes) << r.name;
  }
  EXPECT_EQ(Names(dir.Path("")), (std::vector<std::string>{"a.png", "dangling.png", "empty.png"}));
}

}  // namespace
