#pragma once
// Keyboard shortcuts as the library codes them: a virtual-key code in the
// low byte, Shift 0x2000, Ctrl 0x4000, Alt 0x8000.
#include <cstdint>

#include "base/String.h"
#include "ui/UiTypes.h"

using TShortCut = uint16_t;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

// Virtual-key codes; letters and digits are their upper-case characters.
constexpr uint16_t vkBack = 0x08;
constexpr uint16_t vkTab = 0x09;
constexpr uint16_t vkReturn = 0x0D;
constexpr uint16_t vkEscape = 0x1B;
constexpr uint16_t vkSpace = 0x20;
constexpr uint16_t vkPrior = 0x21;
constexpr uint16_t vkNext = 0x22;
constexpr uint16_t vkEnd = 0x23;
constexpr uint16_t vkHome = 0x24;
constexpr uint16_t vkLeft = 0x25;
constexpr uint16_t vkUp = 0x26;
constexpr uint16_t vkRight = 0x27;
constexpr uint16_t vkDown = 0x28;
constexpr uint16_t vkInsert = 0x2D;
constexpr uint16_t vkDelete = 0x2E;
constexpr uint16_t vkF1 = 0x70;  // vkF1 + n - 1 is Fn, up to F12
constexpr uint16_t vkF12 = 0x7B;

TShortCut ShortCut(uint16_t Key, TShiftState Shift);
// "Ctrl+I", "Shift+Ctrl+F5", "Alt+X", "F12", "Del", ... (case-insensitive);
// 0 for a text it cannot read.
TShortCut TextToShortCut(const String& text);
// The library's text: modifiers "Shift+", "Ctrl+", "Alt+" then the key.
String ShortCutToText(TShortCut sc);
void ShortCutToKey(TShortCut sc, uint16_t& Key, TShiftState& Shift);
