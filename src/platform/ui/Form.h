#pragma once
// A top-level window with a menu bar, its close path, its destruction order
// and its message dispatch.
#include <functional>
#include <vector>

#include "ui/Icon.h"
#include "ui/WinControl.h"

class TMainMenu;

using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

class TCustomForm : public TWinControl {
 public:
  explicit TCustomForm(TComponent* AOwner);
  ~TCustomForm() override;

  String Caption() const;
  void SetCaption(const String& c);
  TMainMenu* Menu() const { return menu_; }
  void SetMenu(TMainMenu* menu);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle s);
  TBorderIcons BorderIcons() const { return borderIcons_; }
  void SetBorderIcons(TBorderIcons icons);
  // The state the window has (or will be shown in, before it is shown).
  TWindowState WindowState() const;
  void SetWindowState(TWindowState s);
  // The window's icon; while it is empty the window shows the application's.
  TIcon& Icon() { return icon_; }
  TPosition Position() const { return position_; }
  void SetPosition(TPosition p) { position_ = p; }
  TWinControl* ActiveControl() const;
  void SetActiveControl(TWinControl* c);

  // Frame geometry on the screen (title bar and borders included).
  int Left() const override;
  int Top() const override;
  int Width() const override;
  int Height() const override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  // The area under the menu bar.
  int ClientWidth() const override;
  int ClientHeight() const override;

  bool Visible() const override;
  void SetVisible(bool v) override;
  // Makes the window visible and brings it to the front; raises OnShow.
  void Show();
  void Hide();
  void BringToFront();
  HWND Handle() const override;
  // Gives a hidden window's native window back, with what Qt keeps for it
  // (the backing store and, once a web view was in it, a GPU context for
  // composing it), from the event loop. The form and its controls stay; Show
  // or Handle later makes a new window, with a new handle.
  void DestroyHandle();

  // OnCloseQuery (an exception goes to the caller, the window stays), then
  // OnClose with caHide, then hides; the application's main form ends the
  // message loop. The title bar's close button takes this path too.
  void Close();

  // The message record whose first field is the message number; the base
  // does nothing. Dropped files arrive here as a TWMDropFiles.
  virtual void Dispatch(void* Message);
  // What a drop of local files does (the form's Qt drop calls it): makes the
  // drop handle for the paths and the point (client coordinates) and
  // dispatches WM_DROPFILES.
  void DropFiles(const std::vector<String>& paths, POINT clientPoint);

  TCloseQueryEvent OnCloseQuery;
  TCloseEvent OnClose;
  // Raised at the start of destruction, while the derived form and all its
  // components are alive (free forms with Free(), as owners do).
  TNotifyEvent OnDestroy;
  TNotifyEvent OnResize;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;

  void BeforeDestruction() override;

 protected:
  QWidget* ClientWidget() const override;
  void Resized() override;

 private:
  friend class FormWidget;
  void ApplyWindowFlags();
  void LayoutFrame();
  void ClosedFromTitleBar();
  void DoShow();
  void DoResize();
  bool AcceptsDrops() const;
  int MenuBarHeight() const;

  QWidget* client_ = nullptr;
  QWidget* menuBar_ = nullptr;
  TMainMenu* menu_ = nullptr;
  TIcon icon_;
  TBorderStyle borderStyle_ = bsSizeable;
  TBorderIcons borderIcons_{biSystemMenu, biMinimize, biMaximize};
  TWindowState windowState_ = wsNormal;
  TPosition position_ = poDesigned;
  bool destroyRaised_ = false;
  int laidWidth_ = -1;
  bool shownOnce_ = false;
  int laidHeight_ = -1;
};

// The form class the program derives from.
class TForm : public TCustomForm {
 public:
  explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
};
