/*
 * Declares the small value types the controls share: a bit set over an enumeration, alignment and
 * window enumerations, packed colours and modal results. TSet keeps one bit per enumerator in a
 * 64-bit word, so union, difference and intersection are single bitwise operations.
 */
#pragma once
// Small value types of the class library: sets, alignments, colours, states.
#include <cstdint>
#include <initializer_list>

// A set over an enumeration with fewer than 64 items (the library's "set of").
template <class E>
class TSet {
 public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> items) {
    for (E e : items) bits_ |= Bit(e);
  }
  // << adds an item and >> removes one, both in place, returning the set so that calls can be
  // chained.
  TSet& operator<<(E e) {
    bits_ |= Bit(e);
    return *this;
  }
  TSet& operator>>(E e) {
    bits_ &= ~Bit(e);
    return *this;
  }
  constexpr bool Contains(E e) const { return (bits_ & Bit(e)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  // + is union, - is difference and * is intersection, and each returns a new set.
  friend constexpr TSet operator+(TSet a, TSet b) { return FromBits(a.bits_ | b.bits_); }
  friend constexpr TSet operator-(TSet a, TSet b) { return FromBits(a.bits_ & ~b.bits_); }
  friend constexpr TSet operator*(TSet a, TSet b) { return FromBits(a.bits_ & b.bits_); }
  friend constexpr bool operator==(TSet a, TSet b) { return a.bits_ == b.bits_; }

 private:
  // Enumerator e becomes bit e, so a set holding ssShift and ssCtrl has the value 0b101.
  static constexpr uint64_t Bit(E e) { return uint64_t(1) << static_cast<unsigned>(e); }
  static constexpr TSet FromBits(uint64_t b) {
    TSet s;
    s.bits_ = b;
    return s;
  }
  uint64_t bits_ = 0;
};

// Realign places aligned controls in the order top, bottom, left, right, client, not in this
// declaration order.
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// 0x00BBGGRR, or a system colour (high byte 0xFF, low byte the system index).
using TColor = int32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
// These four use the system-colour form, so as signed TColor values they are negative.
constexpr TColor clInfoBk = static_cast<TColor>(0xFF000018u);
constexpr TColor clWindow = static_cast<TColor>(0xFF000005u);
constexpr TColor clWindowText = static_cast<TColor>(0xFF000008u);
constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000Fu);
constexpr TColor clDefault = 0x20000000;

// Positions here are bit numbers in a TShiftState and unrelated to the shortcut packing, which
// ShortCut translates item by item.
enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateItem>;

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TPosition {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter
};
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrClose = 8;
