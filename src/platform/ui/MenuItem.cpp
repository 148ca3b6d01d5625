/*
 * Backs each menu item with a Qt action and, once the item has children, a QMenu, keeping the
 * child list and the QMenu's actions in the same order through Insert and Remove. Shortcuts
 * convert between virtual-key codes with modifier bits and Qt key sequences, using letter, digit
 * and function-key ranges plus one shared table. A triggered action restores the item's own check
 * state and then runs Click inside GuardedCall. Structural changes call Rebuild on the owning main
 * menu when mainMenu_ is set and the item is not being destroyed.
 */
#include "ui/MenuItem.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <algorithm>

#include "qt/QtText.h"
#include "ui/HandlerGuard_p.h"
#include "ui/MainMenu.h"

namespace {
struct KeyPair {
  uint16_t vk;
  int qt;
};
const KeyPair kKeys[] = {
    {vkBack, Qt::Key_Backspace}, {vkTab, Qt::Key_Tab},       {vkReturn, Qt::Key_Return}, {vkEscape, Qt::Key_Escape},
    {vkSpace, Qt::Key_Space},    {vkPrior, Qt::Key_PageUp},  {vkNext, Qt::Key_PageDown}, {vkEnd, Qt::Key_End},
    {vkHome, Qt::Key_Home},      {vkLeft, Qt::Key_Left},     {vkUp, Qt::Key_Up},         {vkRight, Qt::Key_Right},
    {vkDown, Qt::Key_Down},      {vkInsert, Qt::Key_Insert}, {vkDelete, Qt::Key_Delete}, {0xBB, Qt::Key_Equal},
    {0xBD, Qt::Key_Minus},       {0xBC, Qt::Key_Comma},      {0xBE, Qt::Key_Period},     {0xBF, Qt::Key_Slash},
};

// Letters, digits and F1 to F24 are contiguous in both codings, so they map by offset; for example
// 'C' gives Qt::Key_A + 2. Other keys go through the table, and an unknown key gives 0.
int QtKeyOf(uint16_t vk) {
  if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
  if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
  if (vk >= vkF1 && vk < vkF1 + 24) return Qt::Key_F1 + (vk - vkF1);
  for (const KeyPair& k : kKeys)
    if (k.vk == vk) return k.qt;
  return 0;
}

// Key_Enter also maps to vkReturn, so both Enter keys give the same shortcut, while vkReturn maps
// back only to Key_Return.
int VirtualKeyOf(int qt) {
  if (qt >= Qt::Key_A && qt <= Qt::Key_Z) return 'A' + (qt - Qt::Key_A);
  if (qt >= Qt::Key_0 && qt <= Qt::Key_9) return '0' + (qt - Qt::Key_0);
  if (qt >= Qt::Key_F1 && qt < Qt::Key_F1 + 24) return vkF1 + (qt - Qt::Key_F1);
  if (qt == Qt::Key_Enter) return vkReturn;
  for (const KeyPair& k : kKeys)
    if (k.qt == qt) return k.vk;
  return 0;
}

// The low byte holds the key and the high bits hold the modifiers. A key with no Qt code gives an
// empty sequence, which clears the action's shortcut.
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

// Only Shift, Ctrl and Alt are carried over. A result of 0 means no shortcut.
TShortCut TMenuItem::ShortCutOfKey(int qtKey, int qtModifiers) {
  const int vk = VirtualKeyOf(qtKey);
  if (vk == 0) return 0;
  TShortCut sc = static_cast<TShortCut>(vk);
  if (qtModifiers & static_cast<int>(Qt::ShiftModifier)) sc |= scShift;
  if (qtModifiers & static_cast<int>(Qt::ControlModifier)) sc |= scCtrl;
  if (qtModifiers & static_cast<int>(Qt::AltModifier)) sc |= scAlt;
  return sc;
}

bool TMenuItem::TakesShortCut() const { return action_->isEnabled() && action_->isVisible(); }

// The action has no Qt parent and is deleted in the destructor. Using it as the connection context
// ends the connection along with it.
TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), action_(new QAction) {
  QObject::connect(action_, &QAction::triggered, action_, [this] { Triggered(); });
}

// Children are detached rather than deleted, and their parent_ is cleared, so their own
// destructors do not call Remove on this dead item. The QMenu is deleted before the action that
// refers to it.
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
  // A caption of exactly "-" turns the action into a separator line.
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
  // Only a checkable action keeps a check mark. Once made checkable, it stays checkable after
  // being unchecked.
  if (v) action_->setCheckable(true);
  action_->setChecked(v);
}

void TMenuItem::SetVisible(bool v) {
  visible_ = v;
  action_->setVisible(v);
}

// Created on the first child. setMenu makes the action open this menu as a sub-menu.
void TMenuItem::EnsureMenu() {
  if (menu_) return;
  menu_ = new QMenu;
  action_->setMenu(menu_);
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

// A null item or the item itself is ignored. The item leaves any current parent first, so for a
// move within this menu the index counts after that removal. The index is clamped, so -3 becomes
// 0, and 99 with two items becomes 2, which appends.
void TMenuItem::Insert(int index, TMenuItem* item) {
  if (!item || item == this) return;
  if (item->parent_) item->parent_->Remove(item);
  index = std::clamp(index, 0, Count());
  EnsureMenu();
  // The `before` action is read before items_ changes, because afterwards items_[index] would be
  // the new item. nullptr makes insertAction append.
  QAction* before = index < Count() ? items_[static_cast<size_t>(index)]->action_ : nullptr;
  items_.insert(items_.begin() + index, item);
  item->parent_ = this;
  menu_->insertAction(before, item->action_);
  ItemsChanged();
}

// An item that is not a child is ignored.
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

// Returns -1 when the item has no parent.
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
  // A direct call to Click is also blocked while the item is disabled.
  if (enabled_ && OnClick) OnClick(this);
}
