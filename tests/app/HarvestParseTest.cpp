// The split of an image address, the dimension token, the keep rule and the
// decoding of the page source.
#include <gtest/gtest.h>

#include <chrono>
#include <locale>
#include <optional>
#include <random>
#include <regex>

#include "HarvestFixture.h"
#include "base/Exception.h"

namespace {

struct SplitCase {
  String url;
  String fileName;
  String format;
};

TEST_F(HarvestTest, ParseImageUrlSplitsNameAndFormat) {
  const SplitCase cases[] = {
      {u"https://pbs.example/media/ABC?format=jpg&name=large", u"ABC", u"jpg"},
      {u"https://img.example/images/photo.png", u"photo.png", u""},
      {u"https://h/a/ABC?name=large&format=png", u"ABC", u"png"},
      {u"https://h/a/ABC?format=png&format=jpg", u"ABC", u"png"},
      {u"https://h/a/ABC?Format=png", u"ABC", u""},
      {u"https://h/a/ABC?format=", u"ABC", u""},
      {u"https://h/a/ABC?format=jpg#top", u"ABC", u"jpg#top"},
      {u"https://h/a/ABC#frag", u"ABC#frag", u""},
      {u"https://h/a/dir/", u"", u""},
      {u"https://h/a/dir/?format=jpg", u"", u"jpg"},
      {u"http", u"http", u""},
      // Only "?" ends the path part: a "/" in the query is not a segment.
      {u"https://h/a/ABC?x=1/2&format=gif", u"ABC", u"gif"},
      // The first "?" ends the path part; a later one stays in the query.
      {u"https://h/a/B?format=a?b", u"B", u"a?b"},
      // Blanks stay, nothing is trimmed or percent-decoded.
      {u"https://h/a/%41 B.png?format= png", u"%41 B.png", u" png"},
      {u"https://h/a/C?format=p%2Fng", u"C", u"p%2Fng"},
      // Empty items and a final "&".
      {u"https://h/a/D?&&format=webp&", u"D", u"webp"},
      {u"https://h/a/E?", u"E", u""},
      // A quoted item runs to the closing quote, "&" included; what follows
      // the quote up to the next "&" is an item of its own.
      {u"https://h/a/F?\"x&format=no\"&format=yes", u"F", u"yes"},
      {u"https://h/a/G?\"format=a&b\"", u"G", u"a&b"},
      {u"https://h/a/H?\"a\"\"b\"format=png", u"H", u"png"},
      {u"https://h/a/I?\"q\"\"format=x\"", u"I", u""},
      {u"https://h/a/J?\"format=open", u"J", u"open"},
      // A format item must begin the item.
      {u"https://h/a/K?xformat=png&format =jpg", u"K", u""},
      {u"https://h/a/L?format=a=b", u"L", u"a=b"},
  };
  for (const auto& c : cases) {
    String name = u"stale", format = u"stale";
    form->ParseImageUrl(c.url, name, format);
    EXPECT_EQ(ToUtf8(name), ToUtf8(c.fileName)) << ToUtf8(c.url);
    EXPECT_EQ(ToUtf8(format), ToUtf8(c.format)) << ToUtf8(c.url);
  }
}

TEST_F(HarvestTest, FindSizeTokenTakesTheFirstWholeToken) {
  struct Case {
    std::string text;
    std::string token;
  };
  // clang-format off
  const Case cases[] = {
      {"https://h/img_1200x800.jpg", "1200x800"},
      {"https://h/12x34x56", "12x34"},
      {"https://h/100x100/2000x2000.png", "100x100"},
      {"https://h/v2/123/x/4x5", "4x5"},
      {"https://h/ab12x", ""},
      {"https://h/12 x 34", ""},
      {"https://h/12X34", ""},
      {"https://h/12\xC3\x97" "34", ""},  // U+00D7 multiplication sign
      {"https://h/x12x0034y", "12x0034"},
      {"https://h/0900x0100", "0900x0100"},
      {"https://h/a9x", ""},
      {"https://h/99999999999x1", "99999999999x1"},
      {"", ""},
      {"x1", ""},
      {"1x1", "1x1"},
  };
  // clang-format on
  // Text around the token changes nothing: every case runs again behind a
  // long prefix and before a long suffix.
  const std::string padding(5000, 'a');
  for (const auto& c : cases) {
    EXPECT_EQ(FindSizeToken(c.text), c.token) << c.text;
    EXPECT_EQ(FindSizeToken(padding + c.text), c.token) << c.text;
    EXPECT_EQ(FindSizeToken(c.text + padding), c.token) << c.text;
  }
}

TEST_F(HarvestTest, FindSizeTokenCopesWithHugeDigitRuns) {
  const std::string digits(300000, '7');
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(FindSizeToken("http://h/" + digits), "");
  EXPECT_EQ(FindSizeToken("http://h/" + digits + "x5"), digits + "x5");
  EXPECT_EQ(FindSizeToken("http://h/" + std::string(200000, '0') + "800x600"), std::string(200000, '0') + "800x600");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// The search must agree with the leftmost greedy match of \d+x\d+ on any
// text: random texts over the few characters that matter.
TEST_F(HarvestTest, FindSizeTokenFindsWhatTheExpressionFinds) {
  std::regex expression;
  expression.imbue(std::locale::classic());
  expression.assign("\\d+x\\d+", std::regex::ECMAScript);
  std::mt19937 random(20260101);
  const char alphabet[] = "0123456789xxxX/a \xC3";
  for (int i = 0; i < 20000; ++i) {
    std::string text(random() % 24, ' ');
    for (auto& c : text) c = alphabet[random() % (sizeof alphabet - 1)];
    std::smatch match;
    const std::string expected = std::regex_search(text, match, expression) ? match.str(0) : std::string();
    ASSERT_EQ(FindSizeToken(text), expected) << text;
  }
}

// A page may hold a thousand addresses with long digit runs; the batch must
// not stall on them. Each address takes microseconds when the search is
// linear; the bound is far above that and far below a quadratic search.
TEST_F(HarvestTest, FindSizeTokenIsFastForLongDigitRuns) {
  const std::string address = "http://h/" + std::string(2039, '7');
  const auto bound = std::chrono::seconds(3);
  const auto start = std::chrono::steady_clock::now();
  int done = 0;
  for (; done < 1000 && std::chrono::steady_clock::now() - start < bound; ++done) ASSERT_EQ(FindSizeToken(address), "");
  EXPECT_EQ(done, 1000) << "searches done within " << bound.count() << " s";
}

TEST_F(HarvestTest, LargerSideReadsBothNumbers) {
  EXPECT_EQ(form->LargerSide(u"1200x800"), 1200);
  EXPECT_EQ(form->LargerSide(u"600x800"), 800);
  EXPECT_EQ(form->LargerSide(u"0900x0100"), 900);
  EXPECT_EQ(form->LargerSide(u"2147483647x1"), 2147483647);
  EXPECT_EQ(form->LargerSide(u"no token"), 0);
  EXPECT_EQ(form->LargerSide(u""), 0);
  try {
    form->LargerSide(u"2147483648x99999999999");
    FAIL() << "no EConvertError";
  } catch (const EConvertError& e) {
    // The left part is converted first and named in the message.
    EXPECT_NE(e.Message().find(u"2147483648"), String::npos);
    EXPECT_EQ(e.Message().find(u"99999999999"), String::npos);
  }
  EXPECT_THROW(form->LargerSide(u"1x2147483648"), EConvertError);
}

TEST_F(HarvestTest, KeepRuleTable) {
  enum Outcome { Keep, Skip, Fails };
  struct Case {
    int32_t chkSize;
    String url;
    Outcome outcome;
  };
  const Case cases[] = {
      {800, u"https://h/p_1200x800.jpg", Keep},
      {800, u"https://h/p_800x600.jpg", Keep},  // inclusive threshold
      {800, u"https://h/p_799x600.jpg", Skip},
      {800, u"https://h/p_600x799.jpg", Skip},
      {800, u"https://h/100x100/2000x2000.jpg", Skip},  // only the first token counts
      {800, u"https://h/p_1200X1200.jpg", Skip},
      {800, u"https://h/p_1200 x 1200.jpg", Skip},
      {800, u"https://h/p_1200×1200.jpg", Skip},
      {800, u"https://h/0900x0100.jpg", Keep},
      {800, u"https://h/plain.jpg", Skip},
      {800, u"https://h/a.jpg?name=large", Keep},
      {800, u"https://h/enlarged/a.jpg", Keep},
      {800, u"https://h/a_medium.jpg", Keep},
      {800, u"https://h/10x10_medium.jpg", Keep},
      {800, u"https://large.example/a.jpg", Keep},  // the host counts too
      {800, u"https://h/LARGE/Large/MEDIUM/Medium.jpg", Skip},
      {800, u"https://h/4096x4096.jpg", Keep},
      {800, u"https://h/14096x40960.jpg", Keep},  // holds "4096x4096"
      {800, u"https://h/99999999999x1.jpg", Fails},
      {800, u"https://h/large/99999999999x1.jpg", Fails},  // measured before the words
      {800, u"https://h/10x10/99999999999x1.jpg", Skip},   // the first token is fine
      {5000, u"https://h/4096x4096.jpg", Keep},
      {5000, u"https://h/4096x2048.jpg", Skip},
      {5000, u"https://h/4096x2048_medium.jpg", Keep},
      {0, u"https://h/plain.jpg", Keep},
      {-5, u"https://h/plain.jpg", Keep},
      {1, u"https://h/plain.jpg", Skip},
      {1, u"https://h/0x1.jpg", Keep},
  };
  for (const auto& c : cases) {
    form->FChkSize = c.chkSize;
    const std::string what = std::to_string(c.chkSize) + " " + ToUtf8(c.url);
    switch (c.outcome) {
      case Keep: EXPECT_TRUE(form->KeepImageUrl(c.url)) << what; break;
      case Skip: EXPECT_FALSE(form->KeepImageUrl(c.url)) << what; break;
      case Fails: EXPECT_THROW(form->KeepImageUrl(c.url), EConvertError) << what; break;
    }
  }
}

TEST_F(HarvestTest, KeepRuleSearchesTheNarrowCopy) {
  // A single-byte code page turns the Japanese into "?"; the token stays.
  SetSystemCodePage(TCodePage::Ascii);
  form->FChkSize = 800;
  EXPECT_TRUE(form->KeepImageUrl(u"https://h/画像_1600x900.jpg"));
  EXPECT_FALSE(form->KeepImageUrl(u"https://h/画像_16x9.jpg"));
  SetSystemCodePage(TCodePage::Utf8);
  EXPECT_TRUE(form->KeepImageUrl(u"https://h/画像_1600x900.jpg"));
}

TEST_F(HarvestTest, DecodingUndoesEncodeURI) {
  struct Case {
    String in;
    String out;
  };
  const Case cases[] = {
      {u"a+b%20c", u"a+b c"},
      {u"100%25", u"100%"},
      {u"%E6%97%A5%E6%9C%AC", u"日本"},
      {u"%e6%97%a5", u"日"},
      {u"%F0%9F%98%80", u"\U0001F600"},
      {u"%3Cp%3E%0A%3C/p%3E", u"<p>\n</p>"},
      {u"%22quoted%22", u"\"quoted\""},
      // Not two hex digits: the "%" stays as it stands.
      {u"50% off", u"50% off"},
      {u"%", u"%"},
      {u"%4", u"%4"},
      {u"%G1", u"%G1"},
      {u"x%", u"x%"},
      // Characters the page left as they were keep their bytes.
      {u"日本%E8%AA%9E", u"日本語"},
      {u"\U0001F600%20", u"\U0001F600 "},
      // Bytes that are no UTF-8 become replacement characters.
      {u"%FF", u"\uFFFD"},
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(ToUtf8(DecodeEncodedURI(c.in)), ToUtf8(c.out)) << ToUtf8(c.in);
}

TEST_F(HarvestTest, StripQuotesTakesOneQuoteFromEachEnd) {
  EXPECT_EQ(form->StripQuotes(u"\"abc\""), u"abc");
  EXPECT_EQ(form->StripQuotes(u"\"\"abc\"\""), u"\"abc\"");
  EXPECT_EQ(form->StripQuotes(u"\"abc"), u"abc");
  EXPECT_EQ(form->StripQuotes(u"abc\""), u"abc");
  EXPECT_EQ(form->StripQuotes(u"null"), u"null");
  EXPECT_EQ(form->StripQuotes(u"\""), u"");
  EXPECT_EQ(form->StripQuotes(u"\"\""), u"");
  EXPECT_THROW(form->StripQuotes(u""), ERangeError);
}

}  // namespace
