#pragma once
// A visible control: place, size, alignment, visibility, the Qt widget behind it.
#include "ui/Component.h"
#include "ui/Font.h"
#include "ui/UiTypes.h"
#include "winapi/Windows.h"

class QWidget;
class TWinControl;

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* parent);

  // Place and size in the parent's client coordinates (a form: its frame on the screen).
  virtual int Left() const { return left_; }
  virtual int Top() const { return top_; }
  virtual int Width() const { return width_; }
  virtual int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, Top(), Width(), Height()); }
  void SetTop(int v) { SetBounds(Left(), v, Width(), Height()); }
  void SetWidth(int v) { SetBounds(Left(), Top(), v, Height()); }
  void SetHeight(int v) { SetBounds(Left(), Top(), Width(), v); }
  // A negative size is kept as given; the widget gets zero.
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  RECT BoundsRect() const { return RECT{Left(), Top(), Left() + Width(), Top() + Height()}; }

  // Aligned controls are laid out by the parent on every resize of the parent.
  TAlign Align() const { return align_; }
  void SetAlign(TAlign align);

  virtual bool Visible() const { return visible_; }
  virtual void SetVisible(bool v);
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool v);

  virtual int ClientWidth() const;
  virtual int ClientHeight() const;
  void SetClientWidth(int w);
  void SetClientHeight(int h);
  POINT ClientToScreen(const POINT& p) const;
  POINT ScreenToClient(const POINT& p) const;
  // SM_CYCAPTION: the title-bar height the style reports; SM_CXSCREEN/SM_CYSCREEN.
  int GetSystemMetrics(int index) const;

  // The native window id of the control's widget (created on first use).
  virtual HWND Handle() const;
  bool HandleAllocated() const;
  virtual void SetFocus();
  bool Focused() const;

  TFont& Font() { return font_; }
  void SetColor(TColor c);
  const String& Hint() const { return hint_; }
  void SetHint(const String& h);

  // The Qt side (the ui layer itself, the engine and tests).
  QWidget* Widget() const { return widget_; }

 protected:
  // Adopts the widget (deleted with the control).
  void SetWidget(QWidget* w);
  // The widget's size changed (the control's bounds are already updated).
  virtual void Resized() {}
  // Called when the widget was resized from outside (a window frame, a splitter).
  void WidgetResized(int w, int h);
  void ApplyFont();
  void ApplyColor();

 private:
  friend class TWinControl;
  void ApplyGeometry();
  QWidget* ClientArea() const;

  QWidget* widget_ = nullptr;
  TWinControl* parent_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  // The size last given from outside; alignment stretches only the other side.
  int explicitWidth_ = 0, explicitHeight_ = 0;
  TAlign align_ = alNone;
  bool visible_ = true;
  bool enabled_ = true;
  TColor color_ = clDefault;
  TFont font_;
  String hint_;
};
