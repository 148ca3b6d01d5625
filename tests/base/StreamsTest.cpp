/*
 * Tests TMemoryStream in two halves: its in-memory cursor rules (reads, writes, seeks, resizing)
 * and its round trip through disk with SaveToFile and LoadFromFile, including the exception class
 * and message when a file cannot be created or opened. Text copies a stream's bytes into a
 * std::string so that checks stay byte-exact with embedded zeros. TempDir gives each file test its
 * own scratch folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TestFiles.h"
#include "base/Exception.h"
#include "base/Streams.h"

namespace {
// Takes the bytes from Bytes(), so the result is the whole content even when Position sits in the
// middle or at the end.
std::string Text(const TMemoryStream& s) {
  const std::vector<uint8_t> bytes = s.Bytes();
  return std::string(bytes.begin(), bytes.end());
}
}  // namespace

TEST(MemoryStream, WritesReadsAndSeeks) {
  TMemoryStream s;
  // WriteData returns the count written, and both Size and Position move to 5.
  EXPECT_EQ(s.WriteData("hello", 5), 5);
  EXPECT_EQ(s.Size(), 5);
  EXPECT_EQ(s.Position(), 5);
  s.SetPosition(1);
  char buf[8] = {};
  // Asks for 8 bytes from position 1 of a 5-byte stream, so only 4 come back. The zeroed buffer
  // ends "ello" for EXPECT_STREQ, and the next read at the end returns 0.
  EXPECT_EQ(s.Read(buf, 8), 4);
  EXPECT_STREQ(buf, "ello");
  EXPECT_EQ(s.Read(buf, 8), 0);
  // Trace: size 5 minus 2 gives position 3, so "LOX" overwrites the 'l' and 'o' at 3..4 and
  // appends 'X', and the size becomes 6.
  EXPECT_EQ(s.Seek(-2, soEnd), 3);
  s.Write("LOX", 3);  // overwrites two bytes, grows by one
  EXPECT_EQ(Text(s), "helLOX");
  // A seek to before the start clamps to 0 instead of failing.
  EXPECT_EQ(s.Seek(-100, soCurrent), 0);
  s.Seek(8, soBeginning);
  // The position is 8 on a size-6 stream, so the write fills bytes 6 and 7 with zeros and the size
  // becomes 9.
  s.Write("!", 1);  // past the end: the gap is zeros
  EXPECT_EQ(Text(s), std::string("helLOX\0\0!", 9));
  // Shrinking below the position (9) pulls the position back to the new size, 2.
  s.SetSize(2);
  EXPECT_EQ(s.Position(), 2);
  s.Clear();
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.Position(), 0);
}

// A shorter body must fully replace a 1000-byte file with no old tail left. An empty stream still
// leaves a file of length zero, and loading rewinds to position 0.
TEST(MemoryStream, SaveToFileReplacesTheWholeFile) {
  TempDir dir;
  const std::string path = dir.Path("img.jpg");
  WriteBytes(path, std::string(1000, 'x'));
  TMemoryStream s;
  // The explicit length 10 keeps the embedded zero and the bytes after it, which the C-string
  // constructor would drop.
  const std::string body("\x89PNG\r\n\x1A\n\0\xFF", 10);
  s.Write(body.data(), static_cast<int64_t>(body.size()));
  s.SaveToFile(FromUtf8(path));
  EXPECT_EQ(ReadBytes(path), body);

  TMemoryStream empty;
  empty.SaveToFile(FromUtf8(path));
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(ReadBytes(path), "");

  TMemoryStream loaded;
  WriteBytes(path, body);
  loaded.LoadFromFile(FromUtf8(path));
  EXPECT_EQ(Text(loaded), body);
  EXPECT_EQ(loaded.Position(), 0);
}

TEST(MemoryStream, SaveFailureNamesTheFileAndTheReason) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path("sub"));
  struct Row {
    String name;
    String reason;
  };
  // Each row fails for a different reason: the name is a folder, the parent folder is missing, or
  // the name is empty. The message has the form 'Cannot create file "name". ' followed by the
  // system's error text.
  const Row rows[] = {
      {dir.Name("sub"), u"Is a directory"},
      {dir.Name("missing/x.jpg"), u"No such file or directory"},
      {u"", u"No such file or directory"},
  };
  TMemoryStream s;
  s.Write("x", 1);
  for (const auto& r : rows) {
    try {
      s.SaveToFile(r.name);
      ADD_FAILURE() << "no exception for " << ToUtf8(r.name);
    } catch (const EFCreateError& e) {
      EXPECT_EQ(e.Message(), u"Cannot create file \"" + r.name + u"\". " + r.reason);
    }
  }
  // A missing file on load raises EFOpenError with "Cannot open" rather than the create error that
  // saving uses.
  try {
    s.LoadFromFile(dir.Name("none"));
    ADD_FAILURE() << "no exception";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), u"Cannot open file \"" + dir.Name("none") + u"\". No such file or directory");
  }
}
