// The size filter of the displayed-images command: size words in the
// address, or the larger side of its first "digits x digits" token.
#include <locale>
#include <regex>

#include "MainFormU.h"

namespace {
// std::regex backtracks recursively, once per digit of a run, and retries
// every start: a long enough run of digits in a page's address would take
// seconds or overflow the stack. Past this length the same leftmost,
// greedy match is found by a plain scan.
constexpr size_t kRegexSearchLimit = 2048;

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

std::string ScanSizeToken(const std::string& Text) {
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
}  // namespace

std::string FindSizeToken(const std::string& Text) {
  if (Text.size() > kRegexSearchLimit) return ScanSizeToken(Text);
  std::regex expression;
  // \d must stay the ASCII digits whatever the program's locale is.
  expression.imbue(std::locale::classic());
  expression.assign("\\d+x\\d+", std::regex::ECMAScript);
  std::smatch match;
  if (!std::regex_search(Text, match, expression)) return std::string();
  return match.str(0);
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
