#pragma once
// A menu item: a command, or a sub-menu holding further items.
#include <memory>
#include <vector>

#include "ui/Component.h"
#include "ui/ShortCut.h"

class QAction;
class QMenu;
class TMainMenu;

class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;

  // "&" marks the accelerator; "-" alone is a separator.
  const String& Caption() const { return caption_; }
  void SetCaption(const String& c);
  TShortCut ShortCut() const { return shortCut_; }
  void SetShortCut(TShortCut sc);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  bool Checked() const { return checked_; }
  void SetChecked(bool v);
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  const String& Hint() const { return hint_; }
  void SetHint(const String& h) { hint_ = h; }

  void Add(TMenuItem* item);
  void Insert(int index, TMenuItem* item);
  void Remove(TMenuItem* item);
  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int index) const { return items_.at(static_cast<size_t>(index)); }
  TMenuItem* Parent() const { return parent_; }
  int MenuIndex() const;

  // Runs OnClick when the item is enabled.
  virtual void Click();

  TNotifyEvent OnClick;

  // The Qt side: the item's action, and its menu once it has items.
  QAction* Action() const { return action_; }
  QMenu* SubMenu() const { return menu_; }
  // The shortcut of a Qt key and its modifiers; 0 for a key the library
  // has no code for.
  static TShortCut ShortCutOfKey(int qtKey, int qtModifiers);
  // Whether the item's shortcut runs it now (enabled and visible).
  bool TakesShortCut() const;

 private:
  friend class TMainMenu;
  void EnsureMenu();
  void ItemsChanged();
  void Triggered();

  String caption_;
  String hint_;
  TShortCut shortCut_ = 0;
  bool enabled_ = true;
  bool checked_ = false;
  bool visible_ = true;
  TMenuItem* parent_ = nullptr;
  std::vector<TMenuItem*> items_;
  QAction* action_ = nullptr;
  QMenu* menu_ = nullptr;
  TMainMenu* mainMenu_ = nullptr;  // set on a menu bar's root item
};
