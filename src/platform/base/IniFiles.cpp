#include "base/IniFiles.h"

#include <algorithm>

#include "base/Encoding.h"
#include "base/FileAccess.h"

namespace {

bool HasPrefix(const std::vector<uint8_t>& b, std::initializer_list<uint8_t> sig) {
  return b.size() >= sig.size() && std::equal(sig.begin(), sig.end(), b.begin());
}

const TEncoding* EncodingOf(TMemIniFile::TFileEncoding e) {
  switch (e) {
    case TMemIniFile::TFileEncoding::Utf8Bom: return TEncoding::UTF8();
    case TMemIniFile::TFileEncoding::Utf16LEBom: return TEncoding::Unicode();
    case TMemIniFile::TFileEncoding::Utf16BEBom: return TEncoding::BigEndianUnicode();
    case TMemIniFile::TFileEncoding::Ansi: break;
  }
  return TEncoding::ANSI();
}

}  // namespace

TMemIniFile::TMemIniFile(const String& fileName) : TCustomIniFile(fileName) {
  std::vector<uint8_t> bytes;
  if (!ReadFileIfExists(fileName, bytes)) return;
  size_t bom = 0;
  if (HasPrefix(bytes, {0xEF, 0xBB, 0xBF})) {
    encoding_ = TFileEncoding::Utf8Bom, bom = 3;
  } else if (HasPrefix(bytes, {0xFF, 0xFE})) {
    encoding_ = TFileEncoding::Utf16LEBom, bom = 2;
  } else if (HasPrefix(bytes, {0xFE, 0xFF})) {
    encoding_ = TFileEncoding::Utf16BEBom, bom = 2;
  }
  bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bom));
  Parse(EncodingOf(encoding_)->GetString(bytes));
}

void TMemIniFile::Parse(const String& text) {
  Section* current = nullptr;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of(u"\r\n", start);
    if (end == String::npos) end = text.size();
    String s = Trim(StringView(text).substr(start, end - start));
    start = end + (end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n' ? 2 : 1);

    if (s.empty() || s[0] == u';') continue;
    if (s[0] == u'[' && s.back() == u']') {
      String name = Trim(StringView(s).substr(1, s.size() - 2));
      current = FindSection(name);
      if (!current) current = &sections_.emplace_back(Section{name, {}});
      continue;
    }
    if (!current) continue;  // text before the first section
    size_t eq = s.find(u'=');
    if (eq == String::npos) {
      current->lines.push_back(Line{s, String(), false});
    } else {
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
  return const_cast<TMemIniFile*>(this)->FindSection(name);
}

const TMemIniFile::Line* TMemIniFile::FindKey(const Section& s, const String& key) {
  for (const auto& l : s.lines) {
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
  auto it = std::find_if(s->lines.begin(), s->lines.end(),
                         [&](const Line& l) { return l.isKey && SameText(l.key, key); });
  if (it != s->lines.end()) s->lines.erase(it);
}

void TMemIniFile::EraseSection(const String& section) {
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
    for (const auto& l : s.lines) text += (l.isKey ? l.key + u"=" + l.value : l.key) + u"\r\n";
    text += u"\r\n";
  }
  const TEncoding* enc = EncodingOf(encoding_);
  std::vector<uint8_t> bytes = enc->GetPreamble();
  std::vector<uint8_t> body = enc->GetBytes(text);
  bytes.insert(bytes.end(), body.begin(), body.end());
  WriteWholeFile(FileName(), bytes.data(), bytes.size());
}
