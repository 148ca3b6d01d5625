#include "ui/MenuItem.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <algorithm>

#include "ui/MainMenu.h"
#include "ui/QtBridge_p.h"

namespace {
int QtKeyOf(uint16_t vk) {
  if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
  if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
  if (vk >= vkF1 && vk < vkF1 + 24) return Qt::Key_F1 + (vk - vkF1);
  switch (vk) {
    case vkBack: return Qt::Key_Backspace;
    case vkTab: return Qt::Key_Tab;
    case vkReturn: return Qt::Key_Return;
    case vkEscape: return Qt::Key_Escape;
    case vkSpace: return Qt::Key_Space;
    case vkPrior: return Qt::Key_PageUp;
    case vkNext: return Qt::Key_PageDown;
    case vkEnd: return Qt::Key_End;
    case vkHome: return Qt::Key_Home;
    case vkLeft: return Qt::Key_Left;
    case vkUp: return Qt::Key_Up;
    case vkRight: return Qt::Key_Right;
    case vkDown: return Qt::Key_Down;
    case vkInsert: return Qt::Key_Insert;
    case vkDelete: return Qt::Key_Delete;
    case 0xBB: return Qt::Key_Equal;
    case 0xBD: return Qt::Key_Minus;
    case 0xBC: return Qt::Key_Comma;
    case 0xBE: return Qt::Key_Period;
    case 0xBF: return Qt::Key_Slash;
    default: return 0;
  }
}

QKeySequence ToKeySequence(TShortCut sc) {
  int key = QtKeyOf(sc & 0xFF);
  if (key == 0) return QKeySequence();
  Qt::KeyboardModifiers mods;
  if (sc & scShift) mods |= Qt::ShiftModifier;
  if (sc & scCtrl) mods |= Qt::ControlModifier;
  if (sc & scAlt) mods |= Qt::AltModifier;
  return QKeySequence(QKeyCombination(mods, static_cast<Qt::Key>(key)));
}
}  // namespace

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), action_(new QAction) {
  QObject::connect(action_, &QAction::triggered, action_, [this] { Triggered(); });
}

TMenuItem::~TMenuItem() {
  SetDestroying();
  if (parent_) parent_->Remove(this);
  for (TMenuItem* child : items_) child->parent_ = nullptr;
  items_.clear();
  delete menu_;
  delete action_;
}

void TMenuItem::SetCaption(const String& c) {
  caption_ = c;
  action_->setSeparator(c == u"-");
  action_->setText(ToQString(c));
}

void TMenuItem::SetShortCut(TShortCut sc) {
  shortCut_ = sc;
  action_->setShortcut(ToKeySequence(sc));
}

void TMenuItem::SetEnabled(bool v) {
  enabled_ = v;
  action_->setEnabled(v);
}

void TMenuItem::SetChecked(bool v) {
  checked_ = v;
  if (v) action_->setCheckable(true);
  action_->setChecked(v);
}

void TMenuItem::SetVisible(bool v) {
  visible_ = v;
  action_->setVisible(v);
}

void TMenuItem::EnsureMenu() {
  if (menu_) return;
  menu_ = new QMenu;
  action_->setMenu(menu_);
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
  if (!item || item == this) return;
  if (item->parent_) item->parent_->Remove(item);
  index = std::clamp(index, 0, Count());
  EnsureMenu();
  QAction* before = index < Count() ? items_[static_cast<size_t>(index)]->action_ : nullptr;
  items_.insert(items_.begin() + index, item);
  item->parent_ = this;
  menu_->insertAction(before, item->action_);
  ItemsChanged();
}

void TMenuItem::Remove(TMenuItem* item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) return;
  items_.erase(it);
  item->parent_ = nullptr;
  if (menu_) menu_->removeAction(item->action_);
  ItemsChanged();
}

void TMenuItem::ItemsChanged() {
  if (mainMenu_ && !Destroying()) mainMenu_->Rebuild();
}

int TMenuItem::MenuIndex() const {
  if (!parent_) return -1;
  auto it = std::find(parent_->items_.begin(), parent_->items_.end(), this);
  return static_cast<int>(it - parent_->items_.begin());
}

void TMenuItem::Triggered() {
  if (Destroying()) return;
  // The library leaves the check mark to the handler.
  if (action_->isCheckable()) action_->setChecked(checked_);
  GuardedCall([this] { Click(); });
}

void TMenuItem::Click() {
  if (enabled_ && OnClick) OnClick(this);
}
