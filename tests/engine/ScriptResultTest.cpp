// Script results: the wrapper the page evaluates, run here on a JavaScript
// engine without a page, and the unwrapping of what comes back; the
// conversion of Qt's own values where the page refuses the wrapper.
#include <gtest/gtest.h>

#include <QJSEngine>
#include <QVariantList>
#include <QVariantMap>

#include "engine/EngineScriptResult.h"

namespace {

// What the page hands back for the wrapped script, as Qt gives it.
QVariant Evaluate(QJSEngine& engine, const QString& script) {
  // The wrapped script is run as the page would run it. Its value is turned into a QVariant the
  // way Qt hands the page's result over.
  const QJSValue value = engine.evaluate(EngineScriptResult::Wrap(script));
  EXPECT_FALSE(value.isError()) << value.toString().toStdString();
  return value.toVariant();
}

// Whatever the script gives, Unwrap yields JSON text. Values with no JSON form, thrown errors and
// syntax errors all come back as "null".
TEST(EngineScriptResult, WrappedScriptsGiveTheJsonOfTheirValue) {
  struct Case {
    const char* what;
    QString script;
    const char* json;
  } cases[] = {
      {"a number", QStringLiteral("1+1"), "2"},
      {"a string with quotes", QStringLiteral("'say \"hi\"'"), "\"say \\\"hi\\\"\""},
      {"an object", QStringLiteral("({a: [1, null], b: 'c'})"), "{\"a\":[1,null],\"b\":\"c\"}"},
      {"true", QStringLiteral("true"), "true"},
      {"null", QStringLiteral("null"), "null"},
      {"undefined", QStringLiteral("undefined"), "null"},
      {"a statement without value", QStringLiteral("var unused = 1;"), "null"},
      {"a function", QStringLiteral("(function() {})"), "null"},
      {"a cycle", QStringLiteral("var o = {}; o.o = o; o"), "null"},
      {"a script that throws", QStringLiteral("throw new Error('no')"), "null"},
      {"a syntax error", QStringLiteral("1 +"), "null"},
      {"declarations land in the global scope", QStringLiteral("var g = 40; g + 2"), "42"},
      {"quotes, a line break, a closing comment and Japanese in the script",
       QStringLiteral("'a\\'b' + \"\\n\" + '*/' + '\u8868\u793a'"), "\"a'b\\n*/\u8868\u793a\""},
      {"a script of several lines", QStringLiteral("var x = 1;\nx += 2;\n// a comment\nx"), "3"},
  };
  // One engine serves every case, so that the check after the loop can see g, declared in an
  // earlier case.
  QJSEngine engine;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Preset to true, so a pass shows Unwrap cleared the flag for a normal answer.
    bool refused = true;
    EXPECT_EQ(QString::fromUtf8(c.json), EngineScriptResult::Unwrap(Evaluate(engine, c.script), &refused));
    EXPECT_FALSE(refused);
  }
  // The global scope holds what the script declared.
  EXPECT_EQ(40, engine.globalObject().property(QStringLiteral("g")).toInt());
}

// Only an EvalError whose message names 'unsafe-eval' or the page's Content Security Policy counts
// as a refusal. Other EvalErrors and a TypeError give "null" instead.
TEST(EngineScriptResult, APageThatForbidsEvalRefusesTheWrapper) {
  struct Case {
    const char* what;
    const char* eval;  // what eval does on this page
    bool refused;
    const char* json;
  } cases[] = {
      {"the policy's refusal",
       "throw new EvalError(\"Refused to evaluate a string as JavaScript because 'unsafe-eval' is not an allowed "
       "source of script\")",
       true, ""},
      {"a refusal naming the policy", "throw new EvalError('Content Security Policy of the page')", true, ""},
      {"another EvalError", "throw new EvalError('something else')", false, "null"},
      {"a TypeError about the policy", "throw new TypeError('unsafe-eval')", false, "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh engine per case, since each case replaces the global eval.
    QJSEngine engine;
    // Stands in for a page whose policy makes eval throw.
    engine.evaluate(QStringLiteral("eval = function() { %1; };").arg(QString::fromLatin1(c.eval)));
    bool refused = !c.refused;
    EXPECT_EQ(QString::fromLatin1(c.json), EngineScriptResult::Unwrap(Evaluate(engine, QStringLiteral("1")), &refused));
    EXPECT_EQ(c.refused, refused);
  }
}

// Unwrap accepts "j" followed by JSON, and "c" as the refusal. Any other text, an empty text, no
// value or a non-text value gives "null" with refused cleared.
TEST(EngineScriptResult, UnwrapTakesOnlyTheWrappersAnswers) {
  struct Case {
    const char* what;
    QVariant value;
    bool refused;
    const char* json;
  } cases[] = {
      {"a JSON answer", QVariant(QStringLiteral("j{\"a\":1}")), false, "{\"a\":1}"},
      {"the refusal", QVariant(QStringLiteral("c")), true, ""},
      {"a text the wrapper never gives", QVariant(QStringLiteral("x1")), false, "null"},
      {"an empty text", QVariant(QString()), false, "null"},
      {"no value", QVariant(), false, "null"},
      {"a number", QVariant(5), false, "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool refused = !c.refused;
    EXPECT_EQ(QString::fromLatin1(c.json), EngineScriptResult::Unwrap(c.value, &refused));
    EXPECT_EQ(c.refused, refused);
  }
}

// This conversion is used for Qt values where the wrapper was refused. Nothing and a null become
// "null", and lists and maps nest as arrays and objects.
TEST(EngineScriptResult, QtValuesBecomeJson) {
  struct Case {
    const char* what;
    QVariant value;
    const char* json;
  } cases[] = {
      {"nothing", QVariant(), "null"},
      {"a null", QVariant::fromValue(nullptr), "null"},
      {"a whole number", QVariant(5), "5"},
      {"a fraction", QVariant(1.5), "1.5"},
      {"false", QVariant(false), "false"},
      {"a string", QVariant(QStringLiteral("a\"b")), "\"a\\\"b\""},
      {"a list", QVariant(QVariantList{1, QStringLiteral("two")}), "[1,\"two\"]"},
      {"a map", QVariant(QVariantMap{{QStringLiteral("k"), QVariantList{true}}}), "{\"k\":[true]}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(QString::fromLatin1(c.json), EngineScriptResult::VariantToJson(c.value));
  }
}

}  // namespace
