/*
 * Owns a root item whose children become the actions of the attached QMenuBar. Rebuild refills the
 * bar, and FindItem searches the item tree depth-first for a shortcut.
 */
#include "ui/MainMenu.h"

#include <QAction>
#include <QMenuBar>

TMainMenu::TMainMenu(TComponent* AOwner) : TComponent(AOwner), root_(new TMenuItem(nullptr)) {
  root_->mainMenu_ = this;
}

TMainMenu::~TMainMenu() {
  root_->mainMenu_ = nullptr;
  if (bar_) bar_->clear();
  delete root_;
}

void TMainMenu::AttachTo(QMenuBar* bar) {
  if (bar_ && bar_ != bar) bar_->clear();
  bar_ = bar;
  // Clears bar_ if the bar is destroyed first. The connection is tied to the root item's action,
  // so it ends when that action goes.
  if (bar_) QObject::connect(bar_, &QObject::destroyed, root_->Action(), [this] { bar_ = nullptr; });
  Rebuild();
}

void TMainMenu::Rebuild() {
  if (!bar_) return;
  bar_->clear();
  for (int i = 0; i < root_->Count(); ++i) bar_->addAction(root_->Items(i)->Action());
}

static TMenuItem* FindIn(TMenuItem* item, TShortCut sc) {
  for (int i = 0; i < item->Count(); ++i) {
    TMenuItem* child = item->Items(i);
    if (child->ShortCut() == sc) return child;
    if (TMenuItem* found = FindIn(child, sc)) return found;
  }
  return nullptr;
}

TMenuItem* TMainMenu::FindItem(TShortCut sc) const { return sc ? FindIn(root_, sc) : nullptr; }
