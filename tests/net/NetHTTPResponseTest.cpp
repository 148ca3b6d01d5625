/*
 * Tests TNetHTTPResponse on its own, feeding it raw header lines through AddHeaderLine. A status
 * line yields code, text and version, and a new status line drops the headers gathered so far.
 * Header lookups ignore case and trim whitespace, with the first duplicate winning. Content-Type
 * splits into MIME type and charset. ContentAsString decodes only the region given by the start
 * position and AddContentLength.
 */
#include <gtest/gtest.h>

#include "NetTestHelpers.h"
#include "net/NetHTTPResponse.h"

TEST(NetHTTPResponse, ParsesStatusLines) {
  struct Case {
    const char* line;
    int32_t code;
    const char16_t* text;
    const char16_t* version;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\n", 200, u"OK", u"HTTP/1.1"},
      {"HTTP/1.1 404 Not Found\r\n", 404, u"Not Found", u"HTTP/1.1"},
      {"HTTP/1.0 500 Internal Server Error\r\n", 500, u"Internal Server Error", u"HTTP/1.0"},
      {"HTTP/2 204\r\n", 204, u"", u"HTTP/2"},
  };
  for (const auto& c : cases) {
    // A null stream and start 0 are enough when only headers are tested. A status line with no
    // reason phrase, such as HTTP/2 204, gives empty text.
    TNetHTTPResponse r(nullptr, 0);
    r.AddHeaderLine(c.line);
    EXPECT_EQ(r.StatusCode(), c.code) << c.line;
    EXPECT_EQ(r.StatusText(), c.text) << c.line;
    EXPECT_EQ(r.Version(), c.version) << c.line;
  }
}

TEST(NetHTTPResponse, NewStatusLineDropsHeadersOfTheRedirect) {
  TNetHTTPResponse r(nullptr, 0);
  r.AddHeaderLine("HTTP/1.1 302 Found\r\n");
  r.AddHeaderLine("Location: /next\r\n");
  r.AddHeaderLine("\r\n");
  r.AddHeaderLine("HTTP/1.1 200 OK\r\n");
  r.AddHeaderLine("Content-Type: image/png\r\n");
  EXPECT_EQ(r.StatusCode(), 200);
  EXPECT_FALSE(r.ContainsHeader(u"Location"));
  // Only Content-Type is left: the blank line that ends the 302's headers is not counted as a
  // header.
  EXPECT_EQ(r.Headers().size(), 1u);
  EXPECT_EQ(r.MimeType(), u"image/png");
}

TEST(NetHTTPResponse, HeaderLookupIgnoresCaseAndTrims) {
  TNetHTTPResponse r(nullptr, 0);
  r.AddHeaderLine("HTTP/1.1 200 OK\r\n");
  r.AddHeaderLine("X-Thing:   spaced value \t\r\n");
  r.AddHeaderLine("x-thing: second\r\n");
  EXPECT_EQ(r.HeaderValue(u"X-THING"), u"spaced value");  // first wins
  EXPECT_TRUE(r.ContainsHeader(u"x-Thing"));
  EXPECT_FALSE(r.ContainsHeader(u"X-Other"));
  EXPECT_EQ(r.HeaderValue(u"X-Other"), u"");
}

TEST(NetHTTPResponse, MimeTypeAndCharSet) {
  struct Case {
    const char* header;
    const char16_t* mime;
    const char16_t* charset;
  } cases[] = {
      {"Content-Type: text/html; charset=UTF-8", u"text/html", u"UTF-8"},
      {"Content-Type: text/plain;charset=\"iso-8859-1\"", u"text/plain", u"iso-8859-1"},
      {"Content-Type: image/jpeg", u"image/jpeg", u""},
      {"Content-Type: multipart/x; boundary=a; Charset=latin1", u"multipart/x", u"latin1"},
      {"X-None: 1", u"", u""},
  };
  // The cases cover lines without CRLF, a quoted charset, a charset parameter after other
  // parameters with its name in mixed case, and a response with no Content-Type, which gives empty
  // strings.
  for (const auto& c : cases) {
    TNetHTTPResponse r(nullptr, 0);
    r.AddHeaderLine("HTTP/1.1 200 OK");
    r.AddHeaderLine(c.header);
    EXPECT_EQ(r.MimeType(), c.mime) << c.header;
    EXPECT_EQ(r.ContentCharSet(), c.charset) << c.header;
  }
}

TEST(NetHTTPResponse, ContentAsStringReadsOnlyThisBodyAndKeepsThePosition) {
  TMemoryStream s;
  s.Write("old", 3);
  // The start is 3, so the earlier "old" bytes are not part of this body.
  TNetHTTPResponse r(&s, s.Position());
  const std::string body = "caf\xc3\xa9";
  s.Write(body.data(), static_cast<int64_t>(body.size()));
  r.AddContentLength(static_cast<int64_t>(body.size()));
  r.AddHeaderLine("HTTP/1.1 200 OK");
  r.AddHeaderLine("Content-Type: text/plain; charset=utf-8");
  EXPECT_EQ(r.ContentAsString(), u"caf\u00e9");
  // Reading restores the position: 3 bytes of "old" plus the 5 UTF-8 bytes of the body give 8.
  EXPECT_EQ(s.Position(), 8);

  TMemoryStream latin;
  TNetHTTPResponse l(&latin, 0);
  latin.Write("caf\xe9", 4);
  l.AddContentLength(4);
  l.AddHeaderLine("Content-Type: text/plain; charset=ISO-8859-1");
  // The single Latin-1 byte decodes to the same text as the two-byte UTF-8 form above; no status
  // line is needed for this.
  EXPECT_EQ(l.ContentAsString(), u"caf\u00e9");
}
