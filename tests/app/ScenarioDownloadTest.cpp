// The custom download scenario on the scripted runtime: the deferred dialog,
// the answers to it, the progress in the caption and the scenario's end.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <string>
#include <vector>

#include "support/AppFixture.h"
#include "support/ScopedValue.h"

namespace {

using Kind = ScriptedDialogs::Kind;
using Calls = std::vector<std::string>;

// Address the scenario opens; page_ puts it into DownloadScenarioUri, and
// TheScenarioEndsAtAnotherAddress compares sources against it exactly.
const String kScenarioPage = u"https://downloads.example/";
// Final line of the prompt, placed after the optional size line.
const String kLastLine =
    u"Enter result file path or select `OK` to use default path. Select `Cancel` to cancel the download.";

// Fixture for the deferred download scenario; dialog answers are queued on dialogs before RunQueue
// lets the deferred prompt run and consume them.
class ScenarioDownloadTest : public WindowAppTest {
 protected:
  // Runs what was queued to the main thread (the deferred dialog).
  static void RunQueue() { QCoreApplication::processEvents(); }
  // Clicks the command and stops the test if the control got no OnDownloadStarting handler; tests
  // that need a second registration call it again.
  void StartScenario() {
    form->mniScenarioCustomDownloadDeferred->Click();
    ASSERT_TRUE(form->EdgeBrowser->OnDownloadStarting);
  }
  // Raises DownloadStarting with a fixed URI, MIME type and path and the given total; each name in
  // failing makes that call on the event arguments fail, so the handler's stop at each read can be
  // checked.
  DownloadStartResult Download(INT64 total, const std::vector<std::string>& failing = {}) {
    DownloadOptions o;
    o.uri = u"http://127.0.0.1:9/files/big.iso";
    o.mimeType = u"application/x-iso9660-image";
    o.totalBytes = total;
    o.resultFilePath = u"/home/user/Downloads/big.iso";
    o.failing = failing;
    return wv->RaiseDownloadStarting(o);
  }

 private:
  // Sets DownloadScenarioUri to kScenarioPage for the fixture's lifetime and puts the previous
  // value back afterwards.
  ScopedValue<String> page_{DownloadScenarioUri, kScenarioPage};
};

// Pins Scenario as item 7 of the main menu, with its three entries in this order and the deferred
// dialog as the only child of Custom Download Experience.
TEST_F(ScenarioDownloadTest, MenuOrderAndCaptions) {
  ASSERT_EQ(form->MainMenu->Items()->Items(7), form->mniScenario);
  EXPECT_EQ(form->mniScenario->Caption(), u"S&cenario");
  ASSERT_EQ(form->mniScenario->Count(), 3);
  EXPECT_EQ(form->mniScenario->Items(0), form->mniScenarioCustomDownload);
  EXPECT_EQ(form->mniScenarioCustomDownload->Caption(), u"Custom Download Experience");
  ASSERT_EQ(form->mniScenarioCustomDownload->Count(), 1);
  EXPECT_EQ(form->mniScenarioCustomDownload->Items(0), form->mniScenarioCustomDownloadDeferred);
  EXPECT_EQ(form->mniScenarioCustomDownloadDeferred->Caption(), u"Use Deferred Download Dialog");
  EXPECT_EQ(form->mniScenario->Items(1), form->mniScenarioDOMContentLoaded);
  EXPECT_EQ(form->mniScenarioDOMContentLoaded->Caption(), u"DOM Content Loaded");
  EXPECT_EQ(form->mniScenario->Items(2), form->mniScenarioNavigateWithWebResourceRequest);
  EXPECT_EQ(form->mniScenarioNavigateWithWebResourceRequest->Caption(), u"NavigateWithWebResourceRequest");
}

// Before the command only the control's own handler runs: it makes no calls on the arguments,
// takes no deferral and queues no prompt.
TEST_F(ScenarioDownloadTest, OffUntilTheCommandAndDownloadsKeepTheirOwnCourse) {
  EXPECT_FALSE(form->EdgeBrowser->OnDownloadStarting);
  DownloadStartResult r = Download(10);
  EXPECT_EQ(r.handlersCalled, 1);  // the control's own registration
  EXPECT_TRUE(r.calls.empty());
  EXPECT_FALSE(r.args->deferral);
  RunQueue();
  EXPECT_EQ(dialogs->Count(Kind::InputQuery), 0);
}

// Without a web view the command sets no handler and no token; once Pump creates the web view, the
// scenario page was never opened and a download reaches no scenario code.
TEST_F(ScenarioDownloadTest, CommandWithoutWebViewChangesNothing) {
  TEdgeBrowserMainForm* bare = NewWindow(false);
  bare->mniScenarioCustomDownloadDeferred->Click();
  EXPECT_FALSE(bare->EdgeBrowser->OnDownloadStarting);
  EXPECT_EQ(bare->FContentLoadingToken.value, 0);
  runtime.Pump();
  ScriptedWebView* later = WebViewOf(bare);
  ASSERT_NE(later, nullptr);
  EXPECT_TRUE(std::find(later->Navigations().begin(), later->Navigations().end(), kScenarioPage) ==
              later->Navigations().end());
  DownloadStartResult r = later->RaiseDownloadStarting();
  EXPECT_TRUE(r.calls.empty());
}

// The command adds exactly one ContentLoading registration, keeps its nonzero token and navigates
// to kScenarioPage last.
TEST_F(ScenarioDownloadTest, CommandBindsSubscribesAndOpensThePage) {
  const int before = wv->HandlerCount("ContentLoading");
  StartScenario();
  EXPECT_EQ(wv->HandlerCount("ContentLoading"), before + 1);
  EXPECT_NE(form->FContentLoadingToken.value, 0);
  ASSERT_FALSE(wv->Navigations().empty());
  EXPECT_EQ(wv->Navigations().back(), kScenarioPage);
}

// All work after the deferral happens when the queue runs; the size line appears only for totals
// above zero, so 0 and -1 give three lines, while 1, 3 and 5000000000 give four.
TEST_F(ScenarioDownloadTest, DialogWaitsForTheQueueAndShowsThreeOrFourLines) {
  StartScenario();
  struct Row {
    INT64 total;
    String sizeLine;
  };
  const Row rows[] = {
      {0, u""},
      {-1, u""},
      {1, u"Total bytes to receive: 1\r\n"},
      {3, u"Total bytes to receive: 3\r\n"},
      {5000000000LL, u"Total bytes to receive: 5000000000\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.total);
    // Forgets earlier rows' dialogs so Count and Last see only this row's.
    dialogs->ClearRecords();
    // Answers Cancel, which is why put_Cancel ends the expected call list.
    dialogs->QueueInput(false);
    DownloadStartResult r = Download(row.total);
    // Inside the event only the deferral is taken.
    EXPECT_EQ(r.calls, (Calls{"GetDeferral"}));
    ASSERT_TRUE(r.args->deferral);
    // The deferral stays open until the queued prompt has been answered.
    EXPECT_EQ(r.args->deferral->completions, 0);
    EXPECT_EQ(dialogs->Count(Kind::InputQuery), 0);
    RunQueue();
    ASSERT_EQ(dialogs->Count(Kind::InputQuery), 1);
    const auto* dlg = dialogs->Last(Kind::InputQuery);
    EXPECT_EQ(dlg->caption, u"Download Starting");
    EXPECT_EQ(ToUtf8(dlg->text), ToUtf8(u"URI: http://127.0.0.1:9/files/big.iso\r\n"
                                        u"Mime type: application/x-iso9660-image\r\n" +
                                        row.sizeLine + kLastLine));
    EXPECT_EQ(dlg->value, u"/home/user/Downloads/big.iso");
    // After the queue runs, put_Handled comes before any read, and the result path is read from
    // the download operation rather than from the arguments.
    EXPECT_EQ(r.args->calls, (Calls{"GetDeferral", "put_Handled", "get_DownloadOperation", "get_TotalBytesToReceive",
                                    "get_Uri", "get_MimeType", "get_ResultFilePath(op)", "put_Cancel"}));
    // Completed exactly once, after the answer was applied.
    EXPECT_EQ(r.args->deferral->completions, 1);
  }
}

// OK writes the typed text as ResultFilePath even when unchanged or empty; Cancel sets Cancel and
// writes no path; Handled is TRUE either way.
TEST_F(ScenarioDownloadTest, AnswersOfTheDialog) {
  StartScenario();
  struct Row {
    const char* name;
    bool ok;
    String typed;
    std::optional<String> resultFilePath;
    bool cancelled;
  };
  const Row rows[] = {
      {"OK unchanged", true, u"/home/user/Downloads/big.iso", u"/home/user/Downloads/big.iso", false},
      {"OK typed", true, u"/tmp/elsewhere.iso", u"/tmp/elsewhere.iso", false},
      {"OK emptied", true, u"", u"", false},
      {"Cancel", false, u"", std::nullopt, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    dialogs->QueueInput(row.ok, row.typed);
    DownloadStartResult r = Download(3);
    RunQueue();
    EXPECT_EQ(r.args->handled, std::optional<BOOL>(TRUE));
    EXPECT_EQ(r.args->resultFilePath, row.resultFilePath);
    EXPECT_EQ(r.args->cancel.has_value(), row.cancelled);
    EXPECT_EQ(r.args->deferral->completions, 1);
    // Only a download that is not cancelled gets one progress and one state handler, and the
    // members hold the first tokens its operation handed out.
    const int subscribed = row.cancelled ? 0 : 1;
    EXPECT_EQ(r.download->HandlerCount("BytesReceivedChanged"), subscribed);
    EXPECT_EQ(r.download->HandlerCount("StateChanged"), subscribed);
    if (!row.cancelled) {
      EXPECT_EQ(form->FBytesReceivedChangedToken.value, r.download->TokensGiven("BytesReceivedChanged").at(0));
      EXPECT_EQ(form->FStateChangedToken.value, r.download->TokensGiven("StateChanged").at(0));
    }
  }
}

// A failing read before the prompt ends the call list at that call: no dialog, no Cancel, no path,
// no state handler, yet the deferral is still completed once.
TEST_F(ScenarioDownloadTest, AFailedReadBeforeThePromptShowsNoDialog) {
  StartScenario();
  for (const char* failing : {"put_Handled", "get_DownloadOperation", "get_TotalBytesToReceive", "get_Uri",
                              "get_MimeType", "get_ResultFilePath(op)"}) {
    SCOPED_TRACE(failing);
    dialogs->ClearRecords();
    DownloadStartResult r = Download(3, {failing});
    RunQueue();
    EXPECT_EQ(dialogs->Count(Kind::InputQuery), 0);
    EXPECT_EQ(r.args->calls.back(), failing);
    EXPECT_FALSE(r.args->cancel.has_value());
    EXPECT_FALSE(r.args->resultFilePath.has_value());
    EXPECT_EQ(r.args->deferral->completions, 1);
    EXPECT_EQ(r.download->HandlerCount("StateChanged"), 0);
  }
}

// If GetDeferral fails the handler stops there and queues nothing for the main thread.
TEST_F(ScenarioDownloadTest, WithoutADeferralNothingIsQueued) {
  StartScenario();
  DownloadStartResult r = Download(3, {"GetDeferral"});
  RunQueue();
  EXPECT_EQ(r.args->calls, (Calls{"GetDeferral"}));
  EXPECT_EQ(dialogs->Count(Kind::InputQuery), 0);
}

TEST_F(ScenarioDownloadTest, ProgressReachesTheCaptionOnce) {
  StartScenario();
  struct Row {
    INT64 total;
    INT64 first;
    String caption;
  };
  // Only whole percents are shown, with two decimals: 1 of 3 gives 33.00%, and 4999999999 of
  // 5000000000 gives 99.00%, not 100.00%; a total of 0 drops the ratio and shows only the bytes.
  const Row rows[] = {
      {3, 1, u"1 of 3 received (33.00%)"},
      {5000000000LL, 5000000000LL, u"5000000000 of 5000000000 received (100.00%)"},
      {5000000000LL, 4999999999LL, u"4999999999 of 5000000000 received (99.00%)"},
      {0, 700, u"700 bytes received"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(ToUtf8(row.caption));
    // Reset per row so each check sees only this download's caption.
    form->SetCaption(u"Main Form");
    dialogs->QueueInput(true, u"/tmp/x.bin");
    DownloadStartResult r = Download(row.total);
    RunQueue();
    // Answering the dialog leaves the caption alone.
    EXPECT_EQ(form->Caption(), u"Main Form");
    EXPECT_EQ(r.download->RaiseBytesReceivedChanged(row.first), 1);
    EXPECT_EQ(ToUtf8(form->Caption()), ToUtf8(row.caption));
    // The progress handler removes its own registration after the first update, so each download
    // writes the caption once and the next update calls nothing.
    EXPECT_EQ(r.download->HandlerCount("BytesReceivedChanged"), 0);
    EXPECT_EQ(r.download->RaiseBytesReceivedChanged(row.first + 1), 0);
    EXPECT_EQ(ToUtf8(form->Caption()), ToUtf8(row.caption));
  }
}

TEST_F(ScenarioDownloadTest, CancelledDownloadLeavesTheCaption) {
  StartScenario();
  form->SetCaption(u"Main Form");
  dialogs->QueueInput(false);
  DownloadStartResult r = Download(3);
  RunQueue();
  // A cancelled download has no progress handler, so no call is made and the caption stays.
  EXPECT_EQ(r.download->RaiseBytesReceivedChanged(1), 0);
  EXPECT_EQ(form->Caption(), u"Main Form");
}

// For both end states, IN_PROGRESS keeps the state handler and the end state removes it.
TEST_F(ScenarioDownloadTest, TheEndOfADownloadRemovesBothRegistrations) {
  StartScenario();
  for (auto end : {COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED, COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED}) {
    SCOPED_TRACE(end);
    dialogs->QueueInput(true, u"/tmp/x.bin");
    DownloadStartResult r = Download(3);
    RunQueue();
    EXPECT_EQ(r.download->RaiseStateChanged(COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS), 1);
    EXPECT_EQ(r.download->HandlerCount("StateChanged"), 1);
    r.download->RaiseBytesReceivedChanged(1);
    EXPECT_EQ(r.download->RaiseStateChanged(end), 1);
    EXPECT_EQ(r.download->HandlerCount("StateChanged"), 0);
    // The progress registration is removed a second time.
    const auto bytesToken = r.download->TokensGiven("BytesReceivedChanged").at(0);
    // The progress handler removed its token after the first update and the end state removes the
    // same token again.
    EXPECT_EQ(r.download->TokensRemoved("BytesReceivedChanged"), (std::vector<INT64>{bytesToken, bytesToken}));
    EXPECT_EQ(r.download->TokensRemoved("StateChanged"), r.download->TokensGiven("StateChanged"));
  }
}

// The token members are shared, so after the second download they hold its tokens.
TEST_F(ScenarioDownloadTest, TwoDownloadsShareTheTokenMembers) {
  StartScenario();
  dialogs->QueueInput(true, u"/tmp/a.bin");
  DownloadStartResult first = Download(3);
  RunQueue();
  dialogs->QueueInput(true, u"/tmp/b.bin");
  DownloadStartResult second = Download(3);
  RunQueue();
  EXPECT_EQ(form->FStateChangedToken.value, second.download->TokensGiven("StateChanged").at(0));
  first.download->RaiseStateChanged(COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED);
  // The first download's handler removes with the second's tokens, on the first operation.
  EXPECT_EQ(first.download->TokensRemoved("StateChanged"), second.download->TokensGiven("StateChanged"));
  // Removing with tokens the first operation never gave leaves one state handler on each
  // operation.
  EXPECT_EQ(first.download->HandlerCount("StateChanged"), 1);
  EXPECT_EQ(second.download->HandlerCount("StateChanged"), 1);
}

// Only a source exactly equal to kScenarioPage keeps the scenario; a missing or doubled slash,
// different case, a deeper path or an empty source all end it.
TEST_F(ScenarioDownloadTest, TheScenarioEndsAtAnotherAddress) {
  struct Row {
    String source;
    bool ends;
  };
  const Row rows[] = {
      {kScenarioPage, false},
      {u"https://downloads.example", true},
      {u"https://DOWNLOADS.example/", true},
      {u"HTTPS://downloads.example/", true},
      {u"https://downloads.example//", true},
      {u"https://downloads.example/files/", true},
      {u"", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(ToUtf8(row.source));
    // Counted per row because a row that does not end leaves its registration until the page is
    // left below.
    const int before = wv->HandlerCount("ContentLoading");
    StartScenario();
    wv->SetSource(row.source);
    wv->RaiseContentLoading(0, false);
    // Ending clears OnDownloadStarting and removes the ContentLoading registration the command
    // added.
    EXPECT_EQ(static_cast<bool>(form->EdgeBrowser->OnDownloadStarting), !row.ends);
    EXPECT_EQ(wv->HandlerCount("ContentLoading"), row.ends ? before : before + 1);
    if (!row.ends) {
      // Leave it again for the next row.
      wv->SetSource(u"http://127.0.0.1:9/other");
      wv->RaiseContentLoading(0, false);
      EXPECT_FALSE(form->EdgeBrowser->OnDownloadStarting);
    }
  }
}

TEST_F(ScenarioDownloadTest, ARedirectAwayEndsTheScenario) {
  StartScenario();
  // The page was asked for, but the document that loads has another address.
  wv->RunNavigation(u"https://mirror.example/", true);
  // The address of the document that loads decides, not the one asked for.
  EXPECT_FALSE(form->EdgeBrowser->OnDownloadStarting);
}

TEST_F(ScenarioDownloadTest, FailedReadOfTheSourceEndsTheScenario) {
  StartScenario();
  wv->SetSource(kScenarioPage);
  // A failing get_Source ends the scenario just as another address would.
  wv->FailNext("get_Source", E_FAIL);
  wv->RaiseContentLoading(0, false);
  EXPECT_FALSE(form->EdgeBrowser->OnDownloadStarting);
}

// The second click overwrites the member's token, so leaving removes only the second registration;
// the first stays while later uses still start and end.
TEST_F(ScenarioDownloadTest, TheCommandTwiceLeavesTheFirstRegistration) {
  const int before = wv->HandlerCount("ContentLoading");
  StartScenario();
  const INT64 firstToken = form->FContentLoadingToken.value;
  StartScenario();
  EXPECT_NE(form->FContentLoadingToken.value, firstToken);
  EXPECT_EQ(wv->HandlerCount("ContentLoading"), before + 2);
  wv->SetSource(kScenarioPage);
  wv->RaiseContentLoading(0, false);
  EXPECT_TRUE(form->EdgeBrowser->OnDownloadStarting);

  wv->SetSource(u"http://127.0.0.1:9/away");
  wv->RaiseContentLoading(0, false);
  EXPECT_FALSE(form->EdgeBrowser->OnDownloadStarting);
  // Only the registration whose token the member held went.
  EXPECT_EQ(wv->HandlerCount("ContentLoading"), before + 1);

  // A later use still works, and leaving ends it again.
  StartScenario();
  wv->SetSource(u"http://127.0.0.1:9/away2");
  wv->RaiseContentLoading(0, false);
  EXPECT_FALSE(form->EdgeBrowser->OnDownloadStarting);
  // Each later use's registration goes on leaving; the one left from the first click remains.
  EXPECT_EQ(wv->HandlerCount("ContentLoading"), before + 1);
}

// Ending the scenario does not stop a prompt that is already queued: it opens and its answer still
// reaches the arguments.
TEST_F(ScenarioDownloadTest, ADialogAlreadyQueuedOpensAfterTheScenarioEnded) {
  StartScenario();
  dialogs->QueueInput(true, u"/tmp/late.bin");
  DownloadStartResult r = Download(3);
  wv->SetSource(u"http://127.0.0.1:9/away");
  wv->RaiseContentLoading(0, false);
  EXPECT_FALSE(form->EdgeBrowser->OnDownloadStarting);
  RunQueue();
  EXPECT_EQ(dialogs->Count(Kind::InputQuery), 1);
  EXPECT_EQ(r.args->resultFilePath, std::optional<String>(u"/tmp/late.bin"));
}

// Without ICoreWebView2_4 no DownloadStarting subscription exists. The command still sets
// OnDownloadStarting and opens the page, but a raised download calls no handler.
TEST_F(ScenarioDownloadTest, AWebViewWithoutDownloadsNeverShowsTheDialog) {
  runtime.RemoveInterface("ICoreWebView2_4");
  TEdgeBrowserMainForm* other = NewWindow();
  ScriptedWebView* w = WebViewOf(other);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->HandlerCount("DownloadStarting"), 0);
  other->mniScenarioCustomDownloadDeferred->Click();
  EXPECT_TRUE(other->EdgeBrowser->OnDownloadStarting);
  EXPECT_EQ(w->Navigations().back(), kScenarioPage);
  DownloadStartResult r = w->RaiseDownloadStarting();
  EXPECT_EQ(r.handlersCalled, 0);
  RunQueue();
  EXPECT_EQ(dialogs->Count(Kind::InputQuery), 0);
}

}  // namespace
