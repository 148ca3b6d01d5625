/*
 * Wraps a QLineEdit whose key presses go first to OnKeyPress and whose text changes fire OnChange.
 * The Qt limit 0x7FFFFFFF stands for the library's maximum length of 0, no limit.
 */
#include "ui/Edit.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "qt/QtText.h"
#include "ui/HandlerGuard_p.h"
#include "ui/KeyPress_p.h"

namespace {
class EditWidget : public QLineEdit {
 public:
  explicit EditWidget(TEdit* owner) : owner_(owner) {}

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    // While the control is going away, keys bypass the handler.
    if (owner_->Destroying()) return QLineEdit::keyPressEvent(e);
    // When the key press is taken, the default handling is skipped; a replacement text goes in at
    // the cursor through insert.
    if (TakeKeyPress(owner_->OnKeyPress, owner_, e, [this](const QString& s) { insert(s); })) return;
    QLineEdit::keyPressEvent(e);
  }

 private:
  TEdit* owner_;
};
}  // namespace

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner) {
  auto* w = new EditWidget(this);
  w->setFocusPolicy(Qt::StrongFocus);
  // Dropped files go to the window, as a registered window receives them.
  w->setAcceptDrops(false);
  // Starts with no limit, which MaxLength reports as 0.
  w->setMaxLength(0x7FFFFFFF);
  QObject::connect(w, &QLineEdit::textChanged, w, [this] {
    // An exception from the handler goes to the application's error box instead of back into Qt.
    if (OnChange && !Destroying()) GuardedCall([this] { OnChange(this); });
  });
  SetWidget(w);
  SetTabStop(true);
  SetBounds(0, 0, 121, 21);
}

String TEdit::Text() const { return FromQString(static_cast<QLineEdit*>(Widget())->text()); }

void TEdit::SetText(const String& t) { static_cast<QLineEdit*>(Widget())->setText(ToQString(t)); }

int TEdit::MaxLength() const {
  int n = static_cast<QLineEdit*>(Widget())->maxLength();
  return n == 0x7FFFFFFF ? 0 : n;
}

// Zero or a negative length means no limit.
void TEdit::SetMaxLength(int n) { static_cast<QLineEdit*>(Widget())->setMaxLength(n <= 0 ? 0x7FFFFFFF : n); }

bool TEdit::ReadOnly() const { return static_cast<QLineEdit*>(Widget())->isReadOnly(); }

void TEdit::SetReadOnly(bool v) { static_cast<QLineEdit*>(Widget())->setReadOnly(v); }

void TEdit::SelectAll() { static_cast<QLineEdit*>(Widget())->selectAll(); }
