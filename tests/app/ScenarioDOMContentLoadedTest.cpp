// The DOMContentLoaded scenario on the scripted runtime (the page and the
// heading as the engine shows them: ScenarioE2ETest).
#include <gtest/gtest.h>

#include "support/AppFixture.h"

namespace {

// Exact HTML the command must navigate to as a string; the test compares it whole, so any change
// to the page's markup or line breaks changes this constant too.
const String kSamplePage =
    u"<!DOCTYPE html>\n<html>\n<head>\n<title>ScenarioDOMContentLoaded</title>\n</head>\n<body>\n"
    u"<h1>DOMContentLoaded sample page</h1>\n</body>\n</html>";
// Script the DOMContentLoaded handler must run; ScriptsRun counts only scripts equal to this text.
const String kScript =
    u"let content = document.createElement(\"h2\");\ncontent.style.color = 'blue';\n"
    u"content.textContent = \"This text was added by the host app\";\ndocument.body.appendChild(content);";

class ScenarioDOMContentLoadedTest : public WindowAppTest {
 protected:
  // Counts executed scripts equal to kScript and checks that none was run with a completion
  // handler, which is why nothing in the window changes after Pump.
  int ScriptsRun() const {
    int n = 0;
    for (const auto& s : wv->Scripts())
      if (s.script == kScript) {
        EXPECT_FALSE(s.hasHandler);
        ++n;
      }
    return n;
  }
};

TEST_F(ScenarioDOMContentLoadedTest, ShowsThePageAndAddsTheHeadingOnce) {
  // FScriptPurpose and the memo get known values first, so their being unchanged after Pump shows
  // that no script result was handled.
  form->FScriptPurpose = 2;
  form->Memo1->Lines()->Add(u"kept");
  form->mniScenarioDOMContentLoaded->Click();
  ASSERT_EQ(wv->NavigatedStrings().size(), 1u);
  EXPECT_EQ(wv->NavigatedStrings()[0], kSamplePage);
  EXPECT_EQ(wv->HandlerCount("DOMContentLoaded"), 1);
  // The command keeps the registration's nonzero token in FDOMContentLoadedToken.
  EXPECT_NE(form->FDOMContentLoadedToken.value, 0);
  // Registering alone runs nothing; the script waits for the event.
  EXPECT_EQ(ScriptsRun(), 0);

  // The single handler runs the script once and removes its own registration, so the count drops
  // to 0 and a second event calls nothing.
  EXPECT_EQ(wv->RaiseDOMContentLoaded().handlersCalled, 1);
  EXPECT_EQ(ScriptsRun(), 1);
  EXPECT_EQ(wv->HandlerCount("DOMContentLoaded"), 0);
  runtime.Pump();
  // The result never reaches the window.
  EXPECT_EQ(form->FScriptPurpose, 2);
  // Lines()->Add ends the line with CRLF, so "kept\r\n" is the untouched memo.
  EXPECT_EQ(form->Memo1->Text(), u"kept\r\n");

  EXPECT_EQ(wv->RaiseDOMContentLoaded().handlersCalled, 0);
  EXPECT_EQ(ScriptsRun(), 1);
}

// The command does nothing both for a window with no web view and for a web view lacking these
// interfaces: no navigation, no handler, token left at 0.
TEST_F(ScenarioDOMContentLoadedTest, NothingWithoutWebViewOrSecondInterface) {
  TEdgeBrowserMainForm* bare = NewWindow(false);
  bare->mniScenarioDOMContentLoaded->Click();
  EXPECT_EQ(bare->FDOMContentLoadedToken.value, 0);

  for (const char* iid :
       {"ICoreWebView2_2", "ICoreWebView2_4", "ICoreWebView2_6", "ICoreWebView2_7", "ICoreWebView2_16"})
    runtime.RemoveInterface(iid);
  TEdgeBrowserMainForm* old = NewWindow();
  ScriptedWebView* w = WebViewOf(old);
  ASSERT_NE(w, nullptr);
  old->mniScenarioDOMContentLoaded->Click();
  EXPECT_TRUE(w->NavigatedStrings().empty());
  EXPECT_EQ(w->HandlerCount("DOMContentLoaded"), 0);
  EXPECT_EQ(old->FDOMContentLoadedToken.value, 0);
}

// A failing add_DOMContentLoaded still navigates to the page, but no handler exists and raising
// the event runs no script.
TEST_F(ScenarioDOMContentLoadedTest, AFailedRegistrationStillShowsThePage) {
  wv->FailNext("add_DOMContentLoaded", E_FAIL);
  form->mniScenarioDOMContentLoaded->Click();
  EXPECT_EQ(wv->NavigatedStrings().size(), 1u);
  EXPECT_EQ(wv->HandlerCount("DOMContentLoaded"), 0);
  wv->RaiseDOMContentLoaded();
  EXPECT_EQ(ScriptsRun(), 0);
}

// A second click adds a second handler and overwrites the member with its token, so the first
// token is lost.
TEST_F(ScenarioDOMContentLoadedTest, TheCommandTwiceLeavesTheFirstHandlerForGood) {
  form->mniScenarioDOMContentLoaded->Click();
  const INT64 first = form->FDOMContentLoadedToken.value;
  form->mniScenarioDOMContentLoaded->Click();
  EXPECT_NE(form->FDOMContentLoadedToken.value, first);
  EXPECT_EQ(wv->HandlerCount("DOMContentLoaded"), 2);

  // The first handler runs, and removes the second registration (the one
  // the member holds) before the second could run.
  EXPECT_EQ(wv->RaiseDOMContentLoaded().handlersCalled, 1);
  EXPECT_EQ(ScriptsRun(), 1);
  EXPECT_EQ(wv->HandlerCount("DOMContentLoaded"), 1);
  // The first registration is never removed: every later page gets a heading.
  for (int page = 1; page <= 2; ++page) {
    EXPECT_EQ(wv->RaiseDOMContentLoaded().handlersCalled, 1);
    EXPECT_EQ(ScriptsRun(), 1 + page);
    // Each later event calls the remaining first handler once; its removal uses the already
    // removed token, so the count stays at 1.
    EXPECT_EQ(wv->HandlerCount("DOMContentLoaded"), 1);
  }
}

}  // namespace
