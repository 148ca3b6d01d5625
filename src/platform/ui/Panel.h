#pragma once
// A panel: a container with a bevel and an optional centred caption.
#include "ui/WinControl.h"

class TPanel : public TWinControl {
 public:
  explicit TPanel(TComponent* AOwner);

  void SetBevelOuter(TBevelCut b);
  void SetBevelInner(TBevelCut b);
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
