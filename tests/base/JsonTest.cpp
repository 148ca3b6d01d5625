/*
 * Tests ParseJSONValue and the value classes it returns. The caller owns the result, which Parse
 * wraps in a unique_ptr, and null stands for text that is not exactly one valid JSON value. Each
 * test casts to the concrete class to check the kind, then checks counts, items, pairs, numbers
 * and decoded strings, and that ToJSON writes the same text back.
 */
#include <gtest/gtest.h>

#include <memory>

#include "base/Json.h"

namespace {
std::unique_ptr<TJSONValue> Parse(const String& text) {
  // Takes ownership of the raw pointer, so every parsed tree is freed at the end of each test.
  return std::unique_ptr<TJSONValue>(TJSONValue::ParseJSONValue(text));
}
}  // namespace

TEST(Json, ArrayOfStrings) {
  auto v = Parse(u"[\"http://a/1.jpg\", \"\", \"data:image/png;base64,xx\"]");
  auto* a = dynamic_cast<TJSONArray*>(v.get());
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->Count(), 3);
  const String want[] = {u"http://a/1.jpg", u"", u"data:image/png;base64,xx"};
  for (int i = 0; i < 3; ++i) {
    auto* s = dynamic_cast<TJSONString*>(a->Items(i));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Value(), want[i]);
  }
  // Indexes out of range on either side give null rather than raising.
  EXPECT_EQ(a->Items(3), nullptr);
  EXPECT_EQ(a->Items(-1), nullptr);
  // An empty array parses to a non-null value with zero items.
  EXPECT_EQ(Parse(u"[]") ? dynamic_cast<TJSONArray*>(Parse(u"[]").get())->Count() : -1, 0);
}

TEST(Json, ValuesThatAreNotArrays) {
  auto obj = Parse(u"{\"b\": 1, \"a\": [true], \"b\": \"again\"}");
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(dynamic_cast<TJSONArray*>(obj.get()), nullptr);
  auto* o = dynamic_cast<TJSONObject*>(obj.get());
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->Count(), 3);  // order and duplicates kept
  EXPECT_EQ(o->Pairs(0)->Name(), u"b");
  EXPECT_EQ(o->Pairs(1)->Name(), u"a");
  EXPECT_EQ(o->Pairs(2)->JsonValue()->Value(), u"again");
  // GetValue returns the first pair with that name, and its match is case-sensitive.
  EXPECT_EQ(o->GetValue(u"b")->Value(), u"1");
  EXPECT_EQ(o->GetValue(u"B"), nullptr);

  auto str = Parse(u"\"%3Chtml%3E\"");
  ASSERT_NE(dynamic_cast<TJSONString*>(str.get()), nullptr);
  EXPECT_EQ(str->Value(), u"%3Chtml%3E");
  auto null = Parse(u"null");
  ASSERT_NE(dynamic_cast<TJSONNull*>(null.get()), nullptr);
  EXPECT_TRUE(null->Null());
  // Spaces around a lone value are allowed.
  EXPECT_NE(dynamic_cast<TJSONNumber*>(Parse(u" 42 ").get()), nullptr);
}

TEST(Json, NumbersAndLiteralsInArray) {
  // The fifth number is beyond int64 range, yet it still parses as a number.
  auto v = Parse(u"[1, -3, 2.5, 1e3, 18446744073709551615, true, false, null, [\"x\"]]");
  auto* a = dynamic_cast<TJSONArray*>(v.get());
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->Count(), 9);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(dynamic_cast<TJSONString*>(a->Items(i)), nullptr);
    EXPECT_NE(dynamic_cast<TJSONNumber*>(a->Items(i)), nullptr);
  }
  auto num = [&](int i) { return dynamic_cast<TJSONNumber*>(a->Items(i)); };
  EXPECT_EQ(num(0)->AsInt(), 1);
  EXPECT_EQ(num(1)->AsInt64(), -3);
  EXPECT_DOUBLE_EQ(num(2)->AsDouble(), 2.5);
  // AsInt64 on 2.5 drops the fraction, while Value keeps the source text.
  EXPECT_EQ(num(2)->AsInt64(), 2);
  EXPECT_EQ(num(2)->Value(), u"2.5");
  EXPECT_EQ(num(3)->AsInt64(), 1000);
  // The too-large number keeps its exact text.
  EXPECT_EQ(num(4)->Value(), u"18446744073709551615");
  ASSERT_NE(dynamic_cast<TJSONTrue*>(a->Items(5)), nullptr);
  EXPECT_TRUE(dynamic_cast<TJSONBool*>(a->Items(5))->AsBoolean());
  ASSERT_NE(dynamic_cast<TJSONFalse*>(a->Items(6)), nullptr);
  EXPECT_FALSE(dynamic_cast<TJSONBool*>(a->Items(6))->AsBoolean());
  EXPECT_NE(dynamic_cast<TJSONNull*>(a->Items(7)), nullptr);
  EXPECT_NE(dynamic_cast<TJSONArray*>(a->Items(8)), nullptr);
}

TEST(Json, EmptyOrInvalidTextGivesNoValue) {
  const String rows[] = {
      u"",     u"   \r\n", u"[1,",     u"nonsense", u"[1] x",     u"{\"a\"}", u"'single'", u"[\"a\" \"b\"]",
      u"[01]", u"\"\t\"",  u"\"\\x\"", u"[1,]",     u"undefined", u"\"open",
  };
  // Each row breaks one rule: trailing text, a missing value or comma, a leading zero, a raw
  // control character in a string, an unknown escape, a trailing comma, an unclosed string, or a
  // word that is not JSON.
  for (const auto& text : rows) EXPECT_EQ(Parse(text), nullptr) << ToUtf8(text);
  // Nesting: deep is fine, absurdly deep is refused rather than overflowing the stack.
  auto nested = [](int depth) { return String(depth, u'[') + String(depth, u']'); };
  EXPECT_NE(Parse(nested(1000)), nullptr);
  EXPECT_EQ(Parse(nested(100000)), nullptr);
}

TEST(Json, StringEscapesBecomeUtf16) {
  struct Row {
    String json;
    String value;
  };
  // clang-format off
  const Row rows[] = {
      {u"\"\\u00e9\\u65E5\"", u"é日"},
      {u"\"\\ud83d\\ude00\"", u"😀"},  // a surrogate pair
      {u"\"😀 日本\"", u"😀 日本"},     // raw, not escaped
      {u"\"a\\nb\\t\\\"\\\\\\/\\b\\f\\r\"", u"a\nb\t\"\\/\b\f\r"},
      {u"\"\\ud800x\"", u"\uFFFDx"},   // lone high surrogate
      {u"\"\\udc00\"", u"\uFFFD"},     // lone low surrogate
      {u"\"\\ud800\\u0041\"", u"\uFFFDA"},
      {u"\"\\\\ud800\"", u"\\ud800"},  // an escaped backslash, then plain text
      {u"\"\\u0000\"", String(1, u'\0')},
  };
  // clang-format on
  for (const auto& r : rows) {
    auto v = Parse(r.json);
    auto* s = dynamic_cast<TJSONString*>(v.get());
    ASSERT_NE(s, nullptr) << ToUtf8(r.json);
    // A valid surrogate pair joins into one character, while a lone or broken surrogate escape
    // becomes U+FFFD.
    EXPECT_EQ(s->Value(), r.value) << ToUtf8(r.json);
  }
}

TEST(Json, ToJsonWritesTheValueBack) {
  const String text = u"{\"b\":[1,\"x\\\"y\\n\",true,null,2.5],\"a\":{},\"日\":\"本\"}";
  auto v = Parse(text);
  ASSERT_NE(v, nullptr);
  // The output has no spaces, keeps the pair order, and escapes the quote and the newline as the
  // input did.
  EXPECT_EQ(v->ToJSON(), text);
  // A control character with no short escape is written as a backslash, "u", and four hex digits.
  EXPECT_EQ(TJSONString(String(1, u'\x01')).ToJSON(), u"\"\\u0001\"");
}
