#pragma once
// UTF-16 text as the program uses it, and the few conversions it needs.
#include <cstdint>
#include <string>
#include <string_view>

using String = std::u16string;
using StringView = std::u16string_view;

// UTF-8 <-> UTF-16 (invalid input becomes U+FFFD).
std::string ToUtf8(StringView s);
String FromUtf8(std::string_view s);

// The system's narrow ("ANSI") code page. On Linux it is the locale's charset;
// tests may switch it to a single-byte page to show what is lost.
enum class TCodePage { Utf8, Latin1, Ascii };
TCodePage SystemCodePage();
void SetSystemCodePage(TCodePage cp);
// Characters the code page cannot hold become '?'.
std::string ToAnsi(StringView s);
String FromAnsi(std::string_view s);

// The value of a hexadecimal digit (either case), -1 for any other character.
int HexDigitValue(char16_t c);

String IntToStr(int64_t v);
String UIntToStr(uint64_t v);
// Decimal or hex ("0x"/"0X"/"$") whole number in the 32-bit signed range;
// anything else raises EConvertError.
int32_t StrToInt(StringView s);
bool TryStrToInt(StringView s, int32_t& out);
int32_t StrToIntDef(StringView s, int32_t def);

// Locale-aware (Unicode simple case mapping) case changes.
String LowerCase(StringView s);
String UpperCase(StringView s);
bool SameText(StringView a, StringView b);
String Trim(StringView s);

bool StartsStr(StringView prefix, StringView s);
bool EndsStr(StringView suffix, StringView s);

// "%s"/"%d"/"%u" replacement in order, as the class library's Format does for the
// program's few texts.
String Format(StringView fmt, std::initializer_list<String> args);
