/*
 * Implements the four encodings and hands out one shared instance of each. UTF-8 and ANSI convert
 * through the narrow-string helpers and copy the chars into a byte vector. UTF-16 splits each code
 * unit into two bytes in the chosen order and copies surrogates as they stand.
 */
#include "base/Encoding.h"

namespace {

std::vector<uint8_t> ToBytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
std::string_view AsChars(const std::vector<uint8_t>& b) {
  return std::string_view(reinterpret_cast<const char*>(b.data()), b.size());
}

}  // namespace

const TEncoding* TEncoding::UTF8() {
  // A function-local static is built once, on the first call, and lives until the program ends.
  // Since C++11 its initialisation is thread-safe.
  static const TUTF8Encoding e;
  return &e;
}

const TEncoding* TEncoding::Unicode() {
  static const TUnicodeEncoding e(false);
  return &e;
}

const TEncoding* TEncoding::BigEndianUnicode() {
  static const TUnicodeEncoding e(true);
  return &e;
}

const TEncoding* TEncoding::ANSI() {
  static const TANSIEncoding e;
  return &e;
}

std::vector<uint8_t> TUTF8Encoding::GetBytes(StringView s) const { return ToBytes(ToUtf8(s)); }
String TUTF8Encoding::GetString(const std::vector<uint8_t>& bytes) const { return FromUtf8(AsChars(bytes)); }

std::vector<uint8_t> TUnicodeEncoding::GetBytes(StringView s) const {
  std::vector<uint8_t> out;
  out.reserve(s.size() * 2);
  for (char16_t c : s) {
    // For U+00E9, hi is 0x00 and lo is 0xE9. Little-endian writes E9 00; big-endian writes 00 E9.
    auto hi = static_cast<uint8_t>(c >> 8), lo = static_cast<uint8_t>(c & 0xFF);
    out.push_back(bigEndian_ ? hi : lo);
    out.push_back(bigEndian_ ? lo : hi);
  }
  return out;
}

String TUnicodeEncoding::GetString(const std::vector<uint8_t>& bytes) const {
  String out;
  out.reserve(bytes.size() / 2);
  // The i + 1 bound stops before a lone last byte. Three bytes give one character, then the
  // replacement character below.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    uint8_t a = bytes[i], b = bytes[i + 1];
    out.push_back(static_cast<char16_t>(bigEndian_ ? (a << 8) | b : (b << 8) | a));
  }
  // An odd last byte cannot be a character.
  if (bytes.size() % 2) out.push_back(u'\uFFFD');
  return out;
}

std::vector<uint8_t> TUnicodeEncoding::GetPreamble() const {
  return bigEndian_ ? std::vector<uint8_t>{0xFE, 0xFF} : std::vector<uint8_t>{0xFF, 0xFE};
}

std::vector<uint8_t> TANSIEncoding::GetBytes(StringView s) const { return ToBytes(ToAnsi(s)); }
String TANSIEncoding::GetString(const std::vector<uint8_t>& bytes) const { return FromAnsi(AsChars(bytes)); }
