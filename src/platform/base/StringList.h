#pragma once
// An ordered list of texts with the class library's text and delimited-text
// forms.
#include <vector>

#include "String.h"

class TStringList {
 public:
  TStringList() = default;
  virtual ~TStringList() = default;

  int Add(const String& s);
  void Insert(int index, const String& s);
  void Delete(int index);
  void Clear();
  int Count() const { return static_cast<int>(items_.size()); }
  int IndexOf(const String& s) const;  // case-insensitive, like the library's default
  // Raises ERangeError for an index out of bounds.
  const String& Strings(int index) const;
  void SetStrings(int index, const String& s);
  const String& operator[](int index) const { return Strings(index); }

  // Every line followed by CR LF; SetText splits at CR LF, LF or CR.
  String Text() const;
  void SetText(const String& text);

  char16_t Delimiter() const { return delimiter_; }
  void SetDelimiter(char16_t d) { delimiter_ = d; }
  bool StrictDelimiter() const { return strict_; }
  void SetStrictDelimiter(bool strict) { strict_ = strict; }
  char16_t QuoteChar() const { return quote_; }

  // The items joined by the delimiter; items holding the delimiter or the
  // quote (or, without StrictDelimiter, a blank or control character) quoted.
  String DelimitedText() const;
  // Replaces the items. Splits at the delimiter (and, without StrictDelimiter,
  // also at blanks and control characters, which are skipped). An item that
  // begins with the quote runs to the next undoubled quote; the quotes are
  // dropped and a doubled quote gives one; what follows the closing quote up
  // to the next delimiter is an item of its own. A final delimiter gives an
  // empty last item.
  void SetDelimitedText(const String& text);

  const std::vector<String>& Items() const { return items_; }

 private:
  std::vector<String> items_;
  String lineBreak_ = u"\r\n";
  char16_t delimiter_ = u',';
  char16_t quote_ = u'"';
  bool strict_ = false;
};
