/*
 * Tests the string layer in turn. It covers UTF-16/UTF-8 conversion, with the replacement
 * character for broken input, narrow text in the system code page, integer formatting and parsing,
 * case mapping, trimming, exact prefix and suffix checks, and Format. Most tests run a table of
 * rows and tag each failure with its input. Code-page tests switch the process-wide code page only
 * through CodePageScope, so later tests see the original one.
 */
#include <gtest/gtest.h>

#include <climits>

#include "TestFiles.h"
#include "base/Exception.h"
#include "base/String.h"

// Every row must convert both ways. The emoji checks a surrogate pair against one 4-byte sequence,
// and the last row checks that an embedded zero keeps the length at 3 on both sides.
TEST(Utf, ConvertsBothWays) {
  struct Row {
    String utf16;
    std::string utf8;
  };
  const Row rows[] = {
      {u"", ""},
      {u"abc", "abc"},
      {u"é", "\xC3\xA9"},
      {u"日本", "\xE6\x97\xA5\xE6\x9C\xAC"},
      {u"😀", "\xF0\x9F\x98\x80"},  // a surrogate pair
      {String(u"a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(ToUtf8(r.utf16), r.utf8);
    EXPECT_EQ(FromUtf8(r.utf8), r.utf16);
  }
}

// A surrogate without its partner becomes the replacement character in UTF-8, and the neighbouring
// 'x' is unaffected. On input, a cut multi-byte sequence yields one replacement, while each byte
// of the overlong pair yields its own, giving two.
TEST(Utf, BrokenInputBecomesReplacementCharacter) {
  // Lone surrogates on the way out.
  EXPECT_EQ(ToUtf8(String(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
  EXPECT_EQ(ToUtf8(u"x" + String(1, char16_t(0xDC00))), "x\xEF\xBF\xBD");
  // Invalid bytes on the way in.
  struct Row {
    std::string utf8;
    String utf16;
  };
  // clang-format off
  const Row rows[] = {
      {"a\xFF" "b", u"a\uFFFDb"},
      {"\xE6\x97", u"\uFFFD"},                   // cut sequence
      {"\xE6\x97z", u"\uFFFDz"},                 // cut sequence, then ASCII
      {"\xC0\xAF", u"\uFFFD\uFFFD"},             // overlong
      {"\xED\xA0\x80", u"\uFFFD"},               // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD"},           // above U+10FFFF
      {"\x80", u"\uFFFD"},                       // stray continuation byte
  };
  // clang-format on
  for (const auto& r : rows) EXPECT_EQ(FromUtf8(r.utf8), r.utf16) << r.utf8.size();
}

// In Latin-1 'é' and 'ÿ' fit in one byte each, but 日 and the emoji do not. The emoji is two UTF-16
// units yet gives one '?', so the conversion goes by code point. In ASCII everything up to 0x7F
// passes, including DEL.
TEST(CodePage, UnrepresentableCharactersBecomeQuestionMarks) {
  struct Row {
    TCodePage cp;
    String text;
    std::string narrow;
  };
  const Row rows[] = {
      {TCodePage::Utf8, u"aé日😀", "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80"},
      {TCodePage::Latin1, u"aé日😀ÿ", "a\xE9??\xFF"},
      {TCodePage::Latin1, u"http://x/1200x800.jpg", "http://x/1200x800.jpg"},
      {TCodePage::Ascii, u"aé日😀", "a???"},
      {TCodePage::Ascii, u"~\x7F", "~\x7F"},
  };
  for (const auto& r : rows) {
    // The scope holds this row's code page until the end of the loop body, then restores the saved
    // one.
    CodePageScope scope(r.cp);
    EXPECT_EQ(SystemCodePage(), r.cp);
    EXPECT_EQ(ToAnsi(r.text), r.narrow) << static_cast<int>(r.cp);
  }
}

// Reading narrow text: an invalid UTF-8 byte becomes U+FFFD, Latin-1 maps each byte to the code
// point of the same value, and ASCII turns a high byte into '?'.
TEST(CodePage, NarrowTextIsReadInTheCodePage) {
  // clang-format off
  struct Row {
    TCodePage cp;
    std::string narrow;
    String text;
  };
  const Row rows[] = {
      {TCodePage::Utf8, "caf\xC3\xA9", u"café"},
      {TCodePage::Utf8, "caf\xE9", u"caf\uFFFD"},
      {TCodePage::Latin1, "caf\xE9\xFF", u"caféÿ"},
      {TCodePage::Ascii, "caf\xE9", u"caf?"},
  };
  for (const auto& r : rows) {
    CodePageScope scope(r.cp);
    EXPECT_EQ(FromAnsi(r.narrow), r.text) << static_cast<int>(r.cp);
  }
}

// Covers the whole signed 64-bit range, including INT64_MIN, whose magnitude has no positive int64
// form, and a value just past 32 bits. UIntToStr covers the unsigned maximum.
TEST(IntToStr, WritesAllDigits) {
  EXPECT_EQ(IntToStr(0), u"0");
  EXPECT_EQ(IntToStr(-1), u"-1");
  EXPECT_EQ(IntToStr(INT64_MAX), u"9223372036854775807");
  EXPECT_EQ(IntToStr(INT64_MIN), u"-9223372036854775808");
  EXPECT_EQ(IntToStr(4294967296LL), u"4294967296");
  EXPECT_EQ(UIntToStr(UINT64_MAX), u"18446744073709551615");
}

// The refused characters are the ones just outside each accepted range ('/', ':', '@', '`', 'g',
// 'G'), plus the fullwidth digit and letter. Only ASCII 0-9, a-f and A-F give a value; all others
// give -1.
TEST(HexDigitValue, ReadsDigitsOfEitherCaseAndRefusesTheRest) {
  const struct {
    char16_t c;
    int value;
  } cases[] = {{u'0', 0}, {u'9', 9}, {u'a', 10}, {u'f', 15}, {u'A', 10}, {u'F', 15},
               {u'g', -1}, {u'G', -1}, {u'/', -1}, {u':', -1}, {u'@', -1}, {u'`', -1},
               {u' ', -1}, {u'\uFF10', -1}, {u'\uFF41', -1}};
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(HexDigitValue(c.c), c.value) << static_cast<int>(c.c);
}

// Each row must agree across StrToInt, TryStrToInt and StrToIntDef. Hex takes the prefix 0x, 0X or
// $, with the sign before the prefix, and leading zeros of any length are accepted. -0x80000000
// reaches INT32_MIN even though 0x80000000 alone is refused, so the sign is applied before the
// range check.
TEST(StrToInt, AcceptsDecimalAndHexInTheSignedRange) {
  struct Row {
    String text;
    int32_t value;
  };
  const Row rows[] = {
      {u"0", 0},
      {u"123", 123},
      {u"-5", -5},
      {u"+7", 7},
      {u"00800", 800},
      {u"0x320", 800},
      {u"0X320", 800},
      {u"0x1f", 31},
      {u"$1F", 31},
      {u"$ff", 255},
      {u"-0x10", -16},
      {u"-$10", -16},
      {u"2147483647", INT32_MAX},
      {u"-2147483648", INT32_MIN},
      {u"0x7FFFFFFF", INT32_MAX},
      {u"-0x80000000", INT32_MIN},
      {u"0000000000000000000000012", 12},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(StrToInt(r.text), r.value) << ToUtf8(r.text);
    int32_t out = 0;
    EXPECT_TRUE(TryStrToInt(r.text, out));
    EXPECT_EQ(out, r.value);
    EXPECT_EQ(StrToIntDef(r.text, 42), r.value);
  }
}

// Refused inputs include surrounding blanks, a prefix or sign with no digits, a sign after the
// prefix, fullwidth digits, values one past either 32-bit limit, and unknown prefixes. On failure
// TryStrToInt leaves out at 99, and StrToIntDef returns its default.
TEST(StrToInt, RefusesEverythingElse) {
  const String rows[] = {
      u"",
      u"-",
      u"+",
      u"0x",
      u"$",
      u"-$",
      u"abc",
      u" 1",
      u"1 ",
      u"1.5",
      u"1e3",
      u"--1",
      u"+-1",
      u"0x-1",
      u"$-1",
      u"12a",
      u"１２",
      u"2147483648",
      u"-2147483649",
      u"0x80000000",
      u"$FFFFFFFF",
      u"99999999999999999999",
      u"0b1",
      u"x10",
  };
  for (const auto& text : rows) {
    EXPECT_THROW(StrToInt(text), EConvertError) << ToUtf8(text);
    int32_t out = 99;
    EXPECT_FALSE(TryStrToInt(text, out)) << ToUtf8(text);
    EXPECT_EQ(out, 99);
    EXPECT_EQ(StrToIntDef(text, 800), 800);
  }
}

// The text is quoted with single quotes, and what() carries the same message in narrow form.
TEST(StrToInt, MessageQuotesTheText) {
  try {
    StrToInt(u"2147483648");
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'2147483648' is not a valid integer value");
    EXPECT_STREQ(e.what(), "'2147483648' is not a valid integer value");
  }
}

// Each row must map down and up exactly, and SameText must match the pair ignoring case. The
// Deseret row needs a surrogate pair mapped as one code point, and the CJK row has no case, so it
// passes unchanged.
TEST(Case, MapsLatinGreekCyrillicAndFullwidth) {
  struct Row {
    String upper;
    String lower;
  };
  // clang-format off
  const Row rows[] = {
      {u"CHKSIZE 12", u"chksize 12"},
      {u"ÀÉÎÕÜÇ", u"àéîõüç"},
      {u"ΑΒΓΔΣΩ", u"αβγδσω"},
      {u"ЖЩЯБ", u"жщяб"},
      {u"ＡＢＣ", u"ａｂｃ"},
      {u"𐐀", u"𐐨"},  // outside the BMP (Deseret)
      {u"日本-1", u"日本-1"},
  };
  // clang-format on
  for (const auto& r : rows) {
    EXPECT_EQ(LowerCase(r.upper), r.lower) << ToUtf8(r.upper);
    EXPECT_EQ(UpperCase(r.lower), r.upper) << ToUtf8(r.lower);
    EXPECT_TRUE(SameText(r.upper, r.lower));
  }
  EXPECT_FALSE(SameText(u"ChkSize", u"ChkSize2"));
  EXPECT_FALSE(SameText(u"α", u"β"));
  // A lone surrogate passes through unchanged.
  String lone(1, char16_t(0xD800));
  EXPECT_EQ(LowerCase(lone + u"A"), lone + u"a");
}

// Trim drops everything up to the space character at both ends, including controls 0x01 and 0x1F.
// No-break space and ideographic space are not dropped.
TEST(Trim, DropsBlanksAndControlCharactersAtBothEnds) {
  EXPECT_EQ(Trim(u"  a b \t\r\n"), u"a b");
  EXPECT_EQ(Trim(u""), u"");
  EXPECT_EQ(Trim(u" \t "), u"");
  EXPECT_EQ(Trim(u"\x01x\x1F"), u"x");
  EXPECT_EQ(Trim(u"\u00A0x\u3000"), u"\u00A0x\u3000");  // not blanks to the library
}

// The prefix or suffix comes first and the text second. The match is case-sensitive, an empty
// prefix always matches, and a prefix longer than the text never does.
TEST(StartsEnds, CompareExactly) {
  EXPECT_TRUE(StartsStr(u"http", u"https://x"));
  EXPECT_FALSE(StartsStr(u"http", u"HTTP://x"));
  EXPECT_FALSE(StartsStr(u"http", u"htt"));
  EXPECT_TRUE(StartsStr(u"", u"x"));
  EXPECT_TRUE(EndsStr(u".ini", u"a.ini"));
  EXPECT_FALSE(EndsStr(u".ini", u"ini"));
  EXPECT_FALSE(EndsStr(u".ini", u"a.INI"));
}

// Fields are filled in order from the argument list, and "%%" writes one '%'. Too few arguments,
// an unknown field such as "%q", and a lone trailing '%' each throw EConvertError.
TEST(Format, FillsInOrder) {
  EXPECT_EQ(Format(u"%s is %d%%", {u"x", u"5"}), u"x is 5%");
  EXPECT_EQ(Format(u"リダイレクトの最大数 (%d) を超えました", {u"5"}), u"リダイレクトの最大数 (5) を超えました");
  EXPECT_EQ(Format(u"no fields", {}), u"no fields");
  EXPECT_EQ(Format(u"%s", {u"%d"}), u"%d");  // filled text is not scanned again
  EXPECT_EQ(Format(u"Process ID: %u\n", {u"4294967295"}), u"Process ID: 4294967295\n");
  EXPECT_THROW(Format(u"%s %s", {u"one"}), EConvertError);
  EXPECT_THROW(Format(u"%q", {u"x"}), EConvertError);
  EXPECT_THROW(Format(u"100%", {}), EConvertError);
}
