#pragma once
// A splitter bar: dragging it resizes the control aligned next to it on the
// same side (for a bottom splitter, the bottom control just below it).
#include "ui/Control.h"

class TSplitter : public TControl {
 public:
  explicit TSplitter(TComponent* AOwner);

  int MinSize() const { return minSize_; }

  // The control the splitter resizes, or null.
  TControl* FindControl() const;
  // Moves the splitter by delta pixels (positive: right/down), as a drag does.
  void MoveBy(int delta);

 private:
  int minSize_ = 30;
};
