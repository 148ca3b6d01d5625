/*
 * Implements the controller interface over an EngineWebView's Qt view: bounds, visibility, zoom,
 * focus and parent window are applied directly to that widget. Most calls first check Alive, which
 * fails once the view is gone and otherwise defers to the web view's own check. Zoom changes,
 * whether from put_ZoomFactor or from the user, reach subscribers through the ZoomFactorChanged
 * list.
 */
#include "engine/EngineController.h"

#include <QTimer>
#include <QWebEngineView>
#include <QWidget>
#include <algorithm>

#include "engine/EngineWebView.h"
#include "qt/WindowHandle.h"

namespace {
// Zoom factors outside this range, NaN included, get E_INVALIDARG.
constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 5.0;
}  // namespace

HRESULT EngineController::Alive() const {
  if (!webView_ || !webView_->View()) return HRESULT_INVALID_STATE;
  return webView_->Alive();
}

EngineController::EngineController(EngineWebView* webView, QWidget* host) : webView_(webView) {
  // The view starts at the host's origin and fills the host.
  bounds_.right = host ? host->width() : 0;
  bounds_.bottom = host ? host->height() : 0;
  if (auto* view = webView_->View()) view->setGeometry(0, 0, bounds_.right, bounds_.bottom);
  // User zoom refreshes the cached factor and raises the event at once.
  webView_->OnUserZoomChanged = [this] {
    if (auto* view = webView_->View()) zoom_ = view->zoomFactor();
    RaiseZoomChanged();
  };
}

EngineController::~EngineController() {
  // Detaches the callback, which captures this, so the web view cannot call into a destroyed
  // controller.
  if (webView_) webView_->OnUserZoomChanged = nullptr;
}

HRESULT EngineController::get_IsVisible(BOOL* v) {
  RETURN_IF_FAILED(Alive());
  return OutBool(visible_, v);
}

HRESULT EngineController::put_IsVisible(BOOL v) {
  RETURN_IF_FAILED(Alive());
  visible_ = v != FALSE;
  webView_->View()->setVisible(visible_);
  return S_OK;
}

HRESULT EngineController::get_Bounds(RECT* bounds) {
  RETURN_IF_FAILED(Alive());
  return Out(bounds_, bounds);
}

HRESULT EngineController::put_Bounds(RECT bounds) {
  RETURN_IF_FAILED(Alive());
  bounds_ = bounds;
  // bounds_ keeps the rectangle as given, so get_Bounds returns it unchanged. Only the widget's
  // size is clamped; e.g. right less than left gives width 0.
  const int width = std::max(0, bounds.right - bounds.left);
  const int height = std::max(0, bounds.bottom - bounds.top);
  webView_->View()->setGeometry(bounds.left, bounds.top, width, height);
  return S_OK;
}

HRESULT EngineController::get_ZoomFactor(double* z) {
  RETURN_IF_FAILED(Alive());
  return Out(webView_->View()->zoomFactor(), z);
}

HRESULT EngineController::put_ZoomFactor(double z) {
  RETURN_IF_FAILED(Alive());
  // Qt ignores factors outside its range; say so instead.
  if (!(z >= kMinZoom && z <= kMaxZoom)) return E_INVALIDARG;
  auto* view = webView_->View();
  const double before = view->zoomFactor();
  view->setZoomFactor(z);
  zoom_ = z;
  // The event fires only on a real change. It is posted with a zero-delay timer tied to the view,
  // so it never runs inside this call, and the ComPtr keeps the controller alive until it does.
  if (before != z) {
    ComPtr<EngineController> self(this);
    QTimer::singleShot(0, view, [self] { self->RaiseZoomChanged(); });
  }
  return S_OK;
}

void EngineController::RaiseZoomChanged() {
  // Events are dropped once the web view is closed.
  if (!webView_ || webView_->Closed()) return;
  events_.ZoomFactorChanged.Raise(static_cast<ICoreWebView2Controller*>(this), nullptr);
}

HRESULT EngineController::add_ZoomFactorChanged(ICoreWebView2ZoomFactorChangedEventHandler* h,
                                                EventRegistrationToken* t) {
  RETURN_IF_FAILED(Alive());
  return events_.ZoomFactorChanged.Add(h, t);
}

HRESULT EngineController::remove_ZoomFactorChanged(EventRegistrationToken t) {
  RETURN_IF_FAILED(Alive());
  return events_.ZoomFactorChanged.Remove(t);
}

HRESULT EngineController::MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) {
  RETURN_IF_FAILED(Alive());
  auto* view = webView_->View();
  // Focus goes to the view's focus proxy when it has one, with Qt's tab and backtab reasons for
  // next and previous.
  QWidget* target = view->focusProxy() ? view->focusProxy() : view;
  switch (reason) {
    case COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT: target->setFocus(Qt::TabFocusReason); break;
    case COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS: target->setFocus(Qt::BacktabFocusReason); break;
    default: target->setFocus(Qt::OtherFocusReason); break;
  }
  return S_OK;
}

HRESULT EngineController::get_ParentWindow(HWND* parent) {
  RETURN_IF_FAILED(Alive());
  return Out(WindowHandle::Of(webView_->View()->parentWidget()), parent);
}

HRESULT EngineController::put_ParentWindow(HWND parent) {
  RETURN_IF_FAILED(Alive());
  QWidget* host = WindowHandle::Find(parent);
  if (!host) return E_INVALIDARG;
  auto* view = webView_->View();
  // Qt hides a widget when its parent changes, so the stored geometry and visibility are applied
  // again afterwards.
  view->setParent(host);
  view->setGeometry(bounds_.left, bounds_.top, std::max(0, bounds_.right - bounds_.left),
                    std::max(0, bounds_.bottom - bounds_.top));
  view->setVisible(visible_);
  return S_OK;
}

HRESULT EngineController::Close() {
  // Not gated by Alive, so Close still works when the view is gone; a second Close fails.
  if (!webView_ || webView_->Closed()) return HRESULT_INVALID_STATE;
  webView_->Destroy();
  // Subscribers are dropped so no further events reach them.
  events_.Clear();
  return S_OK;
}

HRESULT EngineController::get_CoreWebView2(ICoreWebView2** webView) {
  if (!webView) return E_POINTER;
  *webView = nullptr;
  RETURN_IF_FAILED(Alive());
  return OutRef<ICoreWebView2>(webView_.Get(), webView);
}
