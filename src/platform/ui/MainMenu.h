#pragma once
// A form's menu bar: its top-level items, shown once a form takes it.
#include "ui/MenuItem.h"

class QMenuBar;

class TMainMenu : public TComponent {
 public:
  explicit TMainMenu(TComponent* AOwner);
  ~TMainMenu() override;

  // The root item whose items are the menu bar's (the library's Items).
  TMenuItem* Items() const { return root_; }
  TMenuItem* Items(int index) const { return root_->Items(index); }
  void Add(TMenuItem* item) { root_->Add(item); }
  int Count() const { return root_->Count(); }

  // Fills a menu bar with the top-level items (the form calls it).
  void AttachTo(QMenuBar* bar);
  // Finds the item whose shortcut is sc, searching every level; null if none.
  TMenuItem* FindItem(TShortCut sc) const;

 private:
  friend class TMenuItem;
  void Rebuild();
  TMenuItem* root_;
  QMenuBar* bar_ = nullptr;
};
