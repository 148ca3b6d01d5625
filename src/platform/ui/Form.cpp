#include "ui/Form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <algorithm>

#include "qt/QtText.h"
#include "ui/Application.h"
#include "ui/HandlerGuard_p.h"
#include "ui/MainMenu.h"

namespace {
// The local files of a drag, or false when it carries anything else.
bool LocalFiles(const QMimeData* data, std::vector<String>* out) {
  if (!data || !data->hasUrls() || data->urls().isEmpty()) return false;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) return false;
    QString path = url.toLocalFile();
    while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
    if (out) out->push_back(FromQString(path));
  }
  return true;
}
}  // namespace

class FormWidget : public QWidget {
 public:
  explicit FormWidget(TCustomForm* form) : form_(form) {
    setAcceptDrops(true);
    // Sees a key before the focused control does, wherever it sits.
    qApp->installEventFilter(this);
  }

 protected:
  // The form's menu takes its shortcuts before any control of the window
  // can claim the key (a field would cut on Ctrl+X): a shortcut that an
  // item takes is not offered to the control, so Qt runs the item's action.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::ShortcutOverride || form_->Destroying() || !form_->Menu()) return false;
    if (!IsWidgetOfThisWindow(watched)) return false;
    auto* key = static_cast<QKeyEvent*>(e);
    const TShortCut sc = TMenuItem::ShortCutOfKey(key->key(), static_cast<int>(key->modifiers().toInt()));
    TMenuItem* item = form_->Menu()->FindItem(sc);
    if (!item || !item->TakesShortCut()) return false;
    e->ignore();
    return true;
  }
  // Compares addresses only: the object may be one of the engine's, whose
  // classes carry no run-time type information, so nothing is called on it.
  bool IsWidgetOfThisWindow(const QObject* watched) const {
    if (watched == this) return true;
    for (const QWidget* w : findChildren<QWidget*>())
      if (w == watched) return w->window() == this;
    return false;
  }
  void closeEvent(QCloseEvent* e) override {
    // The window decides itself: the close path may refuse or only hide.
    e->ignore();
    if (!form_->Destroying()) form_->ClosedFromTitleBar();
  }
  void resizeEvent(QResizeEvent*) override {
    if (form_->Destroying()) return;
    form_->LayoutFrame();
    form_->DoResize();
  }
  void showEvent(QShowEvent* e) override {
    if (!e->spontaneous() && !form_->Destroying()) form_->DoShow();
  }
  void hideEvent(QHideEvent* e) override {
    if (!e->spontaneous() && !form_->Destroying() && form_->OnHide) GuardedCall([this] { form_->OnHide(form_); });
  }
  void dragEnterEvent(QDragEnterEvent* e) override {
    if (form_->AcceptsDrops() && LocalFiles(e->mimeData(), nullptr))
      e->acceptProposedAction();
    else
      e->ignore();
  }
  void dragMoveEvent(QDragMoveEvent* e) override {
    if (form_->AcceptsDrops() && LocalFiles(e->mimeData(), nullptr))
      e->acceptProposedAction();
    else
      e->ignore();
  }
  void dropEvent(QDropEvent* e) override {
    std::vector<String> paths;
    if (!form_->AcceptsDrops() || !LocalFiles(e->mimeData(), &paths)) {
      e->ignore();
      return;
    }
    e->acceptProposedAction();
    QPoint p = form_->client_->mapFrom(this, e->position().toPoint());
    GuardedCall([&] { form_->DropFiles(paths, POINT{p.x(), p.y()}); });
  }

 public:
  void DestroyNativeWindow() { destroy(); }

 private:
  TCustomForm* form_;
};

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
  auto* w = new FormWidget(this);
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  SetWidget(w);
  client_ = new QWidget(w);
  client_->show();
  SetVisible(false);
  w->resize(320, 240);
  LayoutFrame();
  icon_.OnChange = [this] { Widget()->setWindowIcon(icon_.Handle()); };
}

TCustomForm::~TCustomForm() {
  if (!destroyRaised_) BeforeDestruction();
  SetDestroying();
  if (Application) Application->FormDestroyed(this);
  DestroyComponents();
  menu_ = nullptr;
  if (Widget()) Widget()->hide();
}

void TCustomForm::BeforeDestruction() {
  if (destroyRaised_) return;
  destroyRaised_ = true;
  if (OnDestroy) GuardedCall([this] { OnDestroy(this); });
}

QWidget* TCustomForm::ClientWidget() const { return client_; }

String TCustomForm::Caption() const { return FromQString(Widget()->windowTitle()); }

void TCustomForm::SetCaption(const String& c) { Widget()->setWindowTitle(ToQString(c)); }

int TCustomForm::MenuBarHeight() const {
  if (!menuBar_ || !menu_) return 0;
  return menuBar_->sizeHint().height();
}

void TCustomForm::SetMenu(TMainMenu* menu) {
  int clientHeight = ClientHeight();
  if (menu_ && menu_ != menu) menu_->AttachTo(nullptr);
  menu_ = menu;
  if (menu && !menuBar_) {
    auto* bar = new QMenuBar(Widget());
    bar->setNativeMenuBar(false);
    menuBar_ = bar;
  }
  if (menuBar_) {
    auto* bar = static_cast<QMenuBar*>(menuBar_);
    if (menu)
      menu->AttachTo(bar);
    else
      bar->clear();
    bar->setVisible(menu != nullptr);
  }
  // The menu bar takes its room from the window, not from the client area.
  LayoutFrame();
  SetClientHeight(clientHeight);
}

void TCustomForm::LayoutFrame() {
  QWidget* w = Widget();
  int mh = MenuBarHeight();
  if (menuBar_) menuBar_->setGeometry(0, 0, w->width(), mh);
  client_->setGeometry(0, mh, w->width(), std::max(0, w->height() - mh));
}

void TCustomForm::DoResize() {
  if (client_->width() == laidWidth_ && client_->height() == laidHeight_) return;
  laidWidth_ = client_->width();
  laidHeight_ = client_->height();
  Resized();
  if (OnResize) GuardedCall([this] { OnResize(this); });
}

void TCustomForm::Resized() { Realign(); }

void TCustomForm::DoShow() {
  UpdateTabChain();
  // A window reports its size when it first appears, even if nothing has
  // resized it since its controls were built.
  if (!shownOnce_) {
    shownOnce_ = true;
    laidWidth_ = laidHeight_ = -1;
    DoResize();
  }
  if (OnShow) GuardedCall([this] { OnShow(this); });
}

int TCustomForm::Left() const { return Widget()->frameGeometry().x(); }
int TCustomForm::Top() const { return Widget()->frameGeometry().y(); }
int TCustomForm::Width() const { return Widget()->frameGeometry().width(); }
int TCustomForm::Height() const { return Widget()->frameGeometry().height(); }
int TCustomForm::ClientWidth() const { return client_->width(); }
int TCustomForm::ClientHeight() const { return client_->height(); }

void TCustomForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  QWidget* w = Widget();
  QRect frame = w->frameGeometry(), inner = w->geometry();
  if (ALeft != frame.x() || ATop != frame.y()) w->move(ALeft, ATop);
  int iw = std::max(0, AWidth - (frame.width() - inner.width()));
  int ih = std::max(0, AHeight - (frame.height() - inner.height()));
  if (iw == inner.width() && ih == inner.height()) return;
  w->resize(iw, ih);
  LayoutFrame();
  DoResize();
}

bool TCustomForm::Visible() const { return Widget()->isVisible(); }

void TCustomForm::SetVisible(bool v) {
  if (v)
    Show();
  else
    Hide();
}

void TCustomForm::Show() {
  QWidget* w = Widget();
  switch (windowState_) {
    case wsMaximized: w->showMaximized(); break;
    case wsMinimized: w->showMinimized(); break;
    default: w->show(); break;
  }
  BringToFront();
}

void TCustomForm::Hide() { Widget()->hide(); }

void TCustomForm::BringToFront() {
  QWidget* w = Widget();
  if (!w->isVisible()) return;
  w->raise();
  w->activateWindow();
}

HWND TCustomForm::Handle() const { return static_cast<HWND>(Widget()->winId()); }

void TCustomForm::DestroyHandle() {
  // The call may come from inside an event of this very window (its close
  // button, a key), which Qt goes on handling after the call; so the window
  // goes from the event loop, unless it is shown again meanwhile.
  auto* w = static_cast<FormWidget*>(Widget());
  QMetaObject::invokeMethod(
      w,
      [w] {
        if (!w->isVisible() && w->internalWinId()) w->DestroyNativeWindow();
      },
      Qt::QueuedConnection);
}

TWindowState TCustomForm::WindowState() const {
  QWidget* w = Widget();
  if (!w->isVisible()) return windowState_;
  Qt::WindowStates s = w->windowState();
  if (s & Qt::WindowMinimized) return wsMinimized;
  if (s & (Qt::WindowMaximized | Qt::WindowFullScreen)) return wsMaximized;
  return wsNormal;
}

void TCustomForm::SetWindowState(TWindowState s) {
  windowState_ = s;
  QWidget* w = Widget();
  if (!w->isVisible()) return;
  switch (s) {
    case wsMaximized: w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized); break;
    case wsMinimized: w->setWindowState(w->windowState() | Qt::WindowMinimized); break;
    default: w->setWindowState(w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized)); break;
  }
}

void TCustomForm::SetBorderStyle(TBorderStyle s) {
  if (s == borderStyle_) return;
  borderStyle_ = s;
  ApplyWindowFlags();
}

void TCustomForm::SetBorderIcons(TBorderIcons icons) {
  if (icons == borderIcons_) return;
  borderIcons_ = icons;
  ApplyWindowFlags();
}

void TCustomForm::ApplyWindowFlags() {
  QWidget* w = Widget();
  Qt::WindowFlags f = Qt::Window;
  if (borderStyle_ == bsNone) {
    f |= Qt::FramelessWindowHint;
  } else {
    if (borderStyle_ == bsToolWindow || borderStyle_ == bsSizeToolWin) f = Qt::Tool;
    f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (borderIcons_.Contains(biSystemMenu)) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    bool sizeable = borderStyle_ == bsSizeable || borderStyle_ == bsSizeToolWin;
    if (borderIcons_.Contains(biMinimize) && borderStyle_ != bsDialog) f |= Qt::WindowMinimizeButtonHint;
    if (borderIcons_.Contains(biMaximize) && sizeable) f |= Qt::WindowMaximizeButtonHint;
    if (borderIcons_.Contains(biHelp)) f |= Qt::WindowContextHelpButtonHint;
  }
  if (w->windowFlags() == f) return;
  bool visible = w->isVisible();
  bool active = w->isActiveWindow();
  Qt::WindowStates state = w->windowState();
  // Qt hides a window whose flags change; show it again as it was.
  w->setWindowFlags(f);
  if (!visible) return;
  w->setWindowState(state);
  w->show();
  if (!active) return;
  // The hide took the window's activation, but Qt's focus window stayed the
  // same, so the window system's focus on the new window does not bring it
  // back: keys would reach no control of the window.
  w->activateWindow();
  if (QGuiApplication::focusWindow() == w->windowHandle()) QApplication::setActiveWindow(w);
}

TWinControl* TCustomForm::ActiveControl() const {
  QWidget* focus = Widget()->focusWidget();
  if (!focus) return nullptr;
  for (TWinControl* c : TabOrderList())
    if (c->Widget() == focus || (c->Widget() && c->Widget()->isAncestorOf(focus))) {
      // The innermost control that holds the focus.
      TWinControl* best = c;
      for (TWinControl* d : c->TabOrderList())
        if (d->Widget() == focus || (d->Widget() && d->Widget()->isAncestorOf(focus))) best = d;
      return best;
    }
  return nullptr;
}

void TCustomForm::SetActiveControl(TWinControl* c) {
  if (c) c->SetFocus();
}

void TCustomForm::Close() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  if (!canClose) return;
  TCloseAction action = caHide;
  if (OnClose) OnClose(this, action);
  if (action == caNone) return;
  if (Application && Application->MainForm() == this) {
    Hide();
    Application->Terminate();
    return;
  }
  switch (action) {
    case caMinimize: SetWindowState(wsMinimized); break;
    case caFree:
      Hide();
      // Freed from the queue, once the handler that closed it has returned.
      QMetaObject::invokeMethod(
          Widget(), [this] { Free(); }, Qt::QueuedConnection);
      break;
    default: Hide(); break;
  }
}

void TCustomForm::ClosedFromTitleBar() {
  GuardedCall([this] { Close(); });
}

void TCustomForm::Dispatch(void*) {}

bool TCustomForm::AcceptsDrops() const { return HandleAllocated() && AcceptsDroppedFiles(Handle()); }

void TCustomForm::DropFiles(const std::vector<String>& paths, POINT clientPoint) {
  TWMDropFiles message;
  message.Msg = WM_DROPFILES;
  message.Drop = CreateDropHandle(paths, clientPoint);
  Dispatch(&message);
}
