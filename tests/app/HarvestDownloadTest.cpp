// One image download against a loopback server: the log lines, the folder
// choice, the extension change, the refusals and the saved bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "HarvestFixture.h"
#include "support/FullDisk.h"

namespace {

namespace fs = std::filesystem;

// The fourth line of every saved download's log. Tests compare it whole, so its text must match
// exactly, including the blank after the colon.
const String kSaved = u"画像をダウンロードして保存しました: ";
// The failure box for a refused file name. Some tests compare it whole and others only as the
// start of the box's text.
const String kInvalidPath = u"エラー: パスに無効な文字が含まれています";

// Adds a body at "/" to the image fixture, so an address whose path a dot segment resolves to the
// root still gets an answer.
class DownloadTest : public ImageHarvestTest {
 protected:
  void SetUp() override {
    // The base set-up runs first because it creates the window, the /img/ route and the out folder
    // that this fixture relies on.
    ImageHarvestTest::SetUp();
    // Where a dot segment leads: the client resolves /img/.. to /.
    server.ServeBytes("/", "image at /", "image/png");
  }
  // Downloads into a fresh log; returns the log.
  Lines Download(const String& url) {
    // Clearing the pane first makes the returned lines belong to this download alone, so indexes
    // such as log[4] and the sizes 3 and 5 count from its first line.
    form->Memo1->Clear();
    form->DownloadImage(url);
    return Log();
  }
};

// A saved download logs the address, the file name, the format, the saved text and the full path.
// "media/ABC?format=jpg&name=large" gives ABC, jpg and out/ABC.jpg. An address without a format
// keeps its last segment whole and logs an empty format.
TEST_F(DownloadTest, SavedDownloadLeavesItsFiveLines) {
  const String url = Img("media/ABC?format=jpg&name=large");
  EXPECT_EQ(Show(Download(url)), Show({url, u"ABC", u"jpg", kSaved, out + u"/ABC.jpg"}));
  // The body echoes the target the server saw, so an equal body proves the whole query was sent.
  EXPECT_EQ(ReadFile(out + u"/ABC.jpg"), "image at /img/media/ABC?format=jpg&name=large");
  const String plain = Img("images/photo.png");
  EXPECT_EQ(Show(Download(plain)), Show({plain, u"photo.png", u"", kSaved, out + u"/photo.png"}));
  EXPECT_TRUE(FailureBoxes().empty());
  // One request each, no header of the program's own beyond the client's.
  const auto request = server.LastRequest("/img/media/ABC");
  EXPECT_EQ(request.target, "/img/media/ABC?format=jpg&name=large");
  // The client's own User-Agent is expected to be there; the test only requires it to be
  // non-empty.
  EXPECT_FALSE(request.Header("User-Agent").empty());
}

// The folder text is used only when it names an existing directory. Empty text, a missing path, a
// plain file or a leading blank fall back to Dir(). A trailing slash is not doubled.
TEST_F(DownloadTest, FolderChoice) {
  const String file = Dir() + u"/plain-file";
  { std::ofstream(ToUtf8(file)) << "x"; }
  // Through the link the logged path keeps the link's name while the bytes land in out.
  fs::create_directory_symlink(ToUtf8(out), ToUtf8(Dir() + u"/link"));
  MakeDir("rel");
  struct Case {
    String folderText;
    String loggedPath;  // for the file name "pic.png"
    String savedAt;
  };
  // The fallback path that every unusable folder text leads to.
  const String beside = Dir() + u"/pic.png";
  const Case cases[] = {
      {u"", beside, beside},
      {Dir() + u"/missing", beside, beside},
      {file, beside, beside},
      {u" " + out, beside, beside},  // a leading blank names no folder
      {out, out + u"/pic.png", out + u"/pic.png"},
      {out + u"/", out + u"/pic.png", out + u"/pic.png"},
      {Dir() + u"/link", Dir() + u"/link/pic.png", out + u"/pic.png"},
      {u"rel", u"rel/pic.png", Dir() + u"/rel/pic.png"},  // relative to the current directory
      {u"rel/", u"rel/pic.png", Dir() + u"/rel/pic.png"},
  };
  // The destructor also runs when an ASSERT returns early from the loop, so later tests never
  // inherit the changed working directory.
  struct RestoreCwd {
    fs::path cwd = fs::current_path();
    ~RestoreCwd() { fs::current_path(cwd); }
  } restore;
  // Makes the relative folder "rel" resolve to Dir()/rel. The log still shows it as typed,
  // "rel/pic.png".
  fs::current_path(ToUtf8(Dir()));
  for (const auto& c : cases) {
    form->EdOutpFolder->SetText(c.folderText);
    const Lines log = Download(Img("pic.png"));
    // Asserted, so log[4] below is never read past the end.
    ASSERT_EQ(log.size(), 5u) << ToUtf8(c.folderText);
    EXPECT_EQ(ToUtf8(log[4]), ToUtf8(c.loggedPath)) << ToUtf8(c.folderText);
    EXPECT_EQ(ReadFile(c.savedAt), "image at /img/pic.png") << ToUtf8(c.folderText);
    // Each case removes its file, because several cases share the path beside and would otherwise
    // pass on an earlier case's file.
    fs::remove(ToUtf8(c.savedAt));
  }
  EXPECT_TRUE(FailureBoxes().empty());
}

// The format replaces the last extension of the name. photo.png with jpg becomes photo.jpg, and
// a.b.c becomes a.b.jpg. One leading dot of the format is absorbed: ".jpg" gives ABC.jpg, but
// "..jpg" gives ABC..jpg. An empty name gives ".jpg".
TEST_F(DownloadTest, ExtensionChange) {
  struct Case {
    std::string name;
    std::string format;
    String filePart;
    std::string served;  // the body, which names the target the server saw
  };
  const Case cases[] = {
      {"ABC", "jpg", u"ABC.jpg", "image at /img/ABC?format=jpg"},
      {"photo.png", "jpg", u"photo.jpg", "image at /img/photo.png?format=jpg"},
      {"a.b.c", "jpg", u"a.b.jpg", "image at /img/a.b.c?format=jpg"},
      {"ABC", ".jpg", u"ABC.jpg", "image at /img/ABC?format=.jpg"},
      {"ABC", "..jpg", u"ABC..jpg", "image at /img/ABC?format=..jpg"},
      {"ABC", "tar.gz", u"ABC.tar.gz", "image at /img/ABC?format=tar.gz"},
      {"ABC.", "jpg", u"ABC.jpg", "image at /img/ABC.?format=jpg"},
      {"", "jpg", u".jpg", "image at /img/?format=jpg"},
      {"ABC", ".", u"ABC.", "image at /img/ABC?format=."},
      // The fragment is not sent, but it stays in the format.
      {"ABC", "jpg#top", u"ABC.jpg#top", "image at /img/ABC?format=jpg"},
      // The client resolves the dot segment; the name stays as the page gave it.
      {"..", "jpg", u"..jpg", "image at /"},
  };
  for (const auto& c : cases) {
    const String url = Img(c.name + "?format=" + c.format);
    const Lines log = Download(url);
    // The whole log is compared, so the name and format lines must show the page's text, not the
    // changed file name.
    EXPECT_EQ(Show(log), Show({url, FromUtf8(c.name), FromUtf8(c.format), kSaved, out + u"/" + c.filePart}));
    EXPECT_EQ(ReadFile(out + u"/" + c.filePart), c.served);
  }
  // A "." in the folder never takes the extension.
  const String dotted = MakeDir("out.d");
  // The folder "out.d" holds a dot. The saved name "ABC.jpg" shows that only the file name's last
  // dot is looked at.
  form->EdOutpFolder->SetText(dotted);
  EXPECT_EQ(ToUtf8(Download(Img("ABC?format=jpg"))[4]), ToUtf8(dotted + u"/ABC.jpg"));
  EXPECT_TRUE(FailureBoxes().empty());
}

// Any separator or ".." in the name or format is refused with the invalid-path box before anything
// is written. A percent escape stays as written (a%22b.jpg). A name that resolves to an existing
// folder fails when the file is created.
TEST_F(DownloadTest, NothingIsWrittenOutsideTheFolder) {
  const String sub = MakeDir("out/sub");
  // An empty folder named ABC makes the plain Img("ABC") case fail at creation instead of writing
  // into it.
  MakeDir("out/ABC");  // a subfolder that bears the file's name
  // The client resolves "/img/../../escaped.png" to "/escaped.png". The saved name must still come
  // from R.png, the address asked for.
  server.ServeRedirect("/redir/R.png", "/img/../../escaped.png");
  server.ServeBytes("/escaped.png", "redirected body");
  struct Case {
    String url;
    String box;  // the failure box, or empty when the file is saved
    String savedAs;
  };
  const String port = FromUtf8(std::to_string(server.Port()));
  // clang-format off
  const Case cases[] = {
      {Img("ABC?format=../../escaped"), kInvalidPath, u""},
      {Img("ABC?format=/tmp/escaped"), kInvalidPath, u""},
      {Img("ABC?format=sub/x"), kInvalidPath, u""},
      {Img("ABC?format=a\\b"), kInvalidPath, u""},
      {Img("..%5C..%5Cescaped") + u"?format=\\png", kInvalidPath, u""},
      {u"http://127.0.0.1:" + port + u"/img/..\\..\\escaped.png", kInvalidPath, u""},
      {Img("a%22b?format=jpg"), u"", u"a%22b.jpg"},
      {u"http://127.0.0.1:" + port + u"/img/..", u"エラー: Cannot create file", u""},
      {Img("ABC"), u"エラー: Cannot create file", u""},  // names the subfolder
      {Img("dir/"), u"エラー: Cannot create file", u""},  // names the folder itself
      {server.UrlW("/redir/R.png"), u"", u"R.png"},      // the name comes from the address asked for
  };
  // clang-format on
  for (const auto& c : cases) {
    // Clearing the records makes FailureBoxes hold only this case's boxes.
    dialogs->ClearRecords();
    const Lines log = Download(c.url);
    const auto boxes = FailureBoxes();
    if (c.box.empty()) {
      EXPECT_TRUE(boxes.empty()) << ToUtf8(c.url);
      ASSERT_EQ(log.size(), 5u) << ToUtf8(c.url);
      EXPECT_EQ(ToUtf8(log[4]), ToUtf8(out + u"/" + c.savedAs));
      EXPECT_TRUE(fs::is_regular_file(ToUtf8(out + u"/" + c.savedAs))) << ToUtf8(c.url);
    } else {
      // A failure shows exactly one box and stops the log after the address, name and format
      // lines.
      ASSERT_EQ(boxes.size(), 1u) << ToUtf8(c.url);
      EXPECT_TRUE(StartsStr(c.box, boxes[0])) << ToUtf8(boxes[0]);
      EXPECT_EQ(log.size(), 3u) << "no line after the failed step: " << ToUtf8(c.url);
    }
  }
  // Only the two saved names exist, all inside the folder; the subfolders stayed empty.
  EXPECT_EQ(FilesIn(Dir()), (std::vector<std::string>{"out/R.png", "out/a%22b.jpg", "tarnwick.ini"}));
  // The name comes from the first address, but the bytes come from the redirect's target.
  EXPECT_EQ(ReadFile(out + u"/R.png"), "redirected body");
  EXPECT_FALSE(fs::exists(ToUtf8(Dir()) + "/escaped.png"));
}

// Apart from '/' and NUL any character is allowed in a file name here. The folder takes quotes,
// pipes, angle brackets, tabs, backslashes and wildcards, and the name takes those at 178, without
// refusal or change.
TEST_F(DownloadTest, FolderAndNameTakeEveryCharacterThisSystemAllows) {
  for (const char* folder : {"q\"uote", "pi|pe", "lt<gt>", "tab\there", "back\\slash.d", "wild?*"}) {
    const String dir = MakeDir(folder);
    form->EdOutpFolder->SetText(dir);
    dialogs->ClearRecords();
    // at(4) throws instead of reading past a short log.
    EXPECT_EQ(ToUtf8(Download(Img("ABC?format=jpg")).at(4)), ToUtf8(dir + u"/ABC.jpg")) << folder;
    EXPECT_EQ(ToUtf8(Download(Img("ABC")).at(4)), ToUtf8(dir + u"/ABC")) << folder;
    EXPECT_TRUE(FailureBoxes().empty()) << folder;
    // Both names coexist, so the formatless download did not overwrite ABC.jpg.
    EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"ABC", "ABC.jpg"})) << folder;
  }
  form->EdOutpFolder->SetText(out);
  const String name = u"a|b<c>\"d";
  const String url = u"http://127.0.0.1:" + FromUtf8(std::to_string(server.Port())) + u"/img/" + name;
  EXPECT_EQ(ToUtf8(Download(url + u"?format=jpg").at(4)), ToUtf8(out + u"/" + name + u".jpg"));
  EXPECT_EQ(ToUtf8(Download(url).at(4)), ToUtf8(out + u"/" + name));
  EXPECT_TRUE(FailureBoxes().empty());
}

// Beside the executable the page cannot choose the name of one of the
// program's own files; in a chosen folder those names are names like others.
TEST_F(DownloadTest, OwnFilesBesideTheExecutableAreRefused) {
  // The settings text is kept so it can be shown unchanged after the refused downloads.
  const std::string ini = ReadFile(IniPath());
  form->EdOutpFolder->SetText(u"");
  // Empty folder text saves beside the executable. There the settings file, the name that becomes
  // tarnwick.ini through its format, the bare base name and CustomCache are all refused.
  for (const char* name : {"tarnwick.ini", "tarnwick?format=ini", "tarnwick", "CustomCache"}) {
    dialogs->ClearRecords();
    EXPECT_EQ(Download(Img(name)).size(), 3u) << name;
    EXPECT_EQ(FailureBoxes(), std::vector<String>{kInvalidPath}) << name;
  }
  EXPECT_EQ(ReadFile(IniPath()), ini);
  EXPECT_EQ(FilesBesideExe(), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(ToUtf8(Dir()) + "/tarnwick"));
  EXPECT_FALSE(fs::exists(ToUtf8(Dir()) + "/CustomCache"));
  // Near names are not the program's own.
  for (const char* name : {"tarnwick.ini.png", "tarnwick.png", "customcache"}) {
    dialogs->ClearRecords();
    EXPECT_EQ(Download(Img(name)).size(), 5u) << name;
    EXPECT_TRUE(FailureBoxes().empty()) << name;
  }
  form->EdOutpFolder->SetText(out);
  // Inside a chosen folder the same names save normally, with the echoed body.
  for (const char* name : {"tarnwick.ini", "tarnwick", "CustomCache"}) {
    dialogs->ClearRecords();
    EXPECT_EQ(Download(Img(name)).size(), 5u) << name;
    EXPECT_EQ(ReadFile(out + u"/" + FromUtf8(name)), std::string("image at /img/") + name);
  }
}

// A full output folder: the failure box, and the image saved before stays
// whole instead of being cut to what fitted.
TEST_F(DownloadTest, FullDiskKeepsTheOldImage) {
  FullDisk disk;
  // Without a mountable small file system the test cannot run, so it is skipped with the reason.
  if (!disk.Mounted()) GTEST_SKIP() << disk.Reason();
  // A 40 KiB body that cannot fit once the disk has been filled.
  server.ServeBytes("/big/photo.jpg", std::string(40 * 1024, 'n'), "image/jpeg");
  const std::string old(1000, 'o');
  { std::ofstream(disk.Path() + "/photo.jpg", std::ios::binary) << old; }
  ASSERT_TRUE(disk.Fill());
  const String folder = FromUtf8(disk.Path());
  form->EdOutpFolder->SetText(folder);
  EXPECT_EQ(Download(server.UrlW("/big/photo.jpg")).size(), 3u);
  const auto boxes = FailureBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  // The box quotes the full target path and adds the system's reason.
  EXPECT_EQ(boxes[0], u"エラー: Cannot create file \"" + folder + u"/photo.jpg\". No space left on device");
  // The earlier 1000 bytes stay whole.
  EXPECT_EQ(ReadFile(folder + u"/photo.jpg"), old);
  // No partial or temporary file is left beside the old image and the filler.
  EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"filler", "photo.jpg"}));
}

TEST_F(DownloadTest, CreationFailureNamesThePath) {
  MakeDir("out/ABC");
  Download(Img("ABC"));
  const auto boxes = FailureBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(out + u"/ABC"), String::npos) << ToUtf8(boxes[0]);
}

TEST_F(DownloadTest, SuccessIsSavedByteForByte) {
  std::string binary;
  // All 256 byte values, including NUL and bytes that are not valid UTF-8.
  for (int i = 0; i < 256; ++i) binary.push_back(static_cast<char>(i));
  server.ServeBytes("/e/bytes.bin", binary, "application/octet-stream", 200);
  server.ServeBytes("/e/html.png", "<html>\xE6\x97\xA5</html>", "text/html", 200);
  server.ServeBytes("/e/empty.png", "", "image/png", 200);
  // 202 and 204 count as success like 200. An empty body still creates an empty file, and the
  // content type never matters.
  server.ServeBytes("/e/accepted.png", "accepted body", "image/png", 202);
  server.ServeBytes("/e/none.png", "", "image/png", 204);
  // Five hops are still followed. The file is named "0" after the address asked for.
  server.ServeRedirectChain("/chain", 5, "after five hops");
  struct Case {
    std::string path;
    std::string file;
    std::string body;
  };
  // clang-format off
  const Case cases[] = {{"/e/bytes.bin", "bytes.bin", binary},
                        {"/e/html.png", "html.png", "<html>\xE6\x97\xA5</html>"},
                        {"/e/empty.png", "empty.png", ""},
                        {"/e/accepted.png", "accepted.png", "accepted body"},
                        {"/e/none.png", "none.png", ""},
                        {"/chain/0", "0", "after five hops"}};
  // clang-format on
  for (const auto& c : cases) {
    const Lines log = Download(server.UrlW(c.path));
    ASSERT_EQ(log.size(), 5u) << c.path;
    EXPECT_EQ(ToUtf8(log[4]), ToUtf8(out) + "/" + c.file);
    EXPECT_EQ(ReadFile(out + u"/" + FromUtf8(c.file)), c.body) << c.path;
  }
  EXPECT_TRUE(FailureBoxes().empty());
}

// A final response outside 2xx is a failed fetch: the box names its status,
// nothing is written, and a good file of the same name stays.
TEST_F(DownloadTest, ErrorStatusIsAFailedFetch) {
  server.ServeBytes("/e/missing.png", "<html><h1>404 Not Found</h1></html>", "text/html", 404);
  server.ServeBytes("/e/busy.png", "slow down", "text/plain", 429);
  server.ServeBytes("/e/broken.png", "server error body", "text/plain", 500);
  // A 301 without a Location cannot be followed, so it is itself the final response.
  server.ServeBytes("/e/moved.png", "no location", "text/plain", 301);
  server.ServeRedirect("/e/via.png", "/e/missing.png");
  struct Case {
    std::string path;
    std::string file;
    String box;
  };
  const Case cases[] = {{"/e/missing.png", "missing.png", u"エラー: 404 Not Found"},
                        {"/e/busy.png", "busy.png", u"エラー: 429 Too Many Requests"},
                        {"/e/broken.png", "broken.png", u"エラー: 500 Internal Server Error"},
                        {"/e/moved.png", "moved.png", u"エラー: 301 Moved Permanently"},
                        {"/e/via.png", "via.png", u"エラー: 404 Not Found"}};
  for (const auto& c : cases) {
    const std::string good = "good image of " + c.file;
    { std::ofstream(ToUtf8(out) + "/" + c.file, std::ios::binary) << good; }
    dialogs->ClearRecords();
    const String url = server.UrlW(c.path);
    // A failed fetch logs only the address, the name and the format; "" means no format was found.
    EXPECT_EQ(Show(Download(url)), Show({url, FromUtf8(c.file), u""}));
    EXPECT_EQ(FailureBoxes(), std::vector<String>{c.box}) << c.path;
    EXPECT_EQ(ReadFile(out + u"/" + FromUtf8(c.file)), good) << c.path;
  }
  // Nothing new beside the good files: no second name, no leftover.
  EXPECT_EQ(FilesIn(out), (std::vector<std::string>{"broken.png", "busy.png", "missing.png", "moved.png", "via.png"}));
}

// The old 1000-byte file is longer than the new body. An exact read shows the file is fully
// replaced, not overwritten at its start.
TEST_F(DownloadTest, ExistingFileIsReplaced) {
  { std::ofstream(ToUtf8(out + u"/old.png")) << std::string(1000, 'z'); }
  Download(Img("old.png"));
  EXPECT_EQ(ReadFile(out + u"/old.png"), "image at /img/old.png");
}

TEST_F(DownloadTest, TransportFailuresShowTheBox) {
  // Six hops, one beyond the five that SuccessIsSavedByteForByte follows.
  server.ServeRedirectChain("/six", 6, "never");
  const String refused = FromUtf8("http://127.0.0.1:" + std::to_string(HttpServer::RefusingPort()) + "/r.png");
  struct Case {
    String url;
    String name;
    String box;  // the start of the box's text
  };
  // The cases are a refused connection, too many redirects, an address without a host, and an
  // unknown scheme.
  const Case cases[] = {
      {refused, u"r.png", u"エラー: "},
      {server.UrlW("/six/0"), u"0", u"エラー: リダイレクトの最大数 (5) を超えました"},
      {u"http", u"http", u"エラー: "},
      {u"httpx://127.0.0.1/a.png", u"a.png", u"エラー: "},
  };
  for (const auto& c : cases) {
    dialogs->ClearRecords();
    const Lines log = Download(c.url);
    EXPECT_EQ(Show(log), Show({c.url, c.name, u""}));
    const auto boxes = FailureBoxes();
    ASSERT_EQ(boxes.size(), 1u) << ToUtf8(c.url);
    EXPECT_TRUE(StartsStr(c.box, boxes[0])) << ToUtf8(boxes[0]);
    // The box must say more than its prefix.
    EXPECT_GT(boxes[0].size(), String(u"エラー: ").size());
  }
  // The client stopped before the sixth hop's target.
  EXPECT_EQ(server.RequestCount("/six/6"), 0);
  // No failure leaves a file in out.
  EXPECT_EQ(FilesIn(out), std::vector<std::string>{});
}

// A cookie set by one download is sent with the next request from the same window.
TEST_F(DownloadTest, CookiesGoWithLaterRequestsOfTheWindow) {
  server.Get("/c/set.png", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Set-Cookie", "harvest=yes; Path=/");
    res.set_content("a", "image/png");
  });
  Download(server.UrlW("/c/set.png"));
  Download(server.UrlW("/c/next.png"));
  // The cookie goes back as its bare name and value, without its Path attribute.
  EXPECT_EQ(server.LastRequest("/c/next.png").Header("Cookie"), "harvest=yes");
}

}  // namespace
