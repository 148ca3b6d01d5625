// The main window's answers to the web view's requests: new windows,
// permissions, process failures, script dialogs and blocked images.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/AppFixture.h"

namespace {

using Kind = ScriptedDialogs::Kind;
using Calls = std::vector<std::string>;

using WebViewRequestsTest = WindowAppTest;

// ---- new window ----

TEST_F(WebViewRequestsTest, NewWindowQuestionAndAnswer) {
  // Yes leaves the new window to the web view, which touches nothing. No and Cancel both mark the
  // request handled. Cancel is included although the dialog offers only Yes and No, to show that
  // any answer but Yes refuses.
  struct Row {
    int answer;
    bool handled;
  };
  // The mr values are modal results of the message dialog, queued one for each row.
  const Row rows[] = {{mrYes, false}, {mrNo, true}, {mrCancel, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.answer);
    dialogs->ClearRecords();
    dialogs->QueueAnswer(row.answer);
    NewWindowResult r = wv->RaiseNewWindowRequested(u"http://127.0.0.1:1/popup", true);
    ASSERT_EQ(dialogs->Records().size(), 1u);
    const auto& dlg = dialogs->Records()[0];
    EXPECT_EQ(dlg.kind, Kind::MessageDlg);
    EXPECT_EQ(dlg.text, u"Allow new window");
    EXPECT_EQ(dlg.dlgType, mtConfirmation);
    EXPECT_EQ(dlg.buttons, (TMsgDlgButtons{mbYes, mbNo}));
    EXPECT_EQ(dlg.helpCtx, 0);
    if (row.handled) {
      EXPECT_EQ(r.calls, (Calls{"put_Handled"}));
      EXPECT_EQ(r.handled, std::optional<BOOL>(TRUE));
    } else {
      // Yes keeps the web view's own handling: nothing is touched.
      EXPECT_TRUE(r.calls.empty());
      EXPECT_FALSE(r.handled.has_value());
    }
    // The window never supplies a new-window object, whatever the answer.
    EXPECT_EQ(r.newWindow.Get(), nullptr);
  }
}

// A No whose put_Handled fails is still tried once and produces no error dialog.
TEST_F(WebViewRequestsTest, NewWindowRefusalIgnoresFailedHandled) {
  dialogs->QueueAnswer(mrNo);
  NewWindowOptions o;
  o.failPutHandled = true;
  NewWindowResult r = wv->RaiseNewWindowRequested(u"http://127.0.0.1:1/popup", false, o);
  // The refusal path makes exactly one call even when that call fails.
  EXPECT_EQ(r.calls, (Calls{"put_Handled"}));
  EXPECT_EQ(dialogs->Count(Kind::Error), 0);
}

// ---- permissions ----

TEST_F(WebViewRequestsTest, PermissionQuestionForEveryKind) {
  struct Row {
    int kind;
    const char16_t* name;
  };
  // clang-format off
  const Row rows[] = {{0, u"Unknown resources"},   {1, u"Microphone"},   {2, u"Camera"},
                      {3, u"Geolocation"},         {4, u"Notifications"}, {5, u"Generic Sensors"},
                      {6, u"Clipboard Read"},      {7, u"Unknown resources"}, {42, u"Unknown resources"},
                      {-1, u"Unknown resources"}};
  // clang-format on
  const String uri = u"http://127.0.0.1:8080/ask?x=%41";
  for (const Row& row : rows) {
    for (bool gesture : {true, false}) {
      SCOPED_TRACE(testing::Message() << "kind " << row.kind << " gesture " << gesture);
      dialogs->ClearRecords();
      // Yes is queued so that every row also checks that the answer is written as Allow.
      dialogs->QueueAnswer(IDYES);
      // The number of live CoTaskMem blocks is taken before the raise, so the check after it
      // proves that every text the handler read was freed.
      const int64_t liveTexts = CoTaskMemLiveBlocks();
      PermissionResult r =
          wv->RaisePermissionRequested(uri, static_cast<COREWEBVIEW2_PERMISSION_KIND>(row.kind), gesture);
      EXPECT_EQ(CoTaskMemLiveBlocks(), liveTexts);
      // The three reads happen in this order, and the state is written once, last.
      EXPECT_EQ(r.calls, (Calls{"get_Uri", "get_PermissionKind", "get_IsUserInitiated", "put_State"}));
      ASSERT_EQ(dialogs->Records().size(), 1u);
      const auto& box = dialogs->Records()[0];
      EXPECT_EQ(box.kind, Kind::MessageBox);
      const String expected =
          String(u"Do you want to grant permission for ") + row.name + u" to the website at " + uri + u"?\n\n" +
          (gesture ? u"This request came from a user gesture." : u"This request did not come from a user gesture.");
      EXPECT_EQ(box.text, expected);
      EXPECT_EQ(box.caption, u"Permission Request");
      EXPECT_EQ(box.flags, 0x34u);
      EXPECT_EQ(r.state, std::optional(COREWEBVIEW2_PERMISSION_STATE_ALLOW));
    }
  }
}

// Only Yes gives Allow; No, Cancel and OK all give Deny. When put_State fails, no state is kept
// and no error dialog appears, which the check after the loop confirms.
TEST_F(WebViewRequestsTest, PermissionAnswers) {
  struct Row {
    int answer;
    bool failPutState;
    COREWEBVIEW2_PERMISSION_STATE written;
  };
  const Row rows[] = {
      {IDYES, false, COREWEBVIEW2_PERMISSION_STATE_ALLOW},
      {IDNO, false, COREWEBVIEW2_PERMISSION_STATE_DENY},
      {IDCANCEL, false, COREWEBVIEW2_PERMISSION_STATE_DENY},  // every answer but Yes is No
      {IDOK, false, COREWEBVIEW2_PERMISSION_STATE_DENY},
      {IDYES, true, COREWEBVIEW2_PERMISSION_STATE_ALLOW},  // a refused answer is ignored
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "answer " << row.answer << " failPutState " << row.failPutState);
    dialogs->QueueAnswer(row.answer);
    PermissionOptions o;
    o.failPutState = row.failPutState;
    const int64_t liveTexts = CoTaskMemLiveBlocks();
    PermissionResult r =
        wv->RaisePermissionRequested(u"http://127.0.0.1:1/", COREWEBVIEW2_PERMISSION_KIND_CAMERA, false, o);
    EXPECT_EQ(CoTaskMemLiveBlocks(), liveTexts);
    // Checked first so that back() below is never called on an empty list.
    ASSERT_FALSE(r.calls.empty());
    EXPECT_EQ(r.calls.back(), "put_State");
    if (row.failPutState)
      EXPECT_FALSE(r.state.has_value());
    else
      EXPECT_EQ(r.state, std::optional(row.written));
  }
  EXPECT_EQ(dialogs->Count(Kind::Error), 0);
}

// The reads stop at the first failure. Then no question is shown, no state is written, and the
// queued Yes is left unused. Each row moves the failure one read further along.
TEST_F(WebViewRequestsTest, PermissionFailedReadGivesNoQuestionAndNoAnswer) {
  struct Row {
    const char* name;
    PermissionOptions options;
    Calls calls;
  };
  PermissionOptions uri, kind, gesture;
  uri.failGetUri = true;
  kind.failGetPermissionKind = true;
  gesture.failGetIsUserInitiated = true;
  const Row rows[] = {
      {"uri", uri, {"get_Uri"}},
      {"kind", kind, {"get_Uri", "get_PermissionKind"}},
      {"gesture", gesture, {"get_Uri", "get_PermissionKind", "get_IsUserInitiated"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    dialogs->QueueAnswer(IDYES);
    const int64_t liveTexts = CoTaskMemLiveBlocks();
    PermissionResult r = wv->RaisePermissionRequested(u"http://127.0.0.1:1/", COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION,
                                                      true, row.options);
    EXPECT_EQ(CoTaskMemLiveBlocks(), liveTexts);  // the address read before the failure is freed
    EXPECT_EQ(r.calls, row.calls);
    EXPECT_FALSE(r.state.has_value());
    EXPECT_TRUE(dialogs->Records().empty());
    EXPECT_FALSE(dialogs->QueuesEmpty());  // the queued answer was never asked for
  }
}

// ---- process failure ----

TEST_F(WebViewRequestsTest, ProcessFailureKinds) {
  // Every failure kind from 1 to 6 is answered silently: no box, and the web view stays open. Only
  // the browser-process exit, tested below, asks the user.
  for (int kind = 1; kind <= 6; ++kind) {
    SCOPED_TRACE(kind);
    dialogs->QueueAnswer(IDYES);
    wv->RaiseProcessFailed(static_cast<COREWEBVIEW2_PROCESS_FAILED_KIND>(kind));
    EXPECT_TRUE(dialogs->Records().empty());
    EXPECT_FALSE(wv->IsClosed());
  }
  // Still only the fixture's own controller, so none of these failures recreated anything.
  EXPECT_EQ(runtime.ControllerCount(), 1);
}

// Asks about the browser-process exit. Only Yes closes the web view and creates a new one; any
// other answer, including 0 (the box could not be shown), keeps the old one. The new web view goes
// through the window's creation handler again: the address field is enabled and the image filter
// is registered.
TEST_F(WebViewRequestsTest, BrowserProcessExitAskedAndOnlyYesRecreates) {
  struct Row {
    int answer;
    bool recreated;
  };
  // Every answer but Yes counts as No, 0 (the box could not be shown) included.
  const Row rows[] = {{IDYES, true}, {IDNO, false}, {IDCANCEL, false}, {IDOK, false}, {0, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.answer);
    // A fresh window for each row, so that each recreation is counted against a known number of
    // controllers.
    TEdgeBrowserMainForm* window = NewWindow();
    ScriptedWebView* shown = WebViewOf(window);
    ASSERT_NE(shown, nullptr);
    // The source set here is the address the recreated web view must open.
    shown->SetSource(u"http://127.0.0.1:1/page");
    const int controllers = runtime.ControllerCount();
    dialogs->ClearRecords();
    dialogs->QueueAnswer(row.answer);
    shown->RaiseProcessFailed(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED);
    ASSERT_EQ(dialogs->Records().size(), 1u);
    const auto& box = dialogs->Records()[0];
    EXPECT_EQ(box.kind, Kind::MessageBox);
    EXPECT_EQ(box.text, u"Browser process exited unexpectedly. Recreate webview?");
    EXPECT_EQ(box.caption, u"Browser process exited");
    EXPECT_EQ(box.flags, 0x24u);
    // The close happens during the event itself; the new controller only appears after Pump.
    EXPECT_EQ(shown->IsClosed(), row.recreated);
    runtime.Pump();
    if (!row.recreated) {
      EXPECT_EQ(runtime.ControllerCount(), controllers);
      // A refusal keeps the failed web view as the control's interface.
      EXPECT_EQ(window->EdgeBrowser->DefaultInterface(), static_cast<ICoreWebView2*>(shown));
      continue;
    }
    ASSERT_EQ(runtime.ControllerCount(), controllers + 1);
    ScriptedWebView* fresh = runtime.LastWebView();
    ASSERT_NE(fresh, shown);
    EXPECT_EQ(window->EdgeBrowser->DefaultInterface(), static_cast<ICoreWebView2*>(fresh));
    ASSERT_FALSE(fresh->Navigations().empty());
    // The recreated web view opens the page shown before. Create WebView, in WindowMenuTest, opens
    // the recorded start address instead.
    EXPECT_EQ(fresh->Navigations().back(), u"http://127.0.0.1:1/page");
    // The creation went through the window's creation handler again.
    EXPECT_TRUE(window->edtAddress->Enabled());
    // Exactly one image filter, so the creation handler did not register it twice.
    ASSERT_EQ(fresh->Filters().size(), 1u);
    EXPECT_EQ(fresh->Filters()[0].context, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE);
  }
}

// ---- script dialogs ----

TEST_F(WebViewRequestsTest, ScriptDialogsByKind) {
  // Each row gives the request kind and the scripted answers, then the expected dialog, the
  // acceptance, the result text and the calls made on the event arguments.
  struct Row {
    const char* name;
    COREWEBVIEW2_SCRIPT_DIALOG_KIND kind;
    int answer;  // message box answer (alert, confirm)
    bool inputOk;
    const char16_t* input;
    bool failPutResultText;
    // Expected
    bool dialog;
    Kind dialogKind;
    const char16_t* caption;
    UINT flags;
    bool accepted;
    std::optional<String> resultText;
    Calls calls;
  };
  // Every kind reads these four values in this order before anything is shown.
  const Calls reads = {"get_Uri", "get_Kind", "get_Message", "get_DefaultText"};
  // with() appends calls after the four reads; for example, with({"Accept"}) is the four reads
  // followed by Accept.
  auto with = [&](std::initializer_list<std::string> more) {
    Calls c = reads;
    c.insert(c.end(), more);
    return c;
  };
  // Alert shows a box and is never accepted. Confirm accepts only on Yes. Prompt shows an input
  // query prefilled with the default text; OK writes the result text, even an empty one, then
  // accepts; if writing the text fails, Accept is skipped. Before-unload and the unknown kind 9
  // show nothing and are not accepted. The box caption "Script Dialog" and the input-query caption
  // "Script dialog" differ in case, and both are pinned.
  const Row rows[] = {
      {"alert", COREWEBVIEW2_SCRIPT_DIALOG_KIND_ALERT, IDOK, false, u"", false, true, Kind::MessageBox,
       u"Script Dialog", 0x30, false, std::nullopt, reads},
      {"confirm yes", COREWEBVIEW2_SCRIPT_DIALOG_KIND_CONFIRM, IDYES, false, u"", false, true, Kind::MessageBox,
       u"Script Dialog", 0x24, true, std::nullopt, with({"Accept"})},
      {"confirm no", COREWEBVIEW2_SCRIPT_DIALOG_KIND_CONFIRM, IDNO, false, u"", false, true, Kind::MessageBox,
       u"Script Dialog", 0x24, false, std::nullopt, reads},
      {"prompt ok", COREWEBVIEW2_SCRIPT_DIALOG_KIND_PROMPT, 0, true, u"edited ✓", false, true, Kind::InputQuery,
       u"Script dialog", 0, true, String(u"edited ✓"), with({"put_ResultText", "Accept"})},
      {"prompt empty", COREWEBVIEW2_SCRIPT_DIALOG_KIND_PROMPT, 0, true, u"", false, true, Kind::InputQuery,
       u"Script dialog", 0, true, String(), with({"put_ResultText", "Accept"})},
      {"prompt cancel", COREWEBVIEW2_SCRIPT_DIALOG_KIND_PROMPT, 0, false, u"", false, true, Kind::InputQuery,
       u"Script dialog", 0, false, std::nullopt, reads},
      {"prompt text refused", COREWEBVIEW2_SCRIPT_DIALOG_KIND_PROMPT, 0, true, u"x", true, true, Kind::InputQuery,
       u"Script dialog", 0, false, std::nullopt, with({"put_ResultText"})},
      {"before unload", COREWEBVIEW2_SCRIPT_DIALOG_KIND_BEFOREUNLOAD, IDYES, true, u"", false, false, Kind::MessageBox,
       u"", 0, false, std::nullopt, reads},
      {"unknown kind", static_cast<COREWEBVIEW2_SCRIPT_DIALOG_KIND>(9), IDYES, true, u"", false, false,
       Kind::MessageBox, u"", 0, false, std::nullopt, reads},
  };
  const String uri = u"http://127.0.0.1:8080/p?q=%s";
  // The %s, the line break and the non-ASCII quotes check that the message reaches the dialog text
  // unchanged.
  const String message = u"Line 1\nLine 2 %s «ok»";
  const String expectedText = u"The page at '" + uri + u"' says:\n\n" + message;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh dialog script for each row, so that an answer or input left unused by a row that
    // shows nothing cannot be taken by the next row.
    dialogs = ScriptedDialogs::Install();
    dialogs->QueueAnswer(row.answer);
    // An answer and an input are both queued; the request kind decides which one the handler
    // takes.
    dialogs->QueueInput(row.inputOk, row.input);
    ScriptDialogOptions o;
    o.failPutResultText = row.failPutResultText;
    const int64_t liveTexts = CoTaskMemLiveBlocks();
    ScriptDialogResult r = wv->RaiseScriptDialogOpening(uri, row.kind, message, u"preset", o);
    EXPECT_EQ(CoTaskMemLiveBlocks(), liveTexts);
    EXPECT_EQ(r.calls, row.calls);
    EXPECT_EQ(r.accepted, row.accepted);
    EXPECT_EQ(r.resultText, row.resultText);
    if (!row.dialog) {
      EXPECT_TRUE(dialogs->Records().empty());
      continue;
    }
    ASSERT_EQ(dialogs->Records().size(), 1u);
    const auto& dlg = dialogs->Records()[0];
    EXPECT_EQ(dlg.kind, row.dialogKind);
    EXPECT_EQ(dlg.text, expectedText);
    EXPECT_EQ(dlg.caption, row.caption);
    if (row.dialogKind == Kind::MessageBox)
      EXPECT_EQ(dlg.flags, row.flags);
    else
      EXPECT_EQ(dlg.value, u"preset");
  }
}

// Each row first raises a request with no failure, which consumes the queued Yes and is accepted.
// It then raises the same request with one read failing, which stops at that read, shows nothing
// and is not accepted. That is why exactly one dialog record is left per row.
TEST_F(WebViewRequestsTest, ScriptDialogFailedReadShowsNothing) {
  struct Row {
    const char* name;
    ScriptDialogOptions options;
    Calls calls;
  };
  ScriptDialogOptions uri, kind, message, defaultText;
  uri.failGetUri = true;
  kind.failGetKind = true;
  message.failGetMessage = true;
  defaultText.failGetDefaultText = true;
  const Row rows[] = {
      {"uri", uri, {"get_Uri"}},
      {"kind", kind, {"get_Uri", "get_Kind"}},
      {"message", message, {"get_Uri", "get_Kind", "get_Message"}},
      {"default text", defaultText, {"get_Uri", "get_Kind", "get_Message", "get_DefaultText"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    dialogs->QueueAnswer(IDYES);
    const int64_t liveTexts = CoTaskMemLiveBlocks();
    ScriptDialogResult r =
        wv->RaiseScriptDialogOpening(u"http://127.0.0.1:1/", COREWEBVIEW2_SCRIPT_DIALOG_KIND_CONFIRM, u"sure?", u"");
    ScriptDialogResult failed =
        wv->RaiseScriptDialogOpening(u"http://127.0.0.1:1/", COREWEBVIEW2_SCRIPT_DIALOG_KIND_CONFIRM, u"sure?", u"",
                                     row.options);
    EXPECT_EQ(CoTaskMemLiveBlocks(), liveTexts);  // texts read before the failure are freed
    EXPECT_TRUE(r.accepted);                      // the same request without a failure is answered
    EXPECT_EQ(failed.calls, row.calls);
    EXPECT_FALSE(failed.accepted);
    EXPECT_EQ(dialogs->Records().size(), 1u);
    dialogs->ClearRecords();
  }
}

// ---- image blocking ----

TEST_F(WebViewRequestsTest, ImageFilterIsRegisteredWhenTheWebViewIsCreated) {
  // The filter is registered at creation for every address ("*"), but only for images.
  ASSERT_EQ(wv->Filters().size(), 1u);
  EXPECT_EQ(wv->Filters()[0].uri, u"*");
  EXPECT_EQ(wv->Filters()[0].context, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE);
}

// With blocking off, the handler reads nothing at all. With blocking on, it reads the resource
// context and answers only image requests, with a response the runtime creates: status 403, reason
// "Blocked", no headers and no content.
TEST_F(WebViewRequestsTest, ImageBlockingAnswersOnlyImages) {
  struct Row {
    bool block;
    COREWEBVIEW2_WEB_RESOURCE_CONTEXT context;
    bool answered;
    Calls calls;
  };
  const Row rows[] = {
      {false, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT, false, {}},
      {false, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_STYLESHEET, false, {}},
      {false, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE, false, {}},
      {true, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT, false, {"get_ResourceContext"}},
      {true, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_STYLESHEET, false, {"get_ResourceContext"}},
      {true, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE, true, {"get_ResourceContext", "put_Response"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "block " << row.block << " context " << row.context);
    // The flag is read when each request arrives, so changing it between rows changes the very
    // next answer.
    form->FBlockImages = row.block;
    const size_t created = runtime.ResponsesCreated().size();
    WebResourceResult r = wv->RaiseWebResourceRequested(u"http://127.0.0.1:1/a.png", row.context);
    EXPECT_EQ(r.calls, row.calls);
    EXPECT_EQ(r.response.has_value(), row.answered);
    // One response object is created for each answered request and none for a request that is not
    // answered.
    EXPECT_EQ(runtime.ResponsesCreated().size(), created + (row.answered ? 1 : 0));
    if (row.answered) {
      EXPECT_EQ(r.response->statusCode, 403);
      EXPECT_EQ(r.response->reasonPhrase, u"Blocked");
      EXPECT_EQ(r.response->headers, u"");
      EXPECT_FALSE(r.response->hasContent);
      EXPECT_TRUE(r.response->createdByRuntime);
    }
  }
}

// Each failure ends the chain without a word. An unread context creates nothing; a failed creation
// is never passed to put_Response; a refused put leaves no response. None of them raises an error
// dialog.
TEST_F(WebViewRequestsTest, ImageBlockingFailures) {
  struct Row {
    const char* name;
    bool failContext;
    bool failCreate;
    bool failPut;
    Calls calls;
  };
  const Row rows[] = {
      {"context unread", true, false, false, {"get_ResourceContext"}},
      {"response not created", false, true, false, {"get_ResourceContext"}},
      {"response refused", false, false, true, {"get_ResourceContext", "put_Response"}},
  };
  form->FBlockImages = true;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The creation failure is armed only for this row's request.
    if (row.failCreate) runtime.FailNext("CreateWebResourceResponse", E_OUTOFMEMORY);
    WebResourceOptions o;
    o.failGetResourceContext = row.failContext;
    o.failPutResponse = row.failPut;
    WebResourceResult r =
        wv->RaiseWebResourceRequested(u"http://127.0.0.1:1/a.png", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE, o);
    EXPECT_EQ(r.calls, row.calls);
    EXPECT_FALSE(r.response.has_value());
  }
  EXPECT_EQ(dialogs->Count(Kind::Error), 0);
}

}  // namespace
