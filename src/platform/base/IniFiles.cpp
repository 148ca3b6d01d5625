/*
 * Loads a settings file into an ordered list of sections, each an ordered list of lines, and
 * writes that list back whole. The constructor finds the encoding from a byte-order mark, decodes
 * the text and hands it to Parse. Reads and writes then work only on sections_, through the
 * case-insensitive FindSection and FindKey. UpdateFile rebuilds the text and encodes it the way it
 * was read. With the Ansi and UTF-8 encodings, bytes that do not decode travel through the text as
 * kept-byte characters and are written back as those bytes.
 */
#include "base/IniFiles.h"

#include <algorithm>

#include "base/Encoding.h"
#include "base/FileAccess.h"

namespace {

bool HasPrefix(const std::vector<uint8_t>& b, std::initializer_list<uint8_t> sig) {
  return b.size() >= sig.size() && std::equal(sig.begin(), sig.end(), b.begin());
}

// Ansi, and any value not listed, gives the system code page.
const TEncoding* EncodingOf(TMemIniFile::TFileEncoding e) {
  switch (e) {
    case TMemIniFile::TFileEncoding::Utf8Bom: return TEncoding::UTF8();
    case TMemIniFile::TFileEncoding::Utf16LEBom: return TEncoding::Unicode();
    case TMemIniFile::TFileEncoding::Utf16BEBom: return TEncoding::BigEndianUnicode();
    case TMemIniFile::TFileEncoding::Ansi: break;
  }
  return TEncoding::ANSI();
}

// A byte that the file's encoding cannot decode is held as a lone low
// surrogate, U+DC80 plus the byte, which no decoded text contains, and
// written back as that byte: other programs' sections must come back as
// they were, whatever their encoding.
constexpr char16_t kKeptByteBase = 0xDC00;
bool IsKeptByte(char16_t c) { return c >= 0xDC80 && c <= 0xDCFF; }

// Bytes of the character that starts at i: its UTF-8 length, or 1 in a
// single-byte code page.
size_t CharLength(std::string_view bytes, size_t i, bool utf8) {
  if (!utf8) return 1;
  const auto b = static_cast<uint8_t>(bytes[i]);
  // The lead byte decides the length: 0xE3 gives 3 and 0xF0 gives 4, while continuation bytes,
  // 0xC0, 0xC1 and 0xF5 and above give 1, so such a byte is tried on its own.
  const size_t n = b < 0xC2 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF5 ? 4 : 1;
  // Clamped at the end, so a character cut off by the end of the file does not read past the
  // buffer.
  return std::min(n, bytes.size() - i);
}

String DecodeKeepingBytes(const TEncoding* enc, const std::vector<uint8_t>& raw, bool utf8) {
  String whole = enc->GetString(raw);
  // Fast path: when the whole buffer decodes and re-encodes to the same bytes, nothing needs
  // keeping.
  if (enc->GetBytes(whole) == raw) return whole;
  const std::string_view bytes(reinterpret_cast<const char*>(raw.data()), raw.size());
  String out;
  // Example in UTF-8: the bytes 41 E9 42 do not round-trip. 41 passes. E9 is tried together with
  // 42 as a two-byte piece (clamped from three), fails, and is kept as U+DCE9. Then 42 passes on
  // its own.
  for (size_t i = 0; i < bytes.size();) {
    const size_t n = CharLength(bytes, i, utf8);
    const std::vector<uint8_t> piece(raw.begin() + static_cast<std::ptrdiff_t>(i),
                                     raw.begin() + static_cast<std::ptrdiff_t>(i + n));
    const String text = enc->GetString(piece);
    if (enc->GetBytes(text) == piece) {
      out += text;
      i += n;
    } else {
      out.push_back(static_cast<char16_t>(kKeptByteBase + raw[i]));
      ++i;
    }
  }
  return out;
}

std::vector<uint8_t> EncodeKeepingBytes(const TEncoding* enc, const String& text) {
  std::vector<uint8_t> out;
  size_t start = 0;
  // Encodes the ordinary text between the previous kept byte and end in one call.
  auto flush = [&](size_t end) {
    const std::vector<uint8_t> run = enc->GetBytes(StringView(text).substr(start, end - start));
    out.insert(out.end(), run.begin(), run.end());
  };
  // Example: "a", U+DCE9, "b" gives GetBytes("a"), then the byte E9, then GetBytes("b").
  for (size_t i = 0; i < text.size(); ++i) {
    if (!IsKeptByte(text[i])) continue;
    flush(i);
    out.push_back(static_cast<uint8_t>(text[i] - kKeptByteBase));
    start = i + 1;
  }
  // The tail after the last kept byte, or the whole text when there is none.
  flush(text.size());
  return out;
}

// Only byte encodings can meet bytes they cannot decode.
bool IsByteEncoding(TMemIniFile::TFileEncoding e) {
  return e == TMemIniFile::TFileEncoding::Ansi || e == TMemIniFile::TFileEncoding::Utf8Bom;
}

bool IsUtf8(TMemIniFile::TFileEncoding e) {
  // Without a BOM the file is read in the system code page, so it counts as UTF-8 when that code
  // page is UTF-8.
  return e == TMemIniFile::TFileEncoding::Utf8Bom || SystemCodePage() == TCodePage::Utf8;
}

}  // namespace

TMemIniFile::TMemIniFile(const String& fileName) : TCustomIniFile(fileName) {
  std::vector<uint8_t> bytes;
  // A missing file returns here with no sections and encoding_ still Ansi.
  if (!ReadFileIfExists(fileName, bytes)) return;
  size_t bom = 0;
  // The BOM is stripped before decoding; with no BOM the bytes are taken as the system code page.
  if (HasPrefix(bytes, {0xEF, 0xBB, 0xBF})) {
    encoding_ = TFileEncoding::Utf8Bom, bom = 3;
  } else if (HasPrefix(bytes, {0xFF, 0xFE})) {
    encoding_ = TFileEncoding::Utf16LEBom, bom = 2;
  } else if (HasPrefix(bytes, {0xFE, 0xFF})) {
    encoding_ = TFileEncoding::Utf16BEBom, bom = 2;
  }
  bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bom));
  const TEncoding* enc = EncodingOf(encoding_);
  // The UTF-16 forms decode directly, without kept bytes.
  Parse(IsByteEncoding(encoding_) ? DecodeKeepingBytes(enc, bytes, IsUtf8(encoding_)) : enc->GetString(bytes));
}

void TMemIniFile::Parse(const String& text) {
  Section* current = nullptr;
  size_t start = 0;
  // The "<=" gives a last pass for text after the final line break. A break at the very end adds
  // one empty pass, which is skipped.
  while (start <= text.size()) {
    size_t end = text.find_first_of(u"\r\n", start);
    if (end == String::npos) end = text.size();
    String s = Trim(StringView(text).substr(start, end - start));
    // CR LF counts as one line end, and so does a lone CR or LF. For "a\r\nb", end is 1 and start
    // becomes 3; then "b" is read, start becomes 5, and the loop stops.
    start = end + (end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n' ? 2 : 1);

    // Comment lines and blank lines are not stored, so UpdateFile writes the file without them.
    if (s.empty() || s[0] == u';') continue;
    if (s[0] == u'[' && s.back() == u']') {
      String name = Trim(StringView(s).substr(1, s.size() - 2));
      // A repeated section name adds its lines to the first section of that name.
      current = FindSection(name);
      if (!current) current = &sections_.emplace_back(Section{name, {}});
      continue;
    }
    // Such lines are not stored and do not come back on UpdateFile.
    if (!current) continue;  // text before the first section
    size_t eq = s.find(u'=');
    if (eq == String::npos) {
      // A line with no "=" is kept whole as a non-key line and written back as it stands.
      current->lines.push_back(Line{s, String(), false});
    } else {
      // Only the first "=" splits the line, and both sides are trimmed: " a = b=c " gives key "a"
      // and value "b=c".
      current->lines.push_back(Line{Trim(StringView(s).substr(0, eq)), Trim(StringView(s).substr(eq + 1)), true});
    }
  }
}

TMemIniFile::Section* TMemIniFile::FindSection(const String& name) {
  for (auto& s : sections_) {
    if (SameText(s.name, name)) return &s;
  }
  return nullptr;
}

const TMemIniFile::Section* TMemIniFile::FindSection(const String& name) const {
  // Reuses the non-const search, which changes nothing.
  return const_cast<TMemIniFile*>(this)->FindSection(name);
}

const TMemIniFile::Line* TMemIniFile::FindKey(const Section& s, const String& key) {
  for (const auto& l : s.lines) {
    // Non-key lines are not matched, even when their text equals the key.
    if (l.isKey && SameText(l.key, key)) return &l;
  }
  return nullptr;
}

String TMemIniFile::ReadString(const String& section, const String& key, const String& def) const {
  const Section* s = FindSection(section);
  const Line* l = s ? FindKey(*s, key) : nullptr;
  return l ? l->value : def;
}

void TMemIniFile::WriteString(const String& section, const String& key, const String& value) {
  Section* s = FindSection(section);
  if (!s) s = &sections_.emplace_back(Section{section, {}});
  // FindKey returns const only because it takes a const Section; the line itself lives in the
  // non-const s.
  if (auto* l = const_cast<Line*>(FindKey(*s, key))) {
    l->value = value;
    return;
  }
  s->lines.push_back(Line{key, value, true});
}

bool TMemIniFile::SectionExists(const String& section) const { return FindSection(section) != nullptr; }

bool TMemIniFile::ValueExists(const String& section, const String& key) const {
  const Section* s = FindSection(section);
  return s && FindKey(*s, key);
}

void TMemIniFile::DeleteKey(const String& section, const String& key) {
  Section* s = FindSection(section);
  if (!s) return;
  auto it =
      std::find_if(s->lines.begin(), s->lines.end(), [&](const Line& l) { return l.isKey && SameText(l.key, key); });
  // Only the first matching key line is removed. Parse keeps duplicates, so a later duplicate then
  // becomes the value that is read.
  if (it != s->lines.end()) s->lines.erase(it);
}

void TMemIniFile::EraseSection(const String& section) {
  // Every section of that name is removed, compared without regard to case.
  std::erase_if(sections_, [&](const Section& s) { return SameText(s.name, section); });
}

std::vector<String> TMemIniFile::Sections() const {
  std::vector<String> names;
  for (const auto& s : sections_) names.push_back(s.name);
  return names;
}

void TMemIniFile::UpdateFile() {
  String text;
  for (const auto& s : sections_) {
    text += u"[" + s.name + u"]\r\n";
    // A non-key line holds its whole text in key.
    for (const auto& l : s.lines) text += (l.isKey ? l.key + u"=" + l.value : l.key) + u"\r\n";
    text += u"\r\n";
  }
  const TEncoding* enc = EncodingOf(encoding_);
  // The BOM bytes come from the encoding's own preamble and go ahead of the body.
  std::vector<uint8_t> bytes = enc->GetPreamble();
  std::vector<uint8_t> body = IsByteEncoding(encoding_) ? EncodeKeepingBytes(enc, text) : enc->GetBytes(text);
  bytes.insert(bytes.end(), body.begin(), body.end());
  WriteWholeFile(FileName(), bytes.data(), bytes.size());
}
