#pragma once
// The screen: the primary monitor's size.
class TScreen {
 public:
  int Width() const;
  int Height() const;
};

TScreen* Screen();
