// The settings file as it reaches the disk, byte for byte.
#include <filesystem>
#include <fstream>

#include "winapi/Module.h"

#include "support/AppFixture.h"
#include "support/FullDisk.h"
#include "support/Readers.h"

namespace {
using Kind = ScriptedDialogs::Kind;

// Each test goes through IniPath, ReadIni and WriteIni from AppTest.
class SettingsTest : public AppTest {};

// Without a file the defaults are ChkSize 800, an empty folder and kDefaultStartUrl. Only closing
// writes, ending the section with a blank line.
TEST_F(SettingsTest, NoFileGivesDefaultsAndClosingWritesFiveLines) {
  TEdgeBrowserMainForm* form = NewWindow();
  EXPECT_EQ(form->EdOutpFolder->Text(), u"");
  EXPECT_EQ(form->FChkSize, 800);
  EXPECT_EQ(form->FUrlStr, AppConfig::kDefaultStartUrl);
  // Reading a missing file must not create it.
  EXPECT_FALSE(std::filesystem::exists(ToUtf8(IniPath()))) << "reading must create nothing";
  ASSERT_TRUE(CloseWindow(form));
  // The address field stays empty until the web view begins a navigation.
  EXPECT_EQ(ReadIni(), "[Parm1]\r\nOutpFolder=\r\nUrlStr=\r\nChkSize=800\r\n\r\n");
}

// A UTF-8 byte order mark is kept, and section and key names match regardless of case but keep
// their stored spelling. Values are trimmed. The comment and key before the first section are not
// written back, while [Other] and [Tail] keep their places.
TEST_F(SettingsTest, Utf8WithBomKeepsBomForeignSectionsAndKeyCase) {
  WriteIni(
      "\xEF\xBB\xBF; a comment\r\nstray=1\r\n[Other]\r\nA=1\r\n\r\n[parm1]\r\nchksize=$1F\r\n"
      "OutpFolder = /tmp/out \r\nUrlStr=http://127.0.0.1:9/start\r\n[Tail]\r\nB=2\r\n");
  TEdgeBrowserMainForm* form = NewWindow();
  // $1F is read as hexadecimal 31 and saved as chksize=31.
  EXPECT_EQ(form->FChkSize, 31);
  EXPECT_EQ(form->EdOutpFolder->Text(), u"/tmp/out");
  ASSERT_NE(WebViewOf(form), nullptr);
  EXPECT_EQ(WebViewOf(form)->Navigations(), std::vector<String>{u"http://127.0.0.1:9/start"});
  form->edtAddress->SetText(u"http://127.0.0.1:9/日本");
  ASSERT_TRUE(CloseWindow(form));
  // The non-ASCII address text is saved as its UTF-8 bytes.
  EXPECT_EQ(ReadIni(),
            "\xEF\xBB\xBF[Other]\r\nA=1\r\n\r\n[parm1]\r\nchksize=31\r\nOutpFolder=/tmp/out\r\n"
            "UrlStr=http://127.0.0.1:9/\xE6\x97\xA5\xE6\x9C\xAC\r\n\r\n[Tail]\r\nB=2\r\n\r\n");
}

// 0x, 0X and $ mark hexadecimal and a minus sign is allowed. Unreadable text, an empty value, or
// 2147483648, one past the int32 maximum, gives the default 800. Every value is written back in
// decimal.
TEST_F(SettingsTest, ChkSizeReadsAndIsWrittenBackInDecimal) {
  struct Case {
    const char* stored;
    int32_t read;
  } cases[] = {{"0x320", 800}, {"$1F", 31}, {"-5", -5}, {"abc", 800}, {"", 800}, {"2147483648", 800}, {"0X10", 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    WriteIni(std::string("[Parm1]\r\nChkSize=") + c.stored + "\r\n");
    TEdgeBrowserMainForm* form = NewWindow();
    EXPECT_EQ(form->FChkSize, c.read);
    ASSERT_TRUE(CloseWindow(form));
    // A key already in the file keeps its place; missing keys follow in the order OutpFolder,
    // UrlStr.
    EXPECT_EQ(ReadIni(), "[Parm1]\r\nChkSize=" + std::to_string(c.read) + "\r\nOutpFolder=\r\nUrlStr=\r\n\r\n");
  }
}

// An empty UrlStr still creates the web view but navigates nowhere. Go stays enabled and the
// address field stays empty.
TEST_F(SettingsTest, EmptyStartAddressCreatesWebViewButOpensNothing) {
  WriteIni("[Parm1]\r\nUrlStr=\r\n");
  TEdgeBrowserMainForm* form = NewWindow();
  ASSERT_NE(WebViewOf(form), nullptr);
  EXPECT_TRUE(WebViewOf(form)->Navigations().empty());
  EXPECT_TRUE(form->tbGo->Enabled());
  EXPECT_EQ(form->edtAddress->Text(), u"");
  ASSERT_TRUE(CloseWindow(form));
  EXPECT_EQ(ReadIni(), "[Parm1]\r\nUrlStr=\r\nOutpFolder=\r\nChkSize=800\r\n\r\n");
}

// No scheme is added to the stored address.
TEST_F(SettingsTest, StartAddressWithoutSchemeIsHandedOnUnchanged) {
  WriteIni("[Parm1]\r\nUrlStr=127.0.0.1:9/page\r\n");
  TEdgeBrowserMainForm* form = NewWindow();
  EXPECT_EQ(WebViewOf(form)->Navigations(), std::vector<String>{u"127.0.0.1:9/page"});
}

// Each refused close shows one error and keeps the window visible; removing the folder lets the
// next close succeed.
TEST_F(SettingsTest, FileThatCannotBeWrittenRefusesTheCloseEveryTime) {
  TEdgeBrowserMainForm* form = NewWindow();
  form->Show();
  // A folder where the file should be: it can be neither read nor written.
  std::filesystem::create_directory(ToUtf8(IniPath()));
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_FALSE(CloseWindow(form));
    EXPECT_TRUE(form->Visible());
  }
  EXPECT_EQ(dialogs->Count(Kind::Error), 2);
  ASSERT_NE(dialogs->Last(Kind::Error), nullptr);
  // The error text names the settings file.
  EXPECT_NE(dialogs->Last(Kind::Error)->text.find(u"tarnwick.ini"), String::npos);
  std::filesystem::remove(ToUtf8(IniPath()));
  EXPECT_TRUE(CloseWindow(form));
  EXPECT_FALSE(form->Visible());
}

// Another program's section in bytes that the code page cannot decode
// survives the window's save unchanged.
TEST_F(SettingsTest, OtherSectionsKeepBytesTheCodePageCannotDecode) {
  // Puts the system code page back when the test ends, even after a failed assertion.
  struct Restore {
    TCodePage saved = SystemCodePage();
    ~Restore() { SetSystemCodePage(saved); }
  } restore;
  SetSystemCodePage(TCodePage::Utf8);
  // \xE9 and \xFC alone are not valid UTF-8, and the expected file keeps exactly these bytes.
  const std::string other = "[Other]\r\nName=caf\xE9\r\nPath=/tmp/\xFC\r\n\r\n";
  WriteIni(other + "[Parm1]\r\nUrlStr=http://127.0.0.1:9/\r\n");
  TEdgeBrowserMainForm* form = NewWindow();
  form->EdOutpFolder->SetText(u"/out");
  form->edtAddress->SetText(u"http://127.0.0.1:9/");
  ASSERT_TRUE(CloseWindow(form));
  EXPECT_EQ(ReadIni(), other + "[Parm1]\r\nUrlStr=http://127.0.0.1:9/\r\nOutpFolder=/out\r\nChkSize=800\r\n\r\n");
}

// A full disk at close refuses the close, and the file keeps every key and
// section it had.
TEST_F(SettingsTest, FullDiskAtCloseKeepsTheWholeFile) {
  FullDisk disk;
  // Skipped where no full disk can be mounted; the executable path moves onto it so the settings
  // file lives there.
  if (!disk.Mounted()) GTEST_SKIP() << disk.Reason();
  const String exe = FromUtf8(disk.Path()) + u"/tarnwick";
  SetModuleFileNameOverride(exe);
  Application->SetExeName(exe);
  std::string old = "[Other]\r\n";
  // A hundred keys of another section make the old file large, so losing any part of it would
  // show.
  for (int i = 0; i < 100; ++i) old += "Key" + std::to_string(i) + "=value of another program\r\n";
  old += "\r\n[Parm1]\r\nOutpFolder=/out\r\nUrlStr=http://127.0.0.1:9/\r\nChkSize=800\r\n\r\n";
  { std::ofstream(disk.Path() + "/tarnwick.ini", std::ios::binary) << old; }
  ASSERT_TRUE(disk.Fill());

  TEdgeBrowserMainForm* form = NewWindow();
  form->Show();
  // A 3000-character folder needs more bytes than the old file, on a disk with no room left.
  form->EdOutpFolder->SetText(String(3000, u'd'));
  EXPECT_FALSE(CloseWindow(form));
  EXPECT_TRUE(form->Visible());
  ASSERT_NE(dialogs->Last(Kind::Error), nullptr);
  EXPECT_NE(dialogs->Last(Kind::Error)->text.find(u"No space left on device"), String::npos);
  // After the failed save the file still holds its old bytes exactly.
  EXPECT_EQ(ReadFile(std::filesystem::path(disk.Path() + "/tarnwick.ini")), old);

  // With space freed the same window closes.
  disk.Free();
  EXPECT_TRUE(CloseWindow(form));
}

// Characters that only other systems refuse in a path are a folder's name
// here like any other.
TEST_F(SettingsTest, ProgramRunsFromAFolderWithAnyCharacters) {
  // Quote, angle brackets, pipe and backslash all go into one folder name, and tarnwick.ini is
  // read from and written beside the executable there.
  const String folder = MakeDir("a\"b<c>d|e\\f");
  const String exe = folder + u"/tarnwick";
  SetModuleFileNameOverride(exe);
  Application->SetExeName(exe);
  {
    std::ofstream ini(ToUtf8(folder + u"/tarnwick.ini"), std::ios::binary);
    ini << "[Parm1]\r\nOutpFolder=/out\r\nUrlStr=http://127.0.0.1:9/start\r\n";
  }
  TEdgeBrowserMainForm* form = NewWindow();
  EXPECT_EQ(form->EdOutpFolder->Text(), u"/out");
  EXPECT_EQ(form->FUrlStr, u"http://127.0.0.1:9/start");
  form->EdOutpFolder->SetText(u"/elsewhere");
  ASSERT_TRUE(CloseWindow(form));
  // UrlStr is written empty because no navigation filled the address field.
  EXPECT_EQ(ReadFile(folder + u"/tarnwick.ini"), "[Parm1]\r\nOutpFolder=/elsewhere\r\nUrlStr=\r\nChkSize=800\r\n\r\n");
}

// Each window reads the file when it opens, so the second window sees the first window's saved
// folder, and the last window closed decides the file's contents.
TEST_F(SettingsTest, SecondWindowReadsWhatTheFirstSavedAndLastCloseWins) {
  TEdgeBrowserMainForm* first = NewWindow();
  first->EdOutpFolder->SetText(u"/first");
  ASSERT_TRUE(CloseWindow(first));
  TEdgeBrowserMainForm* second = NewWindow();
  EXPECT_EQ(second->EdOutpFolder->Text(), u"/first");
  second->EdOutpFolder->SetText(u"/second");
  ASSERT_TRUE(CloseWindow(second));
  EXPECT_NE(ReadIni().find("OutpFolder=/second\r\n"), std::string::npos);
}
}  // namespace
