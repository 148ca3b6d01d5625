/*
 * Tests TStringList's splitting and joining. It covers delimited text in strict and loose mode,
 * quoting with the quote character, line-based Text, and range-checked indexing. Split builds a
 * fresh list for each call and returns its items, so no row can leak state into the next.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/Exception.h"
#include "base/StringList.h"

namespace {

// The delimiter and the strict flag are set before SetDelimitedText, because those settings decide
// where the text is cut.
std::vector<String> Split(const String& text, char16_t delimiter, bool strict) {
  TStringList list;
  list.SetDelimiter(delimiter);
  list.SetStrictDelimiter(strict);
  list.SetDelimitedText(text);
  return list.Items();
}

}  // namespace

// In strict mode only the delimiter splits, and blanks stay inside items. A quote at the start of
// an item opens a quoted run in which a doubled quote stands for one quote. Text after the closing
// quote becomes an item of its own, as in "ab"cd&e giving ab, cd, e. An unclosed quote runs to the
// end, and a quote that is not at the start of an item is kept as a plain character.
TEST(StringList, StrictDelimitedTextSplitsQueriesAtAmpersandOnly) {
  struct Row {
    String text;
    std::vector<String> items;
  };
  // Empty text gives no items, while a lone "&" gives two empty ones. Each delimiter adds one
  // item, so "a&&b" gives 3 items.
  const Row rows[] = {
      {u"", {}},
      {u"format=jpg&name=large", {u"format=jpg", u"name=large"}},
      {u"format=jpg", {u"format=jpg"}},
      {u"a&&b", {u"a", u"", u"b"}},
      {u"a&", {u"a", u""}},
      {u"&", {u"", u""}},
      {u"&a", {u"", u"a"}},
      {u" a b &c ", {u" a b ", u"c "}},
      {u"a,b;c", {u"a,b;c"}},
      {u"\"x&y\"&z", {u"x&y", u"z"}},
      {u"\"a\"\"b\"&c", {u"a\"b", u"c"}},
      {u"\"ab\"cd&e", {u"ab", u"cd", u"e"}},
      {u"\"ab\"&", {u"ab", u""}},
      {u"\"ab\"", {u"ab"}},
      {u"\"\"", {u""}},
      {u"\"\"\"\"", {u"\""}},
      {u"\"open&x", {u"open&x"}},
      {u"a\"b\"&c", {u"a\"b\"", u"c"}},
      {u"format=\"jpg\"&x", {u"format=\"jpg\"", u"x"}},
      {u"\"format=png\"&format=jpg", {u"format=png", u"format=jpg"}},
  };
  for (const auto& r : rows) EXPECT_EQ(Split(r.text, u'&', true), r.items) << ToUtf8(r.text);
}

// Loose mode also cuts at blanks and drops blanks around items. Consecutive commas still produce
// an empty item, and a quoted item keeps its inner blank.
TEST(StringList, LooseDelimitedTextAlsoSplitsAtBlanks) {
  struct Row {
    String text;
    std::vector<String> items;
  };
  // clang-format off
  const Row rows[] = {
      {u"a b,c", {u"a", u"b", u"c"}},
      {u"  a , b  ", {u"a", u"b"}},
      {u"\"a b\",c", {u"a b", u"c"}},
      {u"a,,b", {u"a", u"", u"b"}},
      {u"a,", {u"a", u""}},
  };
  // clang-format on
  for (const auto& r : rows) EXPECT_EQ(Split(r.text, u',', false), r.items) << ToUtf8(r.text);
}

// The defaults are the ',' delimiter, the '"' quote character and loose mode. In loose mode an
// item with a blank is quoted, while strict mode quotes only items that hold the quote character
// or the delimiter, doubling any inner quote.
TEST(StringList, DelimitedTextQuotesWhereNeeded) {
  TStringList list;
  EXPECT_EQ(list.Delimiter(), u',');
  EXPECT_EQ(list.QuoteChar(), u'"');
  EXPECT_FALSE(list.StrictDelimiter());
  list.SetDelimiter(u'&');
  for (const auto* s : {u"a b", u"c\"d", u"e&f", u"g"}) list.Add(s);
  EXPECT_EQ(list.DelimitedText(), u"\"a b\"&\"c\"\"d\"&\"e&f\"&g");
  list.SetStrictDelimiter(true);
  EXPECT_EQ(list.DelimitedText(), u"a b&\"c\"\"d\"&\"e&f\"&g");
  // And back.
  std::vector<String> before = list.Items();
  // Feeding DelimitedText back into the same strict list restores the identical items, so the
  // quoting can be read back.
  list.SetDelimitedText(list.DelimitedText());
  EXPECT_EQ(list.Items(), before);
}

// CRLF, LF and CR each end a line, and an empty line between two CRLFs stays an empty item. Text
// writes CRLF after every item, including the last, yet a single trailing line end adds no empty
// item.
TEST(StringList, TextSplitsAtEveryLineEnd) {
  TStringList list;
  list.SetText(u"a\r\nb\nc\rd\r\n\r\ne");
  EXPECT_EQ(list.Items(), (std::vector<String>{u"a", u"b", u"c", u"d", u"", u"e"}));
  EXPECT_EQ(list.Text(), u"a\r\nb\r\nc\r\nd\r\n\r\ne\r\n");
  list.SetText(u"one\r\n");
  EXPECT_EQ(list.Count(), 1);
  list.SetText(u"");
  EXPECT_EQ(list.Count(), 0);
}

// Add returns the new index, and IndexOf ignores case, so "y" finds "Y" at 1 while a missing text
// gives -1. Indices past either end throw ERangeError from both Strings and Delete.
TEST(StringList, IndexingIsChecked) {
  TStringList list;
  EXPECT_EQ(list.Add(u"x"), 0);
  EXPECT_EQ(list.Add(u"Y"), 1);
  EXPECT_EQ(list[1], u"Y");
  EXPECT_EQ(list.IndexOf(u"y"), 1);
  EXPECT_EQ(list.IndexOf(u"z"), -1);
  EXPECT_THROW(list.Strings(2), ERangeError);
  EXPECT_THROW(list.Strings(-1), ERangeError);
  // Inserting at 0 gives w, x, Y, so Delete(1) removes "x".
  list.Insert(0, u"w");
  list.Delete(1);
  EXPECT_EQ(list.Items(), (std::vector<String>{u"w", u"Y"}));
  EXPECT_THROW(list.Delete(5), ERangeError);
}
