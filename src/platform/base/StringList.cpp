/*
 * Keeps an ordered vector of texts with range-checked access, and converts it to and from two text
 * forms: lines each ended by CR LF, and items joined by a delimiter with optional quoting. Quoted
 * and ExtractQuoted mirror each other: the quote is doubled inside an item when written and
 * undoubled when read back. The strict setting decides whether blanks also split and force
 * quoting.
 */
#include "base/StringList.h"

#include "base/Exception.h"
#include "base/Resources.h"

namespace {

// Units 1 to 32 are control characters and the space; NUL is tested separately where it matters.
bool IsBlank(char16_t c) { return c >= 1 && c <= u' '; }

// Reads a quoted text starting at the quote at i; i ends after the closing
// quote (or at the end when the quote is never closed).
String ExtractQuoted(const String& s, size_t& i, char16_t quote) {
  String out;
  // Skips the opening quote. Example: on "a""b",c the result is a"b and i stops on the comma.
  ++i;
  while (i < s.size()) {
    char16_t c = s[i++];
    if (c != quote) {
      out.push_back(c);
    } else if (i < s.size() && s[i] == quote) {
      out.push_back(quote);
      ++i;
    } else {
      break;
    }
  }
  return out;
}

String Quoted(const String& s, char16_t quote) {
  String out(1, quote);
  for (char16_t c : s) {
    out.push_back(c);
    if (c == quote) out.push_back(quote);
  }
  out.push_back(quote);
  return out;
}

}  // namespace

int TStringList::Add(const String& s) {
  items_.push_back(s);
  return Count() - 1;
}

void TStringList::Insert(int index, const String& s) {
  if (index < 0 || index > Count()) throw ERangeError(Format(SListIndexError, {IntToStr(index)}));
  items_.insert(items_.begin() + index, s);
}

void TStringList::Delete(int index) {
  // Called only for its range check, which throws before erase could reach an invalid position.
  Strings(index);
  items_.erase(items_.begin() + index);
}

void TStringList::Clear() { items_.clear(); }

int TStringList::IndexOf(const String& s) const {
  for (int i = 0; i < Count(); ++i) {
    // SameText lower-cases both texts on every comparison.
    if (SameText(items_[static_cast<size_t>(i)], s)) return i;
  }
  return -1;
}

const String& TStringList::Strings(int index) const {
  if (index < 0 || index >= Count()) throw ERangeError(Format(SListIndexError, {IntToStr(index)}));
  return items_[static_cast<size_t>(index)];
}

void TStringList::SetStrings(int index, const String& s) {
  Strings(index);
  items_[static_cast<size_t>(index)] = s;
}

String TStringList::Text() const {
  String out;
  // The last item also gets the line break, and an empty list gives an empty text.
  for (const auto& s : items_) out += s + lineBreak_;
  return out;
}

void TStringList::SetText(const String& text) {
  items_.clear();
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    items_.push_back(text.substr(start, i - start));
    // CR LF counts as one break, so "a\n\nb" gives a, an empty item and b; a final break adds no
    // empty item.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) items_.push_back(text.substr(start));
}

String TStringList::DelimitedText() const {
  String out;
  for (size_t k = 0; k < items_.size(); ++k) {
    const String& s = items_[k];
    bool quote = s.find(quote_) != String::npos || s.find(delimiter_) != String::npos;
    if (!strict_) {
      // NUL lies outside IsBlank's range, so it is tested separately.
      for (char16_t c : s) quote = quote || IsBlank(c) || c == 0;
    }
    if (k > 0) out.push_back(delimiter_);
    out += quote ? Quoted(s, quote_) : s;
  }
  return out;
}

void TStringList::SetDelimitedText(const String& text) {
  items_.clear();
  size_t i = 0;
  const size_t n = text.size();
  auto skipBlanks = [&] {
    if (!strict_)
      while (i < n && IsBlank(text[i])) ++i;
  };
  skipBlanks();
  while (i < n) {
    String item;
    if (text[i] == quote_) {
      // ExtractQuoted leaves i after the closing quote, and any text before the next delimiter
      // becomes its own item, so "ab"cd gives ab and cd.
      item = ExtractQuoted(text, i, quote_);
    } else {
      size_t start = i;
      while (i < n && text[i] != delimiter_ && (strict_ || !IsBlank(text[i]))) ++i;
      item = text.substr(start, i - start);
    }
    items_.push_back(item);
    skipBlanks();
    if (i < n && text[i] == delimiter_) {
      ++i;
      // The loop ends at n, so without this a trailing delimiter would be lost; "a," gives a and
      // an empty item.
      if (i == n) items_.push_back(String());
      skipBlanks();
    }
  }
}
