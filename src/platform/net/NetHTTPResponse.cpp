/*
 * Builds the response from raw header lines as libcurl reports them, and answers header and body
 * queries from that state. A status line resets headers, code and text, so only the last response
 * of a redirect chain remains; other lines become trimmed name/value pairs. Header lookups return
 * the first match, ignoring ASCII case, and Content-Type is split into media type and charset. The
 * body is read back from the caller's stream, from the start position over the counted length.
 */
#include "net/NetHTTPResponse.h"

#include <string>

#include "base/Streams.h"

namespace {

char16_t AsciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

bool SameAscii(StringView a, StringView b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

std::string_view TrimAscii(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

StringView TrimView(StringView s) {
  while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == u' ' || s.back() == u'\t')) s.remove_suffix(1);
  return s;
}

String Latin1ToString(const std::string& bytes) {
  String out;
  out.reserve(bytes.size());
  for (char c : bytes) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

TNetHTTPResponse::TNetHTTPResponse(TStream* content, int64_t contentStart)
    : content_(content), contentStart_(contentStart) {}

void TNetHTTPResponse::AddHeaderLine(std::string_view line) {
  line = TrimAscii(line);
  if (line.empty()) return;
  if (line.substr(0, 5) == "HTTP/") {
    headers_.clear();
    statusText_.clear();
    statusCode_ = 0;
    auto sp = line.find(' ');
    version_ = FromUtf8(line.substr(0, sp));
    // A status line with no space keeps only its version, and the code stays zero.
    if (sp == std::string_view::npos) return;
    auto rest = TrimAscii(line.substr(sp + 1));
    auto sp2 = rest.find(' ');
    auto code = rest.substr(0, sp2);
    // Only leading digits count: "200 OK" gives 200 and "2x0" gives 2, while no digits leaves
    // zero, which HasStatusLine reads as no status line.
    int32_t value = 0;
    for (char c : code) {
      if (c < '0' || c > '9') break;
      value = value * 10 + (c - '0');
    }
    statusCode_ = value;
    if (sp2 != std::string_view::npos) statusText_ = FromUtf8(TrimAscii(rest.substr(sp2 + 1)));
    return;
  }
  auto colon = line.find(':');
  if (colon == std::string_view::npos) return;
  headers_.push_back({FromUtf8(TrimAscii(line.substr(0, colon))), FromUtf8(TrimAscii(line.substr(colon + 1)))});
}

String TNetHTTPResponse::HeaderValue(StringView name) const {
  for (const auto& h : headers_)
    if (SameAscii(h.Name, name)) return h.Value;
  return String();
}

bool TNetHTTPResponse::ContainsHeader(StringView name) const {
  for (const auto& h : headers_)
    if (SameAscii(h.Name, name)) return true;
  return false;
}

String TNetHTTPResponse::MimeType() const {
  String type = HeaderValue(u"Content-Type");
  StringView v(type);
  v = TrimView(v.substr(0, v.find(u';')));
  return String(v);
}

String TNetHTTPResponse::ContentCharSet() const {
  String type = HeaderValue(u"Content-Type");
  StringView v(type);
  size_t pos = v.find(u';');
  while (pos != StringView::npos) {
    v.remove_prefix(pos + 1);
    size_t next = v.find(u';');
    StringView param = TrimView(v.substr(0, next));
    // At least one character must follow "charset=", so an empty value is passed over, and
    // surrounding double quotes are stripped.
    if (param.size() > 8 && SameAscii(param.substr(0, 8), u"charset=")) {
      StringView cs = param.substr(8);
      if (cs.size() >= 2 && cs.front() == u'"' && cs.back() == u'"') cs = cs.substr(1, cs.size() - 2);
      return String(cs);
    }
    pos = next;
  }
  return String();
}

String TNetHTTPResponse::ContentAsString() const {
  if (!content_ || contentLength_ <= 0) return String();
  std::string bytes(static_cast<size_t>(contentLength_), '\0');
  // The stream's position is restored afterwards, so reading the body leaves the caller where it
  // was.
  int64_t saved = content_->Position();
  content_->SetPosition(contentStart_);
  int64_t got = content_->Read(bytes.data(), contentLength_);
  content_->SetPosition(saved);
  bytes.resize(static_cast<size_t>(got < 0 ? 0 : got));
  String cs = ContentCharSet();
  // These charsets map byte for byte onto the first 256 code points; any other charset, or none,
  // is decoded as UTF-8.
  if (SameAscii(cs, u"iso-8859-1") || SameAscii(cs, u"latin1") || SameAscii(cs, u"us-ascii"))
    return Latin1ToString(bytes);
  return FromUtf8(bytes);
}
