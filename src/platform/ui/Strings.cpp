/*
 * Builds Add and the text conversions from the pure virtual Count, Strings, Insert and Clear.
 */
#include "ui/Strings.h"

int TStrings::Add(const String& s) {
  int index = Count();
  Insert(index, s);
  return index;
}

String TStrings::Text() const {
  String out;
  for (int i = 0, n = Count(); i < n; ++i) {
    out += Strings(i);
    out += u"\r\n";
  }
  return out;
}

void TStrings::SetText(const String& text) {
  Clear();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of(u"\r\n", start);
    if (end == String::npos) {
      Add(text.substr(start));
      break;
    }
    Add(text.substr(start, end - start));
    start = end + 1;
    // A CR directly followed by LF counts as one break, so "a\r\nb" gives two lines, and a
    // trailing break adds no empty line.
    if (text[end] == u'\r' && start < text.size() && text[start] == u'\n') ++start;
  }
}
