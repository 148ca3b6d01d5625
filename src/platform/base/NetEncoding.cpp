/*
 * Encodes text for form data byte by byte over its UTF-8 form, and decodes it by collecting bytes
 * and reading them as UTF-8 once.
 */
#include "base/NetEncoding.h"

namespace {

bool Unreserved(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '!':
    case '$':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '-':
    case '.':
    case '@':
    case '_': return true;
    default: return false;
  }
}

}  // namespace

const TNetEncoding* TNetEncoding::URL() {
  static const TURLEncoding e;
  return &e;
}

String TURLEncoding::Encode(const String& s) const {
  static const char16_t digits[] = u"0123456789ABCDEF";
  String out;
  // Example: "é" is the UTF-8 bytes C3 A9 and comes out as "%C3%A9".
  for (char ch : ToUtf8(s)) {
    auto c = static_cast<unsigned char>(ch);
    if (Unreserved(c)) {
      out.push_back(c);
    } else if (c == ' ') {
      out.push_back(u'+');
    } else {
      out.push_back(u'%');
      out.push_back(digits[c >> 4]);
      out.push_back(digits[c & 0xF]);
    }
  }
  return out;
}

String TURLEncoding::Decode(const String& s) const {
  std::string bytes;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'+') {
      bytes.push_back(' ');
    } else if (s[i] == u'%' && i + 2 < s.size() && HexDigitValue(s[i + 1]) >= 0 && HexDigitValue(s[i + 2]) >= 0) {
      bytes.push_back(static_cast<char>(HexDigitValue(s[i + 1]) * 16 + HexDigitValue(s[i + 2])));
      i += 2;
    } else {
      // Keep a surrogate pair together.
      size_t n = (s[i] >= 0xD800 && s[i] <= 0xDBFF && i + 1 < s.size()) ? 2 : 1;
      bytes += ToUtf8(StringView(s).substr(i, n));
      i += n - 1;
    }
  }
  // The bytes are decoded together, so "%C3%A9" gives "é".
  return FromUtf8(bytes);
}
