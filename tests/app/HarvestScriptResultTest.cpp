// The Tool menu and every road of a script result, on the scripted runtime.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextBlock>

#include "HarvestFixture.h"

namespace {

// The source command's script; EachCommandSetsItsPurposeAndRunsItsScript compares the script sent
// to the web view with this text exactly, so a change to the command's script must be made here as
// well.
const String kSourceScript = u"encodeURI(document.documentElement.outerHTML)";
// Both image commands send this same script. Only the purpose value that the click stores tells
// them apart, and that value picks how the answer is handled.
const String kImagesScript = u"Array.from(document.querySelectorAll('img')).map(img => img.src);";
// The first line of every image batch in the log pane. It is written even when the answer holds no
// list, as ImageRoadsWithoutAList expects.
const String kStart = u"------------------";
// The closing line of each list element a batch visits, skipped and failed ones included. Its
// count in an expected log therefore follows how many elements were looked at.
const String kEnd = u"=======";

// Compares through Show, so a mismatch prints both logs as readable text rather than as raw
// vectors.
#define EXPECT_LOG(expected) EXPECT_EQ(Show(Log()), Show(expected))

// Builds on ImageHarvestTest, which supplies form, server, out, Img, Answer, Log and the other
// helpers used below. It only adds builders for expected logs and JSON answers.
class ScriptResultTest : public ImageHarvestTest {
 protected:
  // The lines of one downloaded address, the caller's included.
  Lines Block(const String& url, const String& name, const String& format, const String& path) const {
    // Seven lines for each saved address: the address twice, the name and format taken from it,
    // the saved notice, the saved path and the closing line. For Img("ABC?format=jpg&name=large")
    // the name is ABC, the format jpg and the path out + "/ABC.jpg".
    return {url, url, name, format, u"画像をダウンロードして保存しました: ", path, kEnd};
  }
  // Builds a JSON array of quoted strings with no escaping, so no entry may hold a quote or a
  // backslash. {"a","b"} gives ["a","b"], and an empty vector gives [].
  static String JsonList(const std::vector<String>& urls) {
    String json = u"[";
    // A comma goes before every entry except the one at index 0.
    for (size_t i = 0; i < urls.size(); ++i) json += (i ? u"," : u"") + (u"\"" + urls[i] + u"\"");
    return json + u"]";
  }
  // Appends more to the end of to, keeping its order. Tests use it to add Block results after a
  // log that starts with kStart.
  static void Append(Lines& to, const Lines& more) { to.insert(to.end(), more.begin(), more.end()); }
};

TEST_F(ScriptResultTest, ToolMenuHoldsItsThreeCommands) {
  // The Tool menu is item 1, the second, of the main menu bar, and ool1 is the field that holds
  // it.
  ASSERT_EQ(form->MainMenu->Items()->Items(1), form->ool1);
  EXPECT_EQ(form->ool1->Caption(), u"Tool");
  ASSERT_EQ(form->ool1->Count(), 3);
  struct Item {
    TMenuItem* item;
    String caption;
    TShortCut shortCut;
  };
  // Expected caption and shortcut for each item, in menu order. 0 means no shortcut, and the two
  // other numbers are compared as raw shortcut values.
  const Item items[] = {{form->MnDispSource, u"ソースを表示", 0},
                        {form->MnSaveImage1, u"表示画像を保存する", 16472},
                        {form->MnGetImages, u"複数画像の取得", 16457}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(form->ool1->Items(i), items[i].item);
    // Compared as UTF-8 so a failure prints the Japanese captions readably.
    EXPECT_EQ(ToUtf8(items[i].item->Caption()), ToUtf8(items[i].caption));
    EXPECT_EQ(items[i].item->ShortCut(), items[i].shortCut);
    EXPECT_TRUE(items[i].item->Enabled());
  }
}

TEST_F(ScriptResultTest, EachCommandSetsItsPurposeAndRunsItsScript) {
  struct Case {
    TMenuItem* item;
    int32_t purpose;
    String script;
  };
  // Purpose 1 shows the source, 2 saves the displayed images and 3 fetches all images. The two
  // image commands send the same script, so this value alone sets them apart.
  const Case cases[] = {{form->MnDispSource, 1, kSourceScript},
                        {form->MnSaveImage1, 2, kImagesScript},
                        {form->MnGetImages, 3, kImagesScript}};
  for (const auto& c : cases) {
    // Counting the scripts before each click shows that each click sends exactly one new script,
    // whatever earlier cases left in the list.
    const size_t before = WebViewOf(form)->Scripts().size();
    c.item->Click();
    EXPECT_EQ(form->FScriptPurpose, c.purpose);
    ASSERT_EQ(WebViewOf(form)->Scripts().size(), before + 1);
    EXPECT_EQ(ToUtf8(WebViewOf(form)->Scripts().back().script), ToUtf8(c.script));
    // The script must be sent with a completion handler, because the answer reaches the form
    // through it.
    EXPECT_TRUE(WebViewOf(form)->Scripts().back().hasHandler);
    // Answering null ends the run. The purpose must go back to 0, so that a later result is not
    // taken for this command's.
    Answer(u"null");
    EXPECT_EQ(form->FScriptPurpose, 0);
  }
}

TEST_F(ScriptResultTest, SourceRoadShowsThePageAsItStands) {
  struct Case {
    String json;
    Lines shown;
  };
  // Each answer is a quoted, percent-encoded string, and each shown value is what the memo must
  // hold after decoding, split at line feeds. "+" stays "+", %25 becomes "%", and %0A starts a new
  // memo line. A lone quote leaves the memo empty, null is shown as the word null, and %22 brings
  // back the inner quotes.
  const Case cases[] = {
      {u"\"%3Chtml%3E%3Cbody%3Ea+b=c%20100%25%20%E6%97%A5%E6%9C%AC%E8%AA%9E%3C/body%3E%3C/html%3E\"",
       {u"<html><body>a+b=c 100% 日本語</body></html>"}},
      {u"\"%3Cp%3E%0A%20%20x+y%0A%3C/p%3E\"", {u"<p>", u"  x+y", u"</p>"}},
      {u"\"", {}},
      {u"null", {u"null"}},
      {u"\"%22inner%22\"", {u"\"inner\""}},
      // A stale purpose may bring any text: a lone "%" stays.
      {u"\"50% off\"", {u"50% off"}},
  };
  for (const auto& c : cases) {
    // Old text in the memo shows that a result replaces what the pane held rather than adding to
    // it.
    form->Memo1->SetText(u"old text");
    form->MnDispSource->Click();
    Answer(c.json);
    EXPECT_LOG(c.shown) << ToUtf8(c.json);
    EXPECT_EQ(form->FScriptPurpose, 0);
  }
  // An empty result shows nothing and still resets the purpose.
  form->Memo1->SetText(u"old text");
  form->MnDispSource->Click();
  // Kept outside the loop because the check is Log().empty() rather than a comparison with a Lines
  // value.
  Answer(u"");
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(form->FScriptPurpose, 0);
}

TEST_F(ScriptResultTest, ImageRoadsWithoutAList) {
  // Answers that are not a JSON array of strings: empty, an object, a lone string, plain text, a
  // cut-off array and null. Each leaves only the start line and sends no request.
  const String texts[] = {u"", u"{}", u"\"http://x/a.png\"", u"not json", u"[1, 2", u"null"};
  // Both image commands run against every answer, so the no-list path is checked for purposes 2
  // and 3 alike.
  for (TMenuItem* item : {form->MnSaveImage1, form->MnGetImages}) {
    for (const auto& text : texts) {
      form->Memo1->SetText(u"old");
      item->Click();
      Answer(text);
      EXPECT_LOG(Lines{kStart}) << ToUtf8(text);
      EXPECT_EQ(form->FScriptPurpose, 0);
    }
  }
  // Checked once at the end: none of the twelve runs may have reached the server.
  EXPECT_EQ(server.TotalRequests(), 0);
}

TEST_F(ScriptResultTest, ElementsThatAreNoStringsAreSkipped) {
  // Five elements, none of them a string. The object and the nested array both hold a local
  // address, so an element that was wrongly followed would show up as a server request.
  const String json = u"[1, null, true, {\"src\":\"http://127.0.0.1/\"}, [\"http://127.0.0.1/\"]]";
  form->MnGetImages->Click();
  Answer(json);
  // Under fetch-all each of the five elements is still visited and closed with kEnd, though none
  // is downloaded.
  EXPECT_LOG((Lines{kStart, kEnd, kEnd, kEnd, kEnd, kEnd}));
  form->MnSaveImage1->Click();
  Answer(json);
  // Saving the displayed images writes no closing line for the elements it skips, so only the
  // start line is left.
  EXPECT_LOG(Lines{kStart});
  EXPECT_EQ(server.TotalRequests(), 0);
}

TEST_F(ScriptResultTest, FetchAllLogsEveryElement) {
  // b carries its format and name in the query. The expected block shows the saved name ABC and
  // the extension jpg taken from those parameters.
  const String a = Img("a.png"), b = Img("ABC?format=jpg&name=large");
  form->MnGetImages->Click();
  Answer(JsonList(
      {u"", u"data:image/png;base64,iVBORw0KGgo=", u"HTTP://127.0.0.1/caps.png", u"blob:http://127.0.0.1/1", a, b, a}));
  Lines want{kStart, kEnd, kEnd, kEnd, kEnd};
  Append(want, Block(a, u"a.png", u"", out + u"/a.png"));
  Append(want, Block(b, u"ABC", u"jpg", out + u"/ABC.jpg"));
  Append(want, Block(a, u"a.png", u"", out + u"/a.png"));
  EXPECT_LOG(want);
  // Repeats are not merged: each occurrence is fetched again and saved to the same path.
  EXPECT_EQ(server.RequestCount("/img/a.png"), 2);  // twice in the page, fetched twice
  EXPECT_EQ(ReadFile(out + u"/ABC.jpg"), "image at /img/ABC?format=jpg&name=large");
  // The names are expected in byte order, with upper case first. a.png appears once, since both of
  // its blocks save to the same path.
  EXPECT_EQ(FilesIn(out), (std::vector<std::string>{"ABC.jpg", "a.png"}));
  EXPECT_TRUE(FailureBoxes().empty());
  EXPECT_EQ(form->FScriptPurpose, 0);
}

TEST_F(ScriptResultTest, SaveDisplayedLogsOnlyWhatItKeeps) {
  // Addresses that test the keep rule: the size token 1200x800 is kept and 799x600 is not,
  // name=large is kept, and so are m_medium.png and the token 4096x4096 with no extension.
  const String big = Img("p_1200x800.png"), small = Img("p_799x600.png"), named = Img("x?name=large"),
               medium = Img("m_medium.png"), word = Img("huge_4096x4096");
  form->MnSaveImage1->Click();
  // The ftp and mixed-case Http addresses carry large in their names, yet, like the empty and data
  // entries, they are dropped without a log line.
  Answer(JsonList({u"", u"data:image/png;base64,AA==", big, small, named, u"ftp://h/large.png", medium, word,
                   u"Http://h/large.png"}));
  Lines want{kStart};
  Append(want, Block(big, u"p_1200x800.png", u"", out + u"/p_1200x800.png"));
  Append(want, Block(named, u"x", u"", out + u"/x"));
  Append(want, Block(medium, u"m_medium.png", u"", out + u"/m_medium.png"));
  Append(want, Block(word, u"huge_4096x4096", u"", out + u"/huge_4096x4096"));
  EXPECT_LOG(want);
  // A rejected address is never requested, so the keep rule reads the size from the address text
  // and not from the image.
  EXPECT_EQ(server.RequestCount("/img/p_799x600.png"), 0);
  EXPECT_EQ(FilesIn(out), (std::vector<std::string>{"huge_4096x4096", "m_medium.png", "p_1200x800.png", "x"}));
}

TEST_F(ScriptResultTest, SaveDisplayedHonoursTheSetting) {
  // FChkSize replaces the default threshold. With 100, the 120x90 token is kept and 99x90 is
  // dropped.
  form->FChkSize = 100;
  const String u1 = Img("t_120x90.png");
  form->MnSaveImage1->Click();
  Answer(JsonList({u1, Img("t_99x90.png")}));
  Lines want{kStart};
  Append(want, Block(u1, u"t_120x90.png", u"", out + u"/t_120x90.png"));
  EXPECT_LOG(want);
}

TEST_F(ScriptResultTest, OversizedTokenEndsTheBatch) {
  // bad holds a size number too large for an integer. The addresses before it are saved, and those
  // after it are never requested.
  const String one = Img("one_900x900.png"), two = Img("two.png?name=large"), bad = Img("bad_99999999999x1.png"),
               four = Img("four_900x900.png"), five = Img("five.png?name=large");
  form->MnSaveImage1->Click();
  Answer(JsonList({one, two, bad, four, five}));
  Lines want{kStart};
  Append(want, Block(one, u"one_900x900.png", u"", out + u"/one_900x900.png"));
  Append(want, Block(two, u"two.png", u"", out + u"/two.png"));
  // The conversion error is logged once, after the last saved block and with no closing line, and
  // the batch stops there.
  want.push_back(u"エラー: '99999999999' is not a valid integer value");
  EXPECT_LOG(want);
  // The failing address is not fetched either: the error comes while its size is read, before any
  // request.
  EXPECT_EQ(server.RequestCount("/img/bad_99999999999x1.png"), 0);
  EXPECT_EQ(server.RequestCount("/img/four_900x900.png"), 0);
  EXPECT_EQ(server.RequestCount("/img/five.png"), 0);
  EXPECT_EQ(form->FScriptPurpose, 0);
  // Under fetch-all the same address is not measured at all.
  form->MnGetImages->Click();
  Answer(JsonList({bad}));
  want = {kStart};
  Append(want, Block(bad, u"bad_99999999999x1.png", u"", out + u"/bad_99999999999x1.png"));
  EXPECT_LOG(want);
}

TEST_F(ScriptResultTest, FailedDownloadShowsItsBoxAndTheBatchGoesOn) {
  // A local port that refuses connections, so the download fails in transport rather than with an
  // HTTP status.
  const String refused = FromUtf8("http://127.0.0.1:" + std::to_string(HttpServer::RefusingPort()) + "/r.png");
  // The bare text http cannot be fetched at all, which gives a second failing element of a
  // different kind.
  const String unusable = u"http";
  const String after = Img("after.png");
  form->MnGetImages->Click();
  Answer(JsonList({refused, unusable, after}));
  // A failed element logs its address twice, its name and an empty format, then the closing line,
  // with no saved notice or path. The batch then goes on to after.
  Lines want{kStart, refused, refused, u"r.png", u"", kEnd, unusable, unusable, u"http", u"", kEnd};
  Append(want, Block(after, u"after.png", u"", out + u"/after.png"));
  EXPECT_LOG(want);
  const auto boxes = FailureBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  for (const auto& text : boxes) {
    EXPECT_TRUE(StartsStr(u"エラー: ", text)) << ToUtf8(text);
    // The box must hold more than the prefix, so an empty transport message would fail this check.
    EXPECT_GT(text.size(), String(u"エラー: ").size()) << "the transport's own message follows";
  }
  EXPECT_EQ(FilesIn(out), (std::vector<std::string>{"after.png"}));
}

// The pane as it stands on the screen: what its widget holds and where its
// caret is, without asking the memo.
TEST_F(ScriptResultTest, LogPaneHoldsTheBatchWheneverItCanBeSeen) {
  const String refused = FromUtf8("http://127.0.0.1:" + std::to_string(HttpServer::RefusingPort()) + "/r.png");
  const String before = Img("before.png"), after = Img("after.png");
  // Reads the memo's own Qt widget, so the test sees the text on screen rather than the memo's
  // list of lines.
  auto* pane = static_cast<QPlainTextEdit*>(form->Memo1->Widget());
  // Shown so that the viewport has a real size and the cursor check at the end has meaning.
  form->Show();
  QString atBox;
  // Captures the pane's text at the moment a failure box opens, while the batch is waiting on the
  // dialog.
  dialogs->OnDialog = [&](const ScriptedDialogs::Record&) { atBox = pane->toPlainText(); };
  form->MnGetImages->Click();
  Answer(JsonList({before, refused, after}));
  Lines want{kStart};
  Append(want, Block(before, u"before.png", u"", out + u"/before.png"));
  // At the box, the failing address's two address lines, its name and its empty format are already
  // on screen. Its closing line is not, because it is written after the box.
  for (const String& line : {refused, refused, String(u"r.png"), String()}) want.push_back(line);
  QString shownAtBox;
  // Every expected line is followed by a line feed, and the result must equal the pane's whole
  // plain text.
  for (const String& line : want) shownAtBox += QString::fromStdString(ToUtf8(line)) + u'\n';
  EXPECT_EQ(atBox, shownAtBox) << "the failing address's lines stand above its box";

  // Lets queued caret and scroll updates run before the caret is read.
  QApplication::processEvents();
  const QTextCursor caret = pane->textCursor();
  // The last logged line is the closing line of after's block.
  EXPECT_EQ(caret.block().text(), QStringLiteral("=======")) << "the caret is on the last line";
  // The caret's block number must equal the memo's last line index, so the widget and the memo
  // must agree on the number of lines.
  EXPECT_EQ(caret.blockNumber(), form->Memo1->Lines().Count() - 1);
  EXPECT_TRUE(pane->viewport()->rect().contains(pane->cursorRect())) << "and the pane shows it";
}

TEST_F(ScriptResultTest, TwoCommandsInQuickSuccession) {
  const String a = Img("a.png");
  // Both clicks come before any answer. The second click leaves purpose 3 stored, so both scripts
  // are pending and the first answer is read as an image list.
  form->MnDispSource->Click();
  form->MnGetImages->Click();
  ASSERT_EQ(WebViewOf(form)->PendingScripts().size(), 2u);
  // The source script's answer arrives first and is walked as an image list.
  Answer(JsonList({a}));
  Lines want{kStart};
  Append(want, Block(a, u"a.png", u"", out + u"/a.png"));
  EXPECT_LOG(want);
  // The first answer already resets the purpose to 0.
  EXPECT_EQ(form->FScriptPurpose, 0);
  // The second answer only empties the log pane.
  Answer(JsonList({a}));
  // With purpose 0, the second answer clears the pane and starts no download, as the single
  // request for a.png shows.
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(server.RequestCount("/img/a.png"), 1);
}

TEST_F(ScriptResultTest, CommandWithoutWebViewKeepsItsPurposeForTheNextResult) {
  // NewWindow(false) gives a window whose web view does not exist yet. The click stores purpose 1
  // but has no web view to run its script on.
  auto* idle = NewWindow(false);
  idle->MnDispSource->Click();
  EXPECT_EQ(idle->FScriptPurpose, 1);
  EXPECT_EQ(WebViewOf(idle), nullptr);
  // Finishing creation does not send the script afterwards, and the stored purpose stays 1.
  runtime.Pump();
  ASSERT_NE(WebViewOf(idle), nullptr);
  EXPECT_TRUE(WebViewOf(idle)->Scripts().empty()) << "no script runs without a web view";
  EXPECT_EQ(idle->FScriptPurpose, 1);
  // Any later result, such as an injected script's, is shown as source.
  idle->EdgeBrowser->ExecuteScript(u"'a%2Bb'");
  ASSERT_TRUE(WebViewOf(idle)->CompleteNextScript(u"\"a%2Bb\""));
  EXPECT_EQ(ToUtf8(idle->Memo1->Lines().Strings(0)), "a+b");
  EXPECT_EQ(idle->FScriptPurpose, 0);
}

TEST_F(ScriptResultTest, ResultWithoutPurposeOnlyEmptiesTheLog) {
  form->Memo1->SetText(u"kept?");
  // Sent straight through the control, so the purpose is still 0 when the answer comes.
  form->EdgeBrowser->ExecuteScript(u"1+1");
  // Even a well-formed image list is ignored under purpose 0, and only the pane is cleared.
  Answer(u"[\"" + Img("a.png") + u"\"]");
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(server.TotalRequests(), 0);
}

TEST_F(ScriptResultTest, ResultArrivingDuringAFailureBoxWaitsForTheBatch) {
  const String refused = FromUtf8("http://127.0.0.1:" + std::to_string(HttpServer::RefusingPort()) + "/r.png");
  const String after = Img("after.png");
  // A second command's answer is delivered while the first batch's box is open.
  form->MnGetImages->Click();
  // The second click sends a second script, so two answers are pending.
  form->MnGetImages->Click();
  bool nested = false;
  Lines logAtSecondResult;
  // The first box answers the second script from inside the dialog. nested keeps the handler from
  // doing it again for any later box.
  dialogs->OnDialog = [&](const ScriptedDialogs::Record&) {
    if (nested) return;
    nested = true;
    // Completes the next pending script, the second one, while the first batch still waits on its
    // box.
    ASSERT_TRUE(WebViewOf(form)->CompleteNextScript(JsonList({after})));
    logAtSecondResult = Log();
  };
  // The first answer to arrive is the first script's.
  Answer(JsonList({refused, after}));
  // What the pane held at that moment: the first batch's lines up to the failing address's empty
  // format, untouched by the second answer.
  const Lines want{kStart, refused, refused, u"r.png", u""};
  EXPECT_EQ(Show(logAtSecondResult), Show(want)) << "the batch's log stays untouched";
  // Afterwards the second result was handled on its own, with purpose 0.
  EXPECT_TRUE(Log().empty());
  // The single request for after.png comes from the first batch; the second result downloaded
  // nothing.
  EXPECT_EQ(server.RequestCount("/img/after.png"), 1);
  EXPECT_EQ(form->FScriptPurpose, 0);
}

}  // namespace
