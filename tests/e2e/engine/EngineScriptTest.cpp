// ExecuteScript delivers the JSON text of the script's value.
#include "EngineFixture.h"

TEST_F(EngineTest, ExecuteScriptDeliversJsonOfTheValue) {
  server.ServeBytes("/page", "<title>P</title><img src='data:,'><img src='/a.png'>", "text/html");
  NavigateAndWait(server.Url("/page"));

  // Each case's json is the exact text Run must return; a null json defers the check to after the
  // loop, because the second image's address carries the server's port.
  struct Case {
    const char* script;
    const char* json;
  } cases[] = {
      {"Array.from(document.querySelectorAll('img')).map(img => img.src);",
       nullptr},  // checked below: depends on the port
      {"'say \"hi\"\\n'", "\"say \\\"hi\\\"\\n\""},
      {"undefined", "null"},
      {"void 0; var x = 1;", "null"},
      {"1 + 1", "2"},
      {"({a: [true, null], b: 'c'})", "{\"a\":[true,null],\"b\":\"c\"}"},
      {"(function(){ var o = {}; o.self = o; return o; })()", "null"},
      {"throw new Error('boom')", "null"},
      {"encodeURI('<p>ä</p>')", "\"%3Cp%3E%C3%A4%3C/p%3E\""},
  };
  for (const auto& c : cases) {
    // hr starts as E_FAIL, so the S_OK check below fails unless Run stores a success there.
    HRESULT hr = E_FAIL;
    const std::string json = Run(c.script, &hr);
    EXPECT_EQ(S_OK, hr) << c.script;
    if (c.json) {
      EXPECT_EQ(c.json, json) << c.script;
    }
  }
  // The data: source comes back as written, while '/a.png' is resolved against the page into the
  // full server address.
  EXPECT_EQ("[\"data:,\",\"" + server.Url("/a.png") + "\"]", Run(cases[0].script));

  // Without a handler the script still runs.
  ASSERT_EQ(S_OK, webView->ExecuteScript(u"window.marker = 'set'", nullptr));
  // With a null handler nothing reports completion, so the test polls with a second script until
  // the first one's global shows up.
  EXPECT_TRUE(WaitFor([&] { return Run("window.marker") == "\"set\""; }));
}

// The page's script-src 'self' header forbids eval, yet the expected results show values still
// come back serialized and the page's DOM is still readable.
TEST_F(EngineTest, ExecuteScriptWorksWhereThePageForbidsEval) {
  server.Get("/strict", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Content-Security-Policy", "script-src 'self'");
    res.set_content("<title>Strict</title><p>strict</p>", "text/html");
  });
  NavigateAndWait(server.Url("/strict"));
  EXPECT_EQ("[1,\"two\",{\"three\":3}]", Run("[1, 'two', {three: 3}]"));
  EXPECT_EQ("\"strict\"", Run("document.querySelector('p').textContent"));
}
