/*
 * Converts between the program's UTF-16 strings and UTF-8 or a narrow code page, parses 32-bit
 * integers, changes case through a UTF-8 C locale and fills simple % placeholders. NextCodePoint
 * walks UTF-16 one code point at a time, turning lone surrogates into U+FFFD, and AppendUtf16
 * writes one code point back, so ToUtf8, ToAnsi and MapCase all work on whole code points. The
 * narrow code page is read from the environment's locale on first use and cached in an atomic,
 * which SetSystemCodePage can overwrite at any time.
 */
#include "base/String.h"

#include <langinfo.h>
#include <locale.h>
#include <wctype.h>

#include <atomic>

#include "base/Exception.h"
#include "base/Resources.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Reads one code point at i (advancing i); a lone surrogate gives U+FFFD.
char32_t NextCodePoint(StringView s, size_t& i) {
  char16_t c = s[i++];
  if (IsHighSurrogate(c)) {
    if (i < s.size() && IsLowSurrogate(s[i])) {
      char16_t lo = s[i++];
      // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (lo - 0xDC00);
    }
    // A high surrogate at the end, or one followed by anything but a low surrogate, is replaced on
    // its own; i stays on the following unit, so the next call reads that unit.
    return kReplacement;
  }
  if (IsLowSurrogate(c)) return kReplacement;
  return c;
}

void AppendUtf16(String& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    // Example: 0x1F600 less 0x10000 is 0xF600, whose top ten bits 0x3D give D83D and whose low ten
    // bits 0x200 give DE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

// -1 means the code page has not been determined yet; otherwise it holds a TCodePage value.
std::atomic<int> g_codePage{-1};

TCodePage CodePageOfLocale() {
  // The process locale may still be "C" (nobody called setlocale), so ask for
  // the environment's locale without installing it.
  locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return TCodePage::Utf8;
  // The codeset is copied into a std::string before freelocale, because the returned text belongs
  // to the locale being freed.
  std::string cs = nl_langinfo_l(CODESET, loc);
  freelocale(loc);
  if (cs == "ISO-8859-1") return TCodePage::Latin1;
  // Plain ASCII ("C"/"POSIX") and every other set: file contents and names on
  // this system are UTF-8 in practice.
  return TCodePage::Utf8;
}

locale_t Utf8Locale() {
  // Built once, on first call; falls back to the environment's locale when C.UTF-8 cannot be
  // created, and if both fail MapCase leaves every code point unchanged.
  static locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (l == static_cast<locale_t>(0)) l = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    return l;
  }();
  return loc;
}

template <class Map>
String MapCase(StringView s, Map map) {
  String out;
  out.reserve(s.size());
  locale_t loc = Utf8Locale();
  for (size_t i = 0; i < s.size();) {
    size_t start = i;
    char32_t cp = NextCodePoint(s, i);
    // NextCodePoint returns U+FFFD both for a real U+FFFD and for a lone surrogate; checking the
    // source unit tells the two apart, so only lone surrogates are copied through as they were.
    if (cp == kReplacement && s[start] != 0xFFFD) {
      // Keep lone surrogates as they are.
      out.append(s.substr(start, i - start));
      continue;
    }
    // towlower_l and towupper_l map one code point to one, so a letter above U+FFFF is mapped as a
    // whole and written back as a pair.
    if (loc != static_cast<locale_t>(0)) cp = static_cast<char32_t>(map(static_cast<wint_t>(cp), loc));
    AppendUtf16(out, cp);
  }
  return out;
}

// Copies each char into a char16_t; it is used only on std::to_string output, which is ASCII.
String Widen(const std::string& ascii) { return String(ascii.begin(), ascii.end()); }

}  // namespace

int HexDigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

std::string ToUtf8(StringView s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    char32_t cp = NextCodePoint(s, i);
    // One byte below 0x80, two below 0x800, three below 0x10000, otherwise four; e.g. U+00E9 gives
    // C3 A9. Lone surrogates arrive as U+FFFD and are written as EF BF BD.
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

String FromUtf8(std::string_view s) {
  String out;
  out.reserve(s.size());
  size_t i = 0;
  const size_t n = s.size();
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  while (i < n) {
    unsigned char b = byte(i);
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    size_t len = 0;
    char32_t cp = 0;
    char32_t min = 0;
    // Lead bytes C0 and C1 could only start overlong forms, and F5 and above would exceed
    // U+10FFFF. Those bytes, and stray continuation bytes 80 to BF, keep len at 0 and each become
    // one U+FFFD.
    if (b >= 0xC2 && b <= 0xDF) {
      len = 2, cp = b & 0x1F, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3, cp = b & 0x0F, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4, cp = b & 0x07, min = 0x10000;
    }
    if (len == 0) {
      out.push_back(static_cast<char16_t>(kReplacement));
      ++i;
      continue;
    }
    // Consume the valid continuation bytes; a broken sequence becomes one
    // replacement character and decoding resumes at the offending byte.
    size_t k = 1;
    for (; k < len && i + k < n && (byte(i + k) & 0xC0) == 0x80; ++k) cp = (cp << 6) | (byte(i + k) & 0x3F);
    // Rejects a short sequence, an overlong form (E0 80 80 decodes to 0, below 0x800), values past
    // U+10FFFF and encoded surrogates (ED A0 80 is 0xD800). Only the bytes read are skipped, so in
    // C3 41 the 41 is decoded again as 'A'.
    if (k < len || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(static_cast<char16_t>(kReplacement));
      i += k;
      continue;
    }
    // Example: C3 A9 starts cp at 0x03, then (0x03 << 6) | 0x29 gives 0xE9.
    AppendUtf16(out, cp);
    i += len;
  }
  return out;
}

TCodePage SystemCodePage() {
  int cp = g_codePage.load();
  // The code page is determined only once and then kept, unless SetSystemCodePage replaces it.
  if (cp < 0) {
    cp = static_cast<int>(CodePageOfLocale());
    g_codePage.store(cp);
  }
  return static_cast<TCodePage>(cp);
}

void SetSystemCodePage(TCodePage cp) { g_codePage.store(static_cast<int>(cp)); }

std::string ToAnsi(StringView s) {
  TCodePage cp = SystemCodePage();
  if (cp == TCodePage::Utf8) return ToUtf8(s);
  // Latin1 keeps code points below 0x100 and Ascii below 0x80. Anything else, a surrogate pair
  // included, becomes a single '?'; e.g. U+00E9 is byte E9 in Latin1 but '?' in Ascii.
  const char32_t limit = cp == TCodePage::Latin1 ? 0x100 : 0x80;
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    char32_t c = NextCodePoint(s, i);
    out.push_back(c < limit ? static_cast<char>(c) : '?');
  }
  return out;
}

String FromAnsi(std::string_view s) {
  TCodePage cp = SystemCodePage();
  if (cp == TCodePage::Utf8) return FromUtf8(s);
  String out;
  out.reserve(s.size());
  for (char ch : s) {
    auto b = static_cast<unsigned char>(ch);
    // In Latin1 each byte is the code point of the same value; in Ascii, bytes from 0x80 up become
    // '?'.
    out.push_back(cp == TCodePage::Latin1 || b < 0x80 ? static_cast<char16_t>(b) : u'?');
  }
  return out;
}

String IntToStr(int64_t v) { return Widen(std::to_string(v)); }
String UIntToStr(uint64_t v) { return Widen(std::to_string(v)); }

bool TryStrToInt(StringView s, int32_t& out) {
  size_t i = 0;
  bool negative = false;
  // The sign may come before a hex prefix, so -$10 gives -16.
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
  int base = 10;
  if (i < s.size() && s[i] == u'$') {
    base = 16, ++i;
  } else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
    base = 16, i += 2;
  }
  // Rejects an empty text, a lone sign and a bare prefix such as 0x.
  if (i >= s.size()) return false;
  // The negative limit is one larger so that -2147483648 (or -$80000000) fits. Checking after each
  // digit keeps value far inside int64_t.
  const int64_t limit = negative ? 2147483648LL : 2147483647LL;
  int64_t value = 0;
  for (; i < s.size(); ++i) {
    int d = HexDigitValue(s[i]);
    // HexDigitValue also accepts a to f in a decimal number, so the base check rejects them there;
    // blanks and any other character fail too.
    if (d < 0 || d >= base) return false;
    value = value * base + d;
    if (value > limit) return false;
  }
  out = static_cast<int32_t>(negative ? -value : value);
  return true;
}

int32_t StrToInt(StringView s) {
  int32_t v = 0;
  if (!TryStrToInt(s, v)) throw EConvertError(Format(SInvalidInteger, {String(s)}));
  return v;
}

int32_t StrToIntDef(StringView s, int32_t def) {
  int32_t v = 0;
  return TryStrToInt(s, v) ? v : def;
}

String LowerCase(StringView s) {
  return MapCase(s, [](wint_t c, locale_t l) { return towlower_l(c, l); });
}

String UpperCase(StringView s) {
  return MapCase(s, [](wint_t c, locale_t l) { return towupper_l(c, l); });
}

// Both texts go through LowerCase, so lone surrogates must match exactly.
bool SameText(StringView a, StringView b) { return LowerCase(a) == LowerCase(b); }

String Trim(StringView s) {
  // Trims every unit up to U+0020 at both ends, which covers NUL and control characters as well as
  // spaces.
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  return String(s.substr(b, e - b));
}

// substr clamps to the text's length, so a prefix longer than s compares unequal instead of
// throwing.
bool StartsStr(StringView prefix, StringView s) { return s.substr(0, prefix.size()) == prefix; }

bool EndsStr(StringView suffix, StringView s) {
  // The length check comes first because substr with a start past the size throws
  // std::out_of_range.
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

String Format(StringView fmt, std::initializer_list<String> args) {
  String out;
  auto next = args.begin();
  // Each %s, %d or %u takes the next argument as it stands, since the arguments are already text;
  // %% gives one %, and surplus arguments are ignored. Example: Format(u"%s of %d", {u"3", u"7"})
  // gives "3 of 7".
  for (size_t i = 0; i < fmt.size(); ++i) {
    char16_t c = fmt[i];
    if (c != u'%') {
      out.push_back(c);
      continue;
    }
    // A trailing lone %, an unknown letter or a placeholder with no argument left all throw
    // EConvertError naming the format.
    if (i + 1 >= fmt.size()) throw EConvertError(Format(SFormatError, {String(fmt)}));
    char16_t kind = fmt[++i];
    if (kind == u'%') {
      out.push_back(u'%');
    } else if (kind == u's' || kind == u'd' || kind == u'u') {
      if (next == args.end()) throw EConvertError(Format(SFormatError, {String(fmt)}));
      out += *next++;
    } else {
      throw EConvertError(Format(SFormatError, {String(fmt)}));
    }
  }
  return out;
}
