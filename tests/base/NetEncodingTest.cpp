/*
 * Checks URL form encoding and the text encoders: URL encoding works on the UTF-8 bytes of the
 * text, and each encoder's bytes must decode back to the same text.
 */
#include <gtest/gtest.h>

#include "base/Encoding.h"
#include "base/NetEncoding.h"

TEST(UrlEncoding, EncodesUtf8BytesOfFormData) {
  struct Row {
    String text;
    String encoded;
  };
  const Row rows[] = {
      {u"", u""},
      {u"abcXYZ019-._", u"abcXYZ019-._"},
      {u"!$'()*@", u"!$'()*@"},
      {u"~", u"%7E"},
      {u"a b&c", u"a+b%26c"},
      {u"x=1+2", u"x%3D1%2B2"},
      {u"a b", u"a+b"},
      {u"a&b=c/d?e#f", u"a%26b%3Dc%2Fd%3Fe%23f"},
      {u"+%", u"%2B%25"},
      {u"日本", u"%E6%97%A5%E6%9C%AC"},
      {u"😀", u"%F0%9F%98%80"},
      {u"\r\n\t\x7F", u"%0D%0A%09%7F"},
      {u",;:[]{}<>\"#^`|\\", u"%2C%3B%3A%5B%5D%7B%7D%3C%3E%22%23%5E%60%7C%5C"},
  };
  for (const auto& r : rows) {
    // Letters, digits, "-._" and "!$'()*@" stay as they are, a space becomes "+", and every other
    // byte becomes "%" and two upper-case hex digits, "~" included.
    EXPECT_EQ(TNetEncoding::URL()->Encode(r.text), r.encoded) << ToUtf8(r.text);
    EXPECT_EQ(TURLEncoding().Decode(r.encoded), r.text) << ToUtf8(r.encoded);
  }
  // A "%" not followed by two hex digits is kept as text, while "+" still becomes a space.
  EXPECT_EQ(TNetEncoding::URL()->Decode(u"100%+sure%2"), u"100% sure%2");
  // Decoding accepts lower-case hex and passes characters outside ASCII through unchanged.
  EXPECT_EQ(TNetEncoding::URL()->Decode(u"%e6%97%a5😀"), u"日😀");
}

TEST(Encodings, GiveTheirBytes) {
  const String text = u"aé日😀";
  auto bytes = [](const TEncoding* e, const String& s) {
    auto b = e->GetBytes(s);
    return std::string(b.begin(), b.end());
  };
  EXPECT_EQ(bytes(TEncoding::UTF8(), text), "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80");
  EXPECT_EQ(TUTF8Encoding().GetBytes(u"x"), std::vector<uint8_t>{'x'});
  EXPECT_EQ(bytes(TEncoding::Unicode(), u"a日"), std::string("a\0\xE5\x65", 4));
  EXPECT_EQ(bytes(TEncoding::BigEndianUnicode(), u"a日"), std::string("\0a\x65\xE5", 4));
  for (const TEncoding* e : {TEncoding::UTF8(), TEncoding::Unicode(), TEncoding::BigEndianUnicode()})
    EXPECT_EQ(e->GetString(e->GetBytes(text)), text);
  // The odd trailing byte cannot form a UTF-16 unit, so it decodes as U+FFFD.
  EXPECT_EQ(TEncoding::Unicode()->GetString({'a', 0, 'b'}), u"a\uFFFD");
  EXPECT_EQ(TEncoding::UTF8()->GetPreamble(), (std::vector<uint8_t>{0xEF, 0xBB, 0xBF}));
  EXPECT_TRUE(TEncoding::ANSI()->GetPreamble().empty());
}
