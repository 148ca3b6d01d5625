// Navigation with a POST request on the scripted runtime: the body, the
// failure box, and the life of the three members.
#include <gtest/gtest.h>

#include <string>

#include "support/AppFixture.h"
#include "support/ScopedValue.h"

namespace {

using Kind = ScriptedDialogs::Kind;

const String kTarget = u"http://127.0.0.1:9/action_page.php";

class ScenarioPostTest : public AppTest {
 protected:
  void Post(TEdgeBrowserMainForm* form, bool ok, const String& text) {
    dialogs->QueueInput(ok, text);
    form->mniScenarioNavigateWithWebResourceRequest->Click();
  }
  static std::string StreamBytes(TEdgeBrowserMainForm* form) {
    if (!form->FPostDataStream) return "<none>";
    const auto& b = form->FPostDataStream->Bytes();
    return std::string(b.begin(), b.end());
  }

 private:
  ScopedValue<String> target_{PostScenarioUri, kTarget};
};

TEST_F(ScenarioPostTest, TheBodyOfEachInput) {
  TEdgeBrowserMainForm* form = NewWindow();
  ScriptedWebView* wv = WebViewOf(form);
  ASSERT_NE(wv, nullptr);
  struct Row {
    String input;
    std::string body;
  };
  const Row rows[] = {
      {u"a b&c", "input=a+b%26c"},
      {u"x=1+2", "input=x%3D1%2B2"},
      {u"日本", "input=%E6%97%A5%E6%9C%AC"},
      {u"", "input="},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.body);
    dialogs->ClearRecords();
    Post(form, true, row.input);
    const auto* dlg = dialogs->Last(Kind::InputQuery);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->caption, u"Post data");
    EXPECT_EQ(dlg->text, u"Specify post data to submit to " + kTarget + u":");
    EXPECT_FALSE(dlg->value.empty());
    ASSERT_FALSE(wv->PostedRequests().empty());
    const ScriptedPostedRequest& sent = wv->PostedRequests().back();
    EXPECT_EQ(sent.uri, kTarget);
    EXPECT_EQ(sent.method, u"POST");
    EXPECT_EQ(sent.contentType, u"application/x-www-form-urlencoded");
    EXPECT_EQ(sent.body, row.body);
    EXPECT_EQ(runtime.RequestsCreated().back(), u"Content-Type: application/x-www-form-urlencoded");
    EXPECT_EQ(dialogs->Count(Kind::MessageBox), 0);
    // The navigation completes between the rows.
    wv->RaiseNavigationCompleted(true);
  }
}

TEST_F(ScenarioPostTest, CancelChangesNothing) {
  TEdgeBrowserMainForm* form = NewWindow();
  ScriptedWebView* wv = WebViewOf(form);
  Post(form, false, u"ignored");
  EXPECT_FALSE(form->FPostDataStream);
  EXPECT_FALSE(form->FPostDataIStream);
  EXPECT_FALSE(form->FWebResourceRequest);
  EXPECT_TRUE(wv->PostedRequests().empty());
  EXPECT_EQ(dialogs->Count(Kind::MessageBox), 0);

  // Cancel after a use leaves that use's members as they were.
  Post(form, true, u"one");
  ICoreWebView2WebResourceRequest* request = form->FWebResourceRequest.Get();
  IStream* adapter = form->FPostDataIStream.Get();
  Post(form, false, u"two");
  EXPECT_EQ(form->FWebResourceRequest.Get(), request);
  EXPECT_EQ(form->FPostDataIStream.Get(), adapter);
  EXPECT_EQ(StreamBytes(form), "input=one");
}

TEST_F(ScenarioPostTest, EachRequestCarriesOnlyItsOwnBody) {
  TEdgeBrowserMainForm* form = NewWindow();
  ScriptedWebView* wv = WebViewOf(form);
  Post(form, true, u"a");
  ComPtr<ICoreWebView2WebResourceRequest> first = form->FWebResourceRequest;
  Post(form, true, u"b");  // before the first navigation completed
  ASSERT_EQ(wv->PostedRequests().size(), 2u);
  EXPECT_EQ(wv->PostedRequests()[0].body, "input=a");
  EXPECT_EQ(wv->PostedRequests()[1].body, "input=b");
  EXPECT_NE(form->FWebResourceRequest.Get(), first.Get());
  EXPECT_EQ(StreamBytes(form), "input=b");
  wv->RaiseNavigationCompleted(true);
  EXPECT_FALSE(form->FPostDataStream);
  EXPECT_FALSE(form->FPostDataIStream);
  EXPECT_FALSE(form->FWebResourceRequest);
}

TEST_F(ScenarioPostTest, FailureBoxBeforeTheEnvironmentExistsAndARetry) {
  TEdgeBrowserMainForm* form = NewWindow(false);
  Post(form, true, u"early");
  const auto* box = dialogs->Last(Kind::MessageBox);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text, u"Web resource not created successfully");
  EXPECT_EQ(box->caption, u"Web resource navigation");
  EXPECT_EQ(box->flags, 0u);
  // The body stays in the stream; no request was made.
  EXPECT_EQ(StreamBytes(form), "input=early");
  EXPECT_TRUE(form->FPostDataIStream);
  EXPECT_FALSE(form->FWebResourceRequest);

  runtime.Pump();
  ScriptedWebView* wv = WebViewOf(form);
  ASSERT_NE(wv, nullptr);
  Post(form, true, u"later");
  ASSERT_EQ(wv->PostedRequests().size(), 1u);
  EXPECT_EQ(wv->PostedRequests()[0].body, "input=later");
  EXPECT_EQ(dialogs->Count(Kind::MessageBox), 1);
}

TEST_F(ScenarioPostTest, FailureBoxWhenTheEnvironmentCannotMakeRequests) {
  struct Row {
    const char* name;
    bool offers;
    bool failCreate;
  };
  // Interfaces withheld stay withheld for this runtime, so that row comes last.
  const Row rows[] = {{"creation fails", true, true}, {"no second environment interface", false, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    dialogs->ClearRecords();
    if (!row.offers)
      for (const char* iid : {"ICoreWebView2Environment2", "ICoreWebView2Environment6"}) runtime.RemoveInterface(iid);
    if (row.failCreate) runtime.FailNext("CreateWebResourceRequest", E_FAIL);
    TEdgeBrowserMainForm* form = NewWindow();
    ScriptedWebView* wv = WebViewOf(form);
    Post(form, true, u"x");
    ASSERT_EQ(dialogs->Count(Kind::MessageBox), 1);
    EXPECT_EQ(dialogs->Last(Kind::MessageBox)->text, u"Web resource not created successfully");
    EXPECT_TRUE(wv->PostedRequests().empty());
    EXPECT_FALSE(form->FWebResourceRequest);
    EXPECT_EQ(StreamBytes(form), "input=x");
  }
}

TEST_F(ScenarioPostTest, NoWebViewWhileTheEnvironmentExists) {
  TEdgeBrowserMainForm* form = NewWindow();
  ScriptedWebView* wv = WebViewOf(form);
  form->EdgeBrowser->CloseWebView();
  // The control keeps the environment after Close WebView: the request is
  // made, but with no web view to navigate nothing is sent and no box shows.
  ASSERT_NE(form->EdgeBrowser->EnvironmentInterface(), nullptr);
  const size_t made = runtime.RequestsCreated().size();
  Post(form, true, u"x");
  EXPECT_EQ(runtime.RequestsCreated().size(), made + 1);
  EXPECT_TRUE(wv->PostedRequests().empty());
  EXPECT_EQ(dialogs->Count(Kind::MessageBox), 0);
  // The window keeps the request, its body and the adapter for a later use.
  ASSERT_TRUE(form->FWebResourceRequest);
  EXPECT_TRUE(form->FPostDataIStream);
  EXPECT_EQ(StreamBytes(form), "input=x");

  // A new web view then gets only the body of the next use.
  form->EdgeBrowser->CreateWebView();
  runtime.Pump();
  ScriptedWebView* again = WebViewOf(form);
  ASSERT_NE(again, nullptr);
  ASSERT_NE(again, wv);
  Post(form, true, u"y");
  ASSERT_EQ(again->PostedRequests().size(), 1u);
  EXPECT_EQ(again->PostedRequests()[0].body, "input=y");
  EXPECT_TRUE(wv->PostedRequests().empty());
}

TEST_F(ScenarioPostTest, ReleasesAtCompletionInTheirOrder) {
  TEdgeBrowserMainForm* form = NewWindow();
  ScriptedWebView* wv = WebViewOf(form);
  Post(form, true, u"x");
  bool streamGone = false, adapterGone = false, checked = false;
  runtime.SetOnRequestDestroyed([&] {
    checked = true;
    adapterGone = !form->FPostDataIStream;
    streamGone = !form->FPostDataStream;
  });
  // Only the window holds the request now (the runtime read the body and let go).
  Post(form, true, u"y");  // replaces the first request: released before the stream goes
  EXPECT_TRUE(checked);
  EXPECT_FALSE(streamGone);
  checked = false;
  wv->RaiseNavigationCompleted(false, COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED);
  EXPECT_TRUE(checked);
  EXPECT_TRUE(adapterGone);
  EXPECT_TRUE(streamGone);
  EXPECT_FALSE(form->FWebResourceRequest);
  runtime.SetOnRequestDestroyed(nullptr);

  // Any completed navigation releases them, the next use starts afresh.
  Post(form, true, u"z");
  wv->RunNavigation(u"http://127.0.0.1:9/other", true);
  EXPECT_FALSE(form->FPostDataStream);
  Post(form, true, u"w");
  EXPECT_EQ(StreamBytes(form), "input=w");
}

TEST_F(ScenarioPostTest, ReleasesAtDestructionInTheirOrder) {
  TEdgeBrowserMainForm* form = NewWindow();
  Post(form, true, u"x");
  bool adapterHeld = false, streamHeld = false, checked = false;
  runtime.SetOnRequestDestroyed([&] {
    checked = true;
    adapterHeld = static_cast<bool>(form->FPostDataIStream);
    streamHeld = static_cast<bool>(form->FPostDataStream);
  });
  FreeWindow(form);
  runtime.SetOnRequestDestroyed(nullptr);
  EXPECT_TRUE(checked);
  // The request goes first, then the adapter, then the stream.
  EXPECT_TRUE(adapterHeld);
  EXPECT_TRUE(streamHeld);
}

}  // namespace
