/*
 * Converts shortcuts between the packed 16-bit code, a key with a shift state, and text such as
 * "Shift+Ctrl+F5". Parsing strips modifier prefixes, then KeyFromName tries a single letter or
 * digit, then an F-number, then the name table. Writing tries the same three cases in that order.
 */
#include "ui/ShortCut.h"

#include <utility>

namespace {
struct KeyName {
  uint16_t key;
  const char16_t* name;
};
// The library's key names, first match wins when writing.
// clang-format off
const KeyName kNames[] = {
    {vkBack, u"BkSp"},  {vkTab, u"Tab"},    {vkReturn, u"Enter"}, {vkEscape, u"Esc"},   {vkSpace, u"Space"},
    {vkPrior, u"PgUp"}, {vkNext, u"PgDn"},  {vkEnd, u"End"},      {vkHome, u"Home"},    {vkLeft, u"Left"},
    {vkUp, u"Up"},      {vkRight, u"Right"}, {vkDown, u"Down"},   {vkInsert, u"Ins"},   {vkDelete, u"Del"},
    {0xBB, u"="},       {0xBD, u"-"},       {0xBC, u","},         {0xBE, u"."},         {0xBF, u"/"},
    {vkReturn, u"Return"}, {vkEscape, u"Escape"}, {vkDelete, u"Delete"}, {vkInsert, u"Insert"},
    {vkBack, u"Backspace"}, {vkPrior, u"PageUp"}, {vkNext, u"PageDown"},
};
// clang-format on

bool StartsWithNoCase(StringView s, StringView prefix) {
  return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

// A single letter is upper-cased and a digit kept, so "a" gives 0x41. "F1" to "F24" count up from
// vkF1, so "F5" gives 0x74. Anything else is looked up in the table without regard to case, and -1
// means no match.
int KeyFromName(StringView name) {
  if (name.size() == 1) {
    char16_t c = name[0];
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) return c;
  }
  if (name.size() >= 2 && (name[0] == u'F' || name[0] == u'f')) {
    int n = 0;
    bool digits = true;
    for (size_t i = 1; i < name.size(); ++i) {
      if (name[i] < u'0' || name[i] > u'9')
        digits = false;
      else
        n = n * 10 + (name[i] - u'0');
    }
    if (digits && n >= 1 && n <= 24) return vkF1 + n - 1;
  }
  for (const KeyName& k : kNames)
    if (SameText(name, k.name)) return k.key;
  return -1;
}
}  // namespace

TShortCut ShortCut(uint16_t Key, TShiftState Shift) {
  // A key code wider than the low byte has no place in the packing, so the result is 0.
  if (Key & 0xFF00) return 0;
  TShortCut sc = Key;
  if (Shift.Contains(ssShift)) sc |= scShift;
  if (Shift.Contains(ssCtrl)) sc |= scCtrl;
  if (Shift.Contains(ssAlt)) sc |= scAlt;
  return sc;
}

void ShortCutToKey(TShortCut sc, uint16_t& Key, TShiftState& Shift) {
  Key = sc & 0xFF;
  Shift = TShiftState();
  if (sc & scShift) Shift << ssShift;
  if (sc & scCtrl) Shift << ssCtrl;
  if (sc & scAlt) Shift << ssAlt;
}

TShortCut TextToShortCut(const String& text) {
  StringView s = text;
  TShortCut mods = 0;
  // Modifiers may come in any order; a lone "+" after them is the key itself.
  for (;;) {
    // A prefix is stripped only when more text follows it, so "Ctrl+" alone stays whole and then
    // reads as no key, giving 0.
    if (StartsWithNoCase(s, u"Shift+") && s.size() > 6) {
      mods |= scShift;
      s.remove_prefix(6);
    } else if (StartsWithNoCase(s, u"Ctrl+") && s.size() > 5) {
      mods |= scCtrl;
      s.remove_prefix(5);
    } else if (StartsWithNoCase(s, u"Alt+") && s.size() > 4) {
      mods |= scAlt;
      s.remove_prefix(4);
    } else {
      break;
    }
  }
  // For "Shift+Ctrl+F5", mods ends as 0x6000 and the key as 0x74, giving 0x6074.
  int key = KeyFromName(s);
  if (key < 0) return 0;
  return static_cast<TShortCut>(mods | key);
}

String ShortCutToText(TShortCut sc) {
  uint16_t key = sc & 0xFF;
  String name;
  // Letters and digits are their own character codes, so 0x41 prints as "A".
  if ((key >= u'A' && key <= u'Z') || (key >= u'0' && key <= u'9')) {
    name = String(1, static_cast<char16_t>(key));
  } else if (key >= vkF1 && key < vkF1 + 24) {
    name = u"F" + IntToStr(key - vkF1 + 1);
  } else {
    // The first table entry with this code wins, so vkReturn prints as "Enter", never "Return".
    for (const KeyName& k : kNames)
      if (k.key == key) {
        name = k.name;
        break;
      }
  }
  // A code with no key name gives empty text even when modifier bits are set.
  if (name.empty()) return String();
  String out;
  // Modifiers are always written in the order Shift, Ctrl, Alt, whatever order the text was read
  // in.
  if (sc & scShift) out += u"Shift+";
  if (sc & scCtrl) out += u"Ctrl+";
  if (sc & scAlt) out += u"Alt+";
  return out + name;
}
