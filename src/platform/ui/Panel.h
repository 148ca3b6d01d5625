#pragma once
// A panel: a container with a bevel and an optional centred caption.
#include "ui/WinControl.h"

class TPanel : public TWinControl {
 public:
  explicit TPanel(TComponent* AOwner);

  TBevelCut BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TBevelCut b);
  TBevelCut BevelInner() const { return bevelInner_; }
  void SetBevelInner(TBevelCut b);
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int w);
  const String& Caption() const { return caption_; }
  void SetCaption(const String& c);

  // Inside the bevels.
  RECT AlignRect() const override;

 private:
  void ApplyBevel();
  TBevelCut bevelOuter_ = bvRaised;
  TBevelCut bevelInner_ = bvNone;
  int bevelWidth_ = 1;
  String caption_;
};
