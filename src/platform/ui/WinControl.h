#pragma once
// A control that holds other controls, takes the focus and has a tab order.
#include <vector>

#include "ui/Control.h"

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;

  // Children in the order they were put on this control.
  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int index) const { return controls_.at(static_cast<size_t>(index)); }

  // Position among the focusable siblings; changing it shifts the others.
  int TabOrder() const;
  void SetTabOrder(int order);
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool v);

  bool CanFocus() const;
  void SetFocus() override;

  // Lays the aligned children out again: in creation order, top ones stacked
  // from the top, bottom ones from the bottom, left/right likewise, client
  // ones fill what is left.
  void Realign();
  // The area the aligned children share (a panel keeps its bevel out of it).
  virtual RECT AlignRect() const;

  // The next (or previous) control after `cur` in the tab order of this
  // control's descendants, wrapping around; null when none qualifies.
  TWinControl* FindNextControl(TWinControl* cur, bool goForward, bool checkTabStop, bool checkParent) const;
  // Moves the focus to FindNextControl(cur, ...) when there is one.
  void SelectNext(TWinControl* cur, bool goForward, bool checkTabStop);
  // The focusable descendants in tab order (depth first).
  std::vector<TWinControl*> TabOrderList() const;

 protected:
  // Where children's widgets live (a form: its client area under the menu bar).
  virtual QWidget* ClientWidget() const;
  void Resized() override;
  // A child was added or removed.
  virtual void ControlsChanged() {}
  // Re-chains Qt's tab order of the whole window.
  void UpdateTabChain();

 private:
  friend class TControl;
  void InsertControl(TControl* c);
  void RemoveControl(TControl* c);
  // A child's bounds, alignment or visibility changed.
  void ChildChanged(TControl* c);
  TWinControl* Root();
  void CollectTabOrder(std::vector<TWinControl*>& out) const;

  std::vector<TControl*> controls_;
  std::vector<TWinControl*> tabList_;
  bool tabStop_ = false;
  bool aligning_ = false;
};
