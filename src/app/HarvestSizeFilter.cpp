// The size filter of the displayed-images command: size words in the
// address, or the larger side of its first "digits x digits" token.
#include "app/MainFormU.h"

namespace {
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

// The leftmost greedy match of \d+x\d+, found in one pass: a regular
// expression engine retries every start inside a run of digits, which is
// quadratic in the run's length, and a page's addresses may hold long runs.
std::string FindSizeToken(const std::string& Text) {
  const size_t n = Text.size();
  size_t i = 0;
  while (i < n) {
    if (!IsAsciiDigit(Text[i])) {
      ++i;
      continue;
    }
    const size_t start = i;
    while (i < n && IsAsciiDigit(Text[i])) ++i;
    // Every start inside this run ends where the run ends, so only its first
    // digit can begin the leftmost match.
    if (i + 1 < n && Text[i] == 'x' && IsAsciiDigit(Text[i + 1])) {
      size_t end = i + 1;
      while (end < n && IsAsciiDigit(Text[end])) ++end;
      return Text.substr(start, end - start);
    }
  }
  return std::string();
}

int32_t TEdgeBrowserMainForm::LargerSide(const String& Token) {
  const size_t x = Token.find(u'x');
  if (x == String::npos) return 0;
  const int32_t left = StrToInt(Token.substr(0, x));
  const int32_t right = StrToInt(Token.substr(x + 1));
  return left > right ? left : right;
}

bool TEdgeBrowserMainForm::KeepImageUrl(const String& Url) {
  const String token = FromAnsi(FindSizeToken(ToAnsi(Url)));
  // Measured before any word test, so a failing measurement stops the rule.
  const int32_t side = token.empty() ? 0 : LargerSide(token);
  if (Url.find(u"large") != String::npos) return true;
  if (Url.find(u"4096x4096") != String::npos) return true;
  if (side >= FChkSize) return true;
  return Url.find(u"medium") != String::npos;
}
