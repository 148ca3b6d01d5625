// The bodies of the page's reports as the console channel hands them over:
// web messages and the probe's document and frame reports; and the script
// that hands the host's web messages to the page, run on a JavaScript engine
// without a page.
#include <gtest/gtest.h>

#include <QJSEngine>

#include "engine/EngineProbeScript.h"
#include "engine/EngineWebMessages.h"

namespace {

// The first character of a body gives its kind. 's' must be followed by one JSON string, whose
// decoded text also comes back; 'j' by any one JSON value. Anything else, or a body with extra
// values, is refused.
TEST(EngineWebMessages, ReportsParse) {
  struct Case {
    const char* what;
    QString body;
    bool parsed;
    const char* json;
    bool isString;
    const char* text;
  } cases[] = {
      {"a string", QStringLiteral("s\"hi \\\"there\\\"\""), true, "\"hi \\\"there\\\"\"", true, "hi \"there\""},
      {"an empty string", QStringLiteral("s\"\""), true, "\"\"", true, ""},
      {"a string with escapes", QStringLiteral("s\"\\u8868\\n\""), true, "\"\\u8868\\n\"", true, "\u8868\n"},
      {"an object", QStringLiteral("j{\"a\":[1,null]}"), true, "{\"a\":[1,null]}", false, ""},
      {"a number", QStringLiteral("j5"), true, "5", false, ""},
      {"undefined as null", QStringLiteral("jnull"), true, "null", false, ""},
      {"a string kind that is no string", QStringLiteral("s5"), false, "", false, ""},
      {"a string kind that is no JSON", QStringLiteral("s\"open"), false, "", false, ""},
      {"two values", QStringLiteral("s\"a\",\"b\""), false, "", false, ""},
      {"an unknown kind", QStringLiteral("x\"a\""), false, "", false, ""},
      {"nothing", QString(), false, "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QString json, text;
    // Preset to the opposite of the expectation, so a pass shows Parse wrote the flag.
    bool isString = !c.isString;
    ASSERT_EQ(c.parsed, EngineWebMessages::Parse(c.body, &json, &isString, &text));
    if (!c.parsed) continue;
    EXPECT_EQ(QString::fromUtf8(c.json), json);
    EXPECT_EQ(c.isString, isString);
    EXPECT_EQ(QString::fromUtf8(c.text), text);
  }
}

TEST(EngineWebMessages, HostMessagesReachThePageAsTheirValue) {
  struct Case {
    const char* what;
    QString json;
    // When a case is refused, PostScript must return an empty script.
    const char* delivered;  // JSON.stringify of the event's data; null: refused
  } cases[] = {
      {"an object", QStringLiteral("{\"x\":[1,\"two\"]}"), "{\"x\":[1,\"two\"]}"},
      {"a string", QStringLiteral("\"text\""), "\"text\""},
      {"a string that closes the script", QStringLiteral("\"'));</script>\""), "\"'));</script>\""},
      {"a number with blanks", QStringLiteral(" 5 "), "5"},
      {"null", QStringLiteral("null"), "null"},
      {"not JSON", QStringLiteral("{not json"), nullptr},
      {"two values", QStringLiteral("1,2"), nullptr},
      {"nothing", QString(), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString script = EngineWebMessages::PostScript(c.json);
    if (!c.delivered) {
      EXPECT_TRUE(script.isEmpty()) << script.toStdString();
      continue;
    }
    QJSEngine engine;
    // Stubs for MessageEvent and window.chrome.webview let the script run without a page. Each
    // dispatched event is recorded as "type data" in got.
    engine.evaluate(
        QStringLiteral("var got = []; function MessageEvent(type, init) { this.type = type; this.data = init.data; }"
                       "var window = {chrome: {webview: {dispatchEvent: function(e) { got.push(e.type + ' ' + "
                       "JSON.stringify(e.data)); }}}};"));
    const QJSValue result = engine.evaluate(script);
    ASSERT_FALSE(result.isError()) << result.toString().toStdString();
    // The expected text is got stringified. For "text", this gives ["message \"text\""], the inner
    // quotes escaped once more.
    EXPECT_EQ(
        QStringLiteral("[\"message %1\"]").arg(QString::fromUtf8(c.delivered).replace(u'"', QStringLiteral("\\\""))),
        engine.evaluate(QStringLiteral("JSON.stringify(got)")).toString());
  }
  // A page without the web view object gets nothing and no error.
  QJSEngine bare;
  // A window without chrome; the posted script must then do nothing rather than throw.
  bare.evaluate(QStringLiteral("var window = {};"));
  EXPECT_FALSE(bare.evaluate(EngineWebMessages::PostScript(QStringLiteral("1"))).isError());
}

// A report is "kind:href". Only the text before the first colon is the kind, so the href keeps its
// own colons. An empty kind, a missing colon or an unknown kind is refused, but an empty href is
// accepted.
TEST(EngineProbeScript, ReportsParse) {
  struct Case {
    const char* what;
    QString body;
    bool parsed;
    const char* kind;
    const char* href;
  } cases[] = {
      {"a document", QStringLiteral("content:http://127.0.0.1:8000/a?b=c:d"), true, "content",
       "http://127.0.0.1:8000/a?b=c:d"},
      {"its DOM content", QStringLiteral("domcontent:http://127.0.0.1/"), true, "domcontent", "http://127.0.0.1/"},
      {"a frame", QStringLiteral("frameloaded:chrome-error://chromewebdata/"), true, "frameloaded",
       "chrome-error://chromewebdata/"},
      {"an empty address", QStringLiteral("content:"), true, "content", ""},
      {"an unknown kind", QStringLiteral("painted:http://a/"), false, "", ""},
      {"no kind", QStringLiteral(":http://a/"), false, "", ""},
      {"no colon", QStringLiteral("content"), false, "", ""},
      {"nothing", QString(), false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QString kind, href;
    ASSERT_EQ(c.parsed, EngineProbeScript::Parse(c.body, &kind, &href));
    if (!c.parsed) continue;
    EXPECT_EQ(QString::fromLatin1(c.kind), kind);
    EXPECT_EQ(QString::fromLatin1(c.href), href);
  }
}

}  // namespace
