/*
 * Exercises TMemIniFile the way the main window uses it: Parm1 values are read with defaults,
 * written, and saved with UpdateFile. Each test writes raw bytes into a TempDir, opens the file,
 * and compares the saved bytes exactly. The tests cover how the encoding is chosen from a BOM or
 * from the code page set by CodePageScope, and how line ends, comments and foreign sections are
 * kept or dropped. They also cover how names match and how read and write failures raise.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TestFiles.h"
#include "base/Encoding.h"
#include "base/Exception.h"
#include "base/IniFiles.h"

namespace {

// What the main window writes when it closes.
void WriteSettings(TMemIniFile& ini, const String& folder, const String& url, int32_t chkSize) {
  // The keys are written in this order, and the expected files list them the same way when they
  // are new; only UpdateFile is expected to write the file.
  ini.WriteString(u"Parm1", u"OutpFolder", folder);
  ini.WriteString(u"Parm1", u"UrlStr", url);
  ini.WriteInteger(u"Parm1", u"ChkSize", chkSize);
  ini.UpdateFile();
}

// Turns an encoder's byte vector into a std::string so it can be joined with a preamble and
// compared with ReadBytes.
std::string Bytes(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

}  // namespace

TEST(MemIniFile, NewFileHoldsTheFiveLines) {
  // Pins the code page for this scope so the saved bytes do not depend on the machine running the
  // test.
  CodePageScope cp(TCodePage::Utf8);
  TempDir dir;
  const String name = dir.Name("tarnwick.ini");
  {
    // Scoped so the object is gone before the file is read back.
    TMemIniFile ini(name);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("tarnwick.ini")));  // reading creates nothing
    EXPECT_EQ(ini.ReadString(u"Parm1", u"UrlStr", u"http://default"), u"http://default");
    EXPECT_EQ(ini.ReadInteger(u"Parm1", u"ChkSize", 800), 800);
    EXPECT_FALSE(ini.SectionExists(u"Parm1"));
    WriteSettings(ini, u"", u"http://x", 800);
  }
  // A new file gets CRLF line ends, the keys in the order written, an empty OutpFolder written as
  // a bare "OutpFolder=", and a blank line closing the section.
  EXPECT_EQ(ReadBytes(dir.Path("tarnwick.ini")), "[Parm1]\r\nOutpFolder=\r\nUrlStr=http://x\r\nChkSize=800\r\n\r\n");

  // Read back by a second object: the empty value is present, not missing.
  TMemIniFile again(name);
  // Lower-case names still find the section and key, so lookup ignores case.
  EXPECT_TRUE(again.ValueExists(u"parm1", u"outpfolder"));
  EXPECT_EQ(again.ReadString(u"Parm1", u"OutpFolder", u"default"), u"");
  EXPECT_EQ(again.ReadString(u"Parm1", u"UrlStr", u""), u"http://x");
}

TEST(MemIniFile, NewFileUsesTheSystemCodePageWithoutBom) {
  struct Row {
    TCodePage cp;
    std::string value;
  };
  // Each row is the same path in that code page: characters the code page lacks are written as
  // "?", and no row gets a BOM.
  const Row rows[] = {
      {TCodePage::Utf8, "/tmp/caf\xC3\xA9/\xE6\x97\xA5"},
      {TCodePage::Latin1, "/tmp/caf\xE9/?"},
      {TCodePage::Ascii, "/tmp/caf?/?"},
  };
  for (const auto& r : rows) {
    CodePageScope cp(r.cp);
    TempDir dir;
    TMemIniFile ini(dir.Name("s.ini"));
    ini.WriteString(u"Parm1", u"OutpFolder", u"/tmp/café/日");
    ini.UpdateFile();
    // The code page number is printed so a failing row can be told apart.
    EXPECT_EQ(ReadBytes(dir.Path("s.ini")), "[Parm1]\r\nOutpFolder=" + r.value + "\r\n\r\n") << static_cast<int>(r.cp);
  }
}

TEST(MemIniFile, Utf8BomFileKeepsBomAndForeignSectionsAndDropsComments) {
  CodePageScope cp(TCodePage::Latin1);  // must not matter: the BOM decides
  TempDir dir;
  const std::string path = dir.Path("s.ini");
  // Mixed line ends (CRLF, LF alone, CR alone, and none at the very end), text before the first
  // section, and comment lines, all behind a UTF-8 BOM.
  WriteBytes(path,
             "\xEF\xBB\xBF"
             "text before any section\r\n"
             "key=ignored\r\n"
             "; a comment\r\n"
             "[Other]\r\n"
             "  ; indented comment\r\n"
             "  A  =  1 2  \r\n"
             "\r\n"
             "[Parm1]\n"            // LF alone
             "UrlStr=http://old\r"  // CR alone
             "Extra=\xE6\x97\xA5\xE6\x9C\xAC\r\n"
             "[Last]\r\n"
             "Z=z");  // no line end at all
  // FromUtf8 turns the std::string path into the String the constructor takes.
  TMemIniFile ini(FromUtf8(path));
  EXPECT_EQ(ini.FileEncoding(), TMemIniFile::TFileEncoding::Utf8Bom);
  // Spaces around the key and the value are trimmed, while the inner space in "1 2" stays.
  EXPECT_EQ(ini.ReadString(u"Other", u"A", u""), u"1 2");
  EXPECT_EQ(ini.ReadString(u"Parm1", u"Extra", u""), u"日本");
  EXPECT_EQ(ini.ReadString(u"Last", u"Z", u""), u"z");
  // Lines before the first section are not read as keys of the section that follows them.
  EXPECT_FALSE(ini.ValueExists(u"Other", u"key"));
  // Sections come back in file order, and the header-less lines form no section of their own.
  EXPECT_EQ((std::vector<String>{u"Other", u"Parm1", u"Last"}), ini.Sections());

  WriteSettings(ini, u"/tmp/日本", u"http://new", 800);
  // The save keeps the BOM, writes every line end as CRLF, drops comments and the text before the
  // first section, adds new keys after the existing ones in Parm1, and closes each section with a
  // blank line.
  EXPECT_EQ(ReadBytes(path),
            "\xEF\xBB\xBF"
            "[Other]\r\nA=1 2\r\n\r\n"
            "[Parm1]\r\nUrlStr=http://new\r\nExtra=\xE6\x97\xA5\xE6\x9C\xAC\r\n"
            "OutpFolder=/tmp/\xE6\x97\xA5\xE6\x9C\xAC\r\nChkSize=800\r\n\r\n"
            "[Last]\r\nZ=z\r\n\r\n");
}

TEST(MemIniFile, Utf16WithBomRoundTrips) {
  struct Row {
    const TEncoding* encoding;
    TMemIniFile::TFileEncoding kind;
  };
  const Row rows[] = {
      {TEncoding::Unicode(), TMemIniFile::TFileEncoding::Utf16LEBom},
      {TEncoding::BigEndianUnicode(), TMemIniFile::TFileEncoding::Utf16BEBom},
  };
  for (const auto& r : rows) {
    // ASCII is set so that a passing row shows the BOM, not the code page, chose the UTF-16
    // encoding.
    CodePageScope cp(TCodePage::Ascii);
    TempDir dir;
    const std::string path = dir.Path("s.ini");
    // ChkSize is in hex here: it reads as 800 and is saved back in decimal.
    const String before = u"[Parm1]\r\nOutpFolder=/tmp/Ωμέγα 日本 😀\r\nChkSize=0x320\r\n";
    // The file is built from the encoder's own preamble and bytes, so no byte table is written by
    // hand.
    WriteBytes(path, Bytes(r.encoding->GetPreamble()) + Bytes(r.encoding->GetBytes(before)));

    TMemIniFile ini(FromUtf8(path));
    EXPECT_EQ(ini.FileEncoding(), r.kind);
    EXPECT_EQ(ini.ReadString(u"Parm1", u"OutpFolder", u""), u"/tmp/Ωμέγα 日本 😀");
    EXPECT_EQ(ini.ReadInteger(u"Parm1", u"ChkSize", 0), 800);
    WriteSettings(ini, ini.ReadString(u"Parm1", u"OutpFolder", u""), u"http://ж", 800);

    // Existing keys keep their place, the new UrlStr comes last, and the whole text is encoded
    // back with the same byte order and BOM.
    const String after = u"[Parm1]\r\nOutpFolder=/tmp/Ωμέγα 日本 😀\r\nChkSize=800\r\nUrlStr=http://ж\r\n\r\n";
    EXPECT_EQ(ReadBytes(path), Bytes(r.encoding->GetPreamble()) + Bytes(r.encoding->GetBytes(after)));
  }
}

TEST(MemIniFile, AnsiFileLosesWhatTheCodePageCannotHold) {
  CodePageScope cp(TCodePage::Latin1);
  TempDir dir;
  const std::string path = dir.Path("s.ini");
  // No BOM, so the text is read in the Latin-1 code page, where it reads back as "/tmp/café".
  WriteBytes(path, "[Parm1]\r\nOutpFolder=/tmp/caf\xE9\r\n");
  TMemIniFile ini(FromUtf8(path));
  EXPECT_EQ(ini.FileEncoding(), TMemIniFile::TFileEncoding::Ansi);
  EXPECT_EQ(ini.ReadString(u"Parm1", u"OutpFolder", u""), u"/tmp/café");
  ini.WriteString(u"Parm1", u"UrlStr", u"http://x/ü日本😀");
  ini.UpdateFile();
  // Characters Latin-1 holds take one byte each, and the three it lacks become one "?" each; the
  // emoji is two UTF-16 units but still gives a single "?".
  EXPECT_EQ(ReadBytes(path), "[Parm1]\r\nOutpFolder=/tmp/caf\xE9\r\nUrlStr=http://x/\xFC???\r\n\r\n");
  TMemIniFile again(FromUtf8(path));
  // The loss is lasting: the "?" characters are read back as they were written.
  EXPECT_EQ(again.ReadString(u"Parm1", u"UrlStr", u""), u"http://x/ü???");
}

// Bytes that the file's encoding cannot decode come back as they were: the
// sections of other programs stay byte for byte.
TEST(MemIniFile, UndecodableBytesComeBackByteForByte) {
  struct Row {
    const char* what;
    TCodePage codePage;
    std::string bom;
  };
  // Each row reads the same bytes under a setting that cannot decode some of them: no BOM with a
  // UTF-8 or ASCII code page, or a UTF-8 BOM with a Latin-1 code page.
  const Row rows[] = {{"Latin-1 under UTF-8", TCodePage::Utf8, ""},
                      {"beyond ASCII", TCodePage::Ascii, ""},
                      {"invalid UTF-8 behind a BOM", TCodePage::Latin1, "\xEF\xBB\xBF"}};
  // Latin-1 words, a valid UTF-8 word, an encoded surrogate, an overlong
  // "/", a stray continuation byte, both ends of the kept range (0x80 and
  // 0xFF, which no UTF-8 text holds), and a sequence cut off at the end.
  const std::string other =
      "[Other]\r\nName=caf\xE9 cr\xE8me\r\nPath=/tmp/\xFC\xE4\xF6\r\nJa=\xE6\x97\xA5\xE6\x9C\xAC\r\n"
      "Odd=\xED\xA0\x80|\xC0\xAF|\x80|\xFF\xFE|y\xFF\r\nK\xE9y=v\xFF\r\n\r\n";
  // A multi-byte sequence cut off before its line end, in a section after Parm1.
  const std::string tail = "[Tail]\r\nCut=\xE6\x97\r\n\r\n";
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    CodePageScope cp(r.codePage);
    TempDir dir;
    const std::string path = dir.Path("s.ini");
    // Parm1 sits between the undecodable sections, so only its own lines may change.
    WriteBytes(path, r.bom + other + "[Parm1]\r\nOutpFolder=/out\r\n\r\n" + tail);
    TMemIniFile ini(FromUtf8(path));
    EXPECT_EQ(ini.ReadString(u"Parm1", u"OutpFolder", u""), u"/out");
    ini.WriteString(u"Parm1", u"UrlStr", u"http://127.0.0.1/");
    ini.UpdateFile();
    // Only the new UrlStr line differs; the undecodable bytes, including those in a key name, are
    // written back unchanged.
    EXPECT_EQ(ReadBytes(path), r.bom + other + "[Parm1]\r\nOutpFolder=/out\r\nUrlStr=http://127.0.0.1/\r\n\r\n" + tail);
    // A second round changes nothing either.
    TMemIniFile again(FromUtf8(path));
    // Saving with no change must reproduce the file exactly, so the kept bytes survive a second
    // read.
    again.UpdateFile();
    EXPECT_EQ(ReadBytes(path), r.bom + other + "[Parm1]\r\nOutpFolder=/out\r\nUrlStr=http://127.0.0.1/\r\n\r\n" + tail);
  }
}

TEST(MemIniFile, ChkSizeReadsAsNumberOrDefaultAndIsWrittenInDecimal) {
  struct Row {
    std::string text;
    int32_t value;
  };
  // clang-format off
  const Row rows[] = {
      {"800", 800},       {"0x320", 800},         {"0X320", 800},       {"$1F", 31},
      {"-5", -5},         {"abc", 800},           {"", 800},            {"2147483648", 800},
      {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1}, {"  12  ", 12},  {"0800", 800},
      {"12 px", 800},     {"0x", 800},
  };
  // clang-format on
  for (const auto& r : rows) {
    CodePageScope cp(TCodePage::Utf8);
    TempDir dir;
    const std::string path = dir.Path("s.ini");
    WriteBytes(path, "[Parm1]\r\nChkSize=" + r.text + "\r\n");
    TMemIniFile ini(FromUtf8(path));
    // Text that is not a whole 32-bit integer gives the default 800, as with "abc", "", "12 px",
    // "0x" and 2147483648, one past the int32 maximum. Hex with 0x, 0X or $ is accepted,
    // surrounding spaces are trimmed, and "0800" stays decimal.
    int32_t v = ini.ReadInteger(u"Parm1", u"ChkSize", 800);
    EXPECT_EQ(v, r.value) << r.text;
    ini.WriteInteger(u"Parm1", u"ChkSize", v);
    ini.UpdateFile();
    // Whatever form was read, the value is written back in plain decimal, so "0x320" becomes 800
    // and a row that fell back stores the default.
    EXPECT_EQ(ReadBytes(path), "[Parm1]\r\nChkSize=" + std::to_string(r.value) + "\r\n\r\n") << r.text;
  }
}

TEST(MemIniFile, NamesMatchWithoutCaseAndKeepTheirOwnCase) {
  CodePageScope cp(TCodePage::Utf8);
  TempDir dir;
  const std::string path = dir.Path("s.ini");
  // Section and key names in another case, some of them Greek, to test case-insensitive matching
  // beyond ASCII.
  WriteBytes(path, "[parm1]\r\nchksize=5\r\nOUTPFOLDER=/a\r\n[ΔΕΛΤΑ]\r\nΚλειδί=1\r\n");
  TMemIniFile ini(FromUtf8(path));
  EXPECT_EQ(ini.ReadInteger(u"Parm1", u"ChkSize", 800), 5);
  EXPECT_EQ(ini.ReadString(u"PARM1", u"OutpFolder", u""), u"/a");
  EXPECT_EQ(ini.ReadString(u"δέλτα", u"ΚΛΕΙΔΊ", u""), u"");  // accents differ: another key
  // Only case differs here, so the key is found.
  EXPECT_EQ(ini.ReadString(u"δελτα", u"κλειδί", u""), u"1");
  WriteSettings(ini, u"/b", u"http://x", 7);
  // Existing keys are updated in place under their own spelling; only the new UrlStr takes the
  // caller's case.
  EXPECT_EQ(ReadBytes(path),
            "[parm1]\r\nchksize=7\r\nOUTPFOLDER=/b\r\nUrlStr=http://x\r\n\r\n"
            "[\xCE\x94\xCE\x95\xCE\x9B\xCE\xA4\xCE\x91]\r\n\xCE\x9A\xCE\xBB\xCE\xB5\xCE\xB9\xCE\xB4\xCE\xAF=1\r\n\r\n");
}

TEST(MemIniFile, KeyLinesSplitAtTheFirstEqualsSign) {
  TempDir dir;
  const std::string path = dir.Path("s.ini");
  // A key line with no "=", a value holding more "=", a duplicate key, and an empty value.
  WriteBytes(path,
             "[Parm1]\r\n"
             "UrlStr\r\n"  // no "=": not a key
             " UrlStr2 = http://a?b=c&d=e \r\n"
             "Dup=first\r\n"
             "Dup=second\r\n"
             "Empty=\r\n");
  TMemIniFile ini(FromUtf8(path));
  EXPECT_FALSE(ini.ValueExists(u"Parm1", u"UrlStr"));
  EXPECT_EQ(ini.ReadString(u"Parm1", u"UrlStr", u"default"), u"default");
  // Only the first "=" splits the line, and the spaces around the name and the value are trimmed.
  EXPECT_EQ(ini.ReadString(u"Parm1", u"UrlStr2", u""), u"http://a?b=c&d=e");
  // With a duplicate key, the first line is the one read.
  EXPECT_EQ(ini.ReadString(u"Parm1", u"Dup", u""), u"first");
  EXPECT_EQ(ini.ReadString(u"Parm1", u"Empty", u"default"), u"");
  ini.WriteString(u"Parm1", u"UrlStr", u"http://x");
  // Writing replaces only the first Dup; the second line stays as it was.
  ini.WriteString(u"Parm1", u"Dup", u"new");
  ini.UpdateFile();
  // The line without "=" stays where it was, as text of the section.
  EXPECT_EQ(
      ReadBytes(path),
      "[Parm1]\r\nUrlStr\r\nUrlStr2=http://a?b=c&d=e\r\nDup=new\r\nDup=second\r\nEmpty=\r\nUrlStr=http://x\r\n\r\n");
}

TEST(MemIniFile, MissingSectionGoesAfterTheOthers) {
  TempDir dir;
  const std::string path = dir.Path("s.ini");
  WriteBytes(path, "[A]\r\nk=v\r\n[B]\r\n");
  TMemIniFile ini(FromUtf8(path));
  WriteSettings(ini, u"", u"", 800);
  // Parm1 did not exist, so it is appended after A and B, and the empty section B still gets its
  // header and a closing blank line.
  EXPECT_EQ(ReadBytes(path), "[A]\r\nk=v\r\n\r\n[B]\r\n\r\n[Parm1]\r\nOutpFolder=\r\nUrlStr=\r\nChkSize=800\r\n\r\n");
}

TEST(MemIniFile, FileThatCannotBeReadRaises) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path("s.ini"));  // a folder where the file should be
  const String name = dir.Name("s.ini");
  try {
    // The constructor reads the file at once, so the error surfaces here rather than at the first
    // read.
    TMemIniFile ini(name);
    FAIL() << "no exception";
  } catch (const EFOpenError& e) {
    // The message quotes the name and adds the system's reason.
    EXPECT_EQ(e.Message(), u"Cannot open file \"" + name + u"\". Is a directory");
  }
}

TEST(MemIniFile, FileThatCannotBeWrittenRaises) {
  TempDir dir;
  WriteBytes(dir.Path("file"), "x");
  // The parent is a regular file: there is nothing to read, and nothing can be created.
  const String name = dir.Name("file/s.ini");
  // Constructing does not raise here, unlike with a folder at the path; only the save fails.
  TMemIniFile ini(name);
  ini.WriteString(u"Parm1", u"UrlStr", u"http://x");
  try {
    ini.UpdateFile();
    FAIL() << "no exception";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), u"Cannot create file \"" + name + u"\". Not a directory");
  }
  // The failed save leaves the regular file in the way untouched.
  EXPECT_EQ(ReadBytes(dir.Path("file")), "x");
}

TEST(MemIniFile, DeleteKeyAndEraseSection) {
  TempDir dir;
  const std::string path = dir.Path("s.ini");
  WriteBytes(path, "[A]\r\nk=v\r\nj=w\r\n[B]\r\nx=y\r\n");
  TMemIniFile ini(FromUtf8(path));
  // Names match without case here too.
  ini.DeleteKey(u"a", u"K");
  ini.EraseSection(u"b");
  EXPECT_FALSE(ini.SectionExists(u"B"));
  EXPECT_TRUE(ini.SectionExists(u"a"));
  ini.UpdateFile();
  // The erased section B is gone from the file, and A keeps only j.
  EXPECT_EQ(ReadBytes(path), "[A]\r\nj=w\r\n\r\n");
}
