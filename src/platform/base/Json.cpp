/*
 * Parses JSON text into an owned tree of TJSONValue nodes and prints such trees back.
 * ParseJSONValue first turns lone surrogate escapes into ones the parser accepts. It then drives
 * the nlohmann SAX parser with TreeBuilder, which hangs each value on the innermost open object or
 * array as it arrives. Any refusal ends the parse and yields nullptr. Numbers keep their text and
 * are converted only on request, by AsDouble and AsInt64.
 */
#include "base/Json.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace {

String Quote(const String& s) {
  String out = u"\"";
  for (char16_t c : s) {
    switch (c) {
      case u'"': out += u"\\\""; break;
      case u'\\': out += u"\\\\"; break;
      case u'\b': out += u"\\b"; break;
      case u'\f': out += u"\\f"; break;
      case u'\n': out += u"\\n"; break;
      case u'\r': out += u"\\r"; break;
      case u'\t': out += u"\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
          out += FromUtf8(buf);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back(u'"');
  return out;
}

// Builds our tree from the parser's events, so objects keep their pair order
// (and duplicates) and numbers keep their text.
class TreeBuilder : public nlohmann::json_sax<nlohmann::json> {
 public:
  // Freeing a tree recurses once per level; keep that well inside the stack.
  static constexpr size_t kMaxDepth = 1000;

  // Receives the first top-level value; all later values hang below it.
  std::unique_ptr<TJSONValue> root;

  bool null() override { return Put(new TJSONNull); }
  bool boolean(bool v) override { return Put(v ? static_cast<TJSONValue*>(new TJSONTrue) : new TJSONFalse); }
  bool number_integer(number_integer_t v) override { return Put(new TJSONNumber(static_cast<int64_t>(v))); }
  bool number_unsigned(number_unsigned_t v) override {
    // The value is printed back as decimal digits.
    return Put(new TJSONNumber(UIntToStr(static_cast<uint64_t>(v))));
  }
  // The text as written is kept, so "1.50" prints back as "1.50".
  bool number_float(number_float_t, const string_t& s) override { return Put(new TJSONNumber(FromUtf8(s))); }
  bool string(string_t& v) override { return Put(new TJSONString(FromUtf8(v))); }
  // JSON text carries no binary values; returning false ends the parse.
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override {
    // The check comes before the push, so at most 1000 containers are open at once: the 1001st
    // nested "[" or "{" stops the parse.
    if (stack_.size() >= kMaxDepth) return false;
    auto* o = new TJSONObject;
    // Put attaches the container before it is pushed, so the tree already owns it if the parse
    // stops inside it.
    if (!Put(o)) return false;
    stack_.push_back({o, nullptr});
    return true;
  }
  bool key(string_t& k) override {
    // Held until the next value arrives, and Put pairs it with that value.
    key_ = FromUtf8(k);
    return true;
  }
  bool end_object() override {
    stack_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override {
    if (stack_.size() >= kMaxDepth) return false;
    auto* a = new TJSONArray;
    if (!Put(a)) return false;
    stack_.push_back({nullptr, a});
    return true;
  }
  bool end_array() override {
    stack_.pop_back();
    return true;
  }
  // Returning false makes sax_parse report failure.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  struct Container {
    TJSONObject* object;
    TJSONArray* array;
  };

  // An object gets the pending key and an array appends the value; with nothing open, the value
  // becomes root.
  bool Put(TJSONValue* v) {
    if (stack_.empty()) {
      root.reset(v);
    } else if (stack_.back().object) {
      stack_.back().object->AddPair(key_, v);
    } else {
      stack_.back().array->Add(v);
    }
    return true;
  }

  std::vector<Container> stack_;
  String key_;
};

bool IsHexEscape(const std::string& s, size_t i) {
  // s[i] is the backslash of "\uXXXX".
  if (i + 6 > s.size() || s[i + 1] != 'u') return false;
  for (size_t k = i + 2; k < i + 6; ++k) {
    if (!std::isxdigit(static_cast<unsigned char>(s[k]))) return false;
  }
  return true;
}

unsigned HexValue(const std::string& s, size_t i) {
  // Used only after IsHexEscape has checked the four digits.
  return static_cast<unsigned>(std::stoul(s.substr(i + 2, 4), nullptr, 16));
}

// Pages may hand over strings with lone surrogates ("\ud800"), which the
// parser refuses; they become U+FFFD instead of failing the whole value.
void ReplaceLoneSurrogates(std::string& s) {
  // Toggled only by unescaped quotes, since escapes, "\"" included, are stepped over below.
  bool inString = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') {
      inString = !inString;
    } else if (inString && c == '\\') {
      if (!IsHexEscape(s, i)) {
        ++i;  // a one-character escape
        continue;
      }
      unsigned v = HexValue(s, i);
      bool high = v >= 0xD800 && v <= 0xDBFF;
      bool low = v >= 0xDC00 && v <= 0xDFFF;
      // A high surrogate followed by a low one is a valid pair and is left alone.
      if (high && IsHexEscape(s, i + 6)) {
        unsigned w = HexValue(s, i + 6);
        if (w >= 0xDC00 && w <= 0xDFFF) {
          // Together with the loop's ++i, this skips all twelve characters of the pair.
          i += 11;
          continue;
        }
      }
      if (high || low) s.replace(i + 2, 4, "fffd");
      // Together with ++i, this steps past the six characters of the escape.
      i += 5;
    }
  }
}

}  // namespace

TJSONValue* TJSONValue::ParseJSONValue(const String& text) {
  std::string utf8 = ToUtf8(text);
  // Blank text is refused before the parser sees it.
  if (utf8.find_first_not_of(" \t\r\n") == std::string::npos) return nullptr;
  ReplaceLoneSurrogates(utf8);
  TreeBuilder builder;
  bool ok = false;
  try {
    // Strict mode refuses any text after the value, so "1 2" gives nullptr.
    ok = nlohmann::json::sax_parse(utf8, &builder, nlohmann::json::input_format_t::json, true);
  } catch (const nlohmann::json::exception&) {
    ok = false;
  }
  // On failure, the builder's root frees whatever was built.
  return ok ? builder.root.release() : nullptr;
}

String TJSONString::ToJSON() const { return Quote(value_); }

TJSONNumber::TJSONNumber(int64_t v) : text_(IntToStr(v)) {}

// Text that strtod cannot read gives 0.
double TJSONNumber::AsDouble() const { return std::strtod(ToUtf8(text_).c_str(), nullptr); }

int64_t TJSONNumber::AsInt64() const {
  std::string s = ToUtf8(text_);
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 10);
  // Whole-number text comes back exactly, even beyond the precision of a double.
  if (errno == 0 && end && *end == '\0') return v;
  // Other text, such as "-2.7" or "1.9e2", goes through a double and is cut towards zero, giving
  // -2 and 190.
  double d = std::trunc(AsDouble());
  // The bounds are -2^63 and 2^63. NaN fails both tests and also gives 0.
  if (!(d >= -9.2233720368547758e18 && d < 9.2233720368547758e18)) return 0;
  return static_cast<int64_t>(d);
}

TJSONValue* TJSONArray::Items(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return items_[static_cast<size_t>(index)].get();
}

TJSONArray* TJSONArray::Add(TJSONValue* v) {
  items_.emplace_back(v);
  return this;
}

String TJSONArray::ToJSON() const {
  String out = u"[";
  for (size_t i = 0; i < items_.size(); ++i) {
    if (i) out += u",";
    out += items_[i]->ToJSON();
  }
  return out + u"]";
}

TJSONPair* TJSONObject::Pairs(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return pairs_[static_cast<size_t>(index)].get();
}

TJSONValue* TJSONObject::GetValue(const String& name) const {
  for (const auto& p : pairs_) {
    // Names are compared exactly, case included; a later duplicate is not reached.
    if (p->Name() == name) return p->JsonValue();
  }
  return nullptr;
}

TJSONObject* TJSONObject::AddPair(const String& name, TJSONValue* value) {
  pairs_.push_back(std::make_unique<TJSONPair>(name, value));
  return this;
}

String TJSONObject::ToJSON() const {
  String out = u"{";
  for (size_t i = 0; i < pairs_.size(); ++i) {
    if (i) out += u",";
    // No spaces are written between items.
    out += Quote(pairs_[i]->Name()) + u":" + pairs_[i]->JsonValue()->ToJSON();
  }
  return out + u"}";
}
