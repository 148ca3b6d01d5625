#include "engine/EngineController.h"

#include <QTimer>
#include <algorithm>
#include <QWebEngineView>
#include <QWidget>

#include "engine/EngineWebView.h"
#include "ui/WindowHandle.h"

#define TARNWICK_ALIVE() \
  if (!webView_ || webView_->Closed() || !webView_->View()) return HRESULT_INVALID_STATE

namespace {
constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 5.0;
}  // namespace

EngineController::EngineController(EngineWebView* webView, QWidget* host) : webView_(webView) {
  bounds_.right = host ? host->width() : 0;
  bounds_.bottom = host ? host->height() : 0;
  if (auto* view = webView_->View()) view->setGeometry(0, 0, bounds_.right, bounds_.bottom);
  webView_->OnUserZoomChanged = [this] {
    if (auto* view = webView_->View()) zoom_ = view->zoomFactor();
    RaiseZoomChanged();
  };
}

EngineController::~EngineController() {
  if (webView_) webView_->OnUserZoomChanged = nullptr;
}

HRESULT EngineController::get_IsVisible(BOOL* v) {
  TARNWICK_ALIVE();
  if (!v) return E_POINTER;
  *v = visible_ ? TRUE : FALSE;
  return S_OK;
}

HRESULT EngineController::put_IsVisible(BOOL v) {
  TARNWICK_ALIVE();
  visible_ = v != FALSE;
  webView_->View()->setVisible(visible_);
  return S_OK;
}

HRESULT EngineController::get_Bounds(RECT* bounds) {
  TARNWICK_ALIVE();
  if (!bounds) return E_POINTER;
  *bounds = bounds_;
  return S_OK;
}

HRESULT EngineController::put_Bounds(RECT bounds) {
  TARNWICK_ALIVE();
  bounds_ = bounds;
  const int width = std::max(0, bounds.right - bounds.left);
  const int height = std::max(0, bounds.bottom - bounds.top);
  webView_->View()->setGeometry(bounds.left, bounds.top, width, height);
  return S_OK;
}

HRESULT EngineController::get_ZoomFactor(double* z) {
  TARNWICK_ALIVE();
  if (!z) return E_POINTER;
  *z = webView_->View()->zoomFactor();
  return S_OK;
}

HRESULT EngineController::put_ZoomFactor(double z) {
  TARNWICK_ALIVE();
  // Qt ignores factors outside its range; say so instead.
  if (!(z >= kMinZoom && z <= kMaxZoom)) return E_INVALIDARG;
  auto* view = webView_->View();
  const double before = view->zoomFactor();
  view->setZoomFactor(z);
  zoom_ = z;
  if (before != z) {
    ComPtr<EngineController> self(this);
    QTimer::singleShot(0, view, [self] { self->RaiseZoomChanged(); });
  }
  return S_OK;
}

void EngineController::RaiseZoomChanged() {
  if (!webView_ || webView_->Closed()) return;
  events_.ZoomFactorChanged.Raise(static_cast<ICoreWebView2Controller*>(this), nullptr);
}

HRESULT EngineController::add_ZoomFactorChanged(ICoreWebView2ZoomFactorChangedEventHandler* h,
                                                EventRegistrationToken* t) {
  TARNWICK_ALIVE();
  return events_.ZoomFactorChanged.Add(h, t);
}

HRESULT EngineController::remove_ZoomFactorChanged(EventRegistrationToken t) {
  TARNWICK_ALIVE();
  return events_.ZoomFactorChanged.Remove(t);
}

HRESULT EngineController::MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) {
  TARNWICK_ALIVE();
  auto* view = webView_->View();
  QWidget* target = view->focusProxy() ? view->focusProxy() : view;
  switch (reason) {
    case COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT: target->setFocus(Qt::TabFocusReason); break;
    case COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS: target->setFocus(Qt::BacktabFocusReason); break;
    default: target->setFocus(Qt::OtherFocusReason); break;
  }
  return S_OK;
}

HRESULT EngineController::get_ParentWindow(HWND* parent) {
  TARNWICK_ALIVE();
  if (!parent) return E_POINTER;
  QWidget* host = webView_->View()->parentWidget();
  *parent = WindowHandle::Of(host);
  return S_OK;
}

HRESULT EngineController::put_ParentWindow(HWND parent) {
  TARNWICK_ALIVE();
  QWidget* host = WindowHandle::Find(parent);
  if (!host) return E_INVALIDARG;
  auto* view = webView_->View();
  view->setParent(host);
  view->setGeometry(bounds_.left, bounds_.top, std::max(0, bounds_.right - bounds_.left),
                    std::max(0, bounds_.bottom - bounds_.top));
  view->setVisible(visible_);
  return S_OK;
}

HRESULT EngineController::Close() {
  if (!webView_ || webView_->Closed()) return HRESULT_INVALID_STATE;
  webView_->Destroy();
  events_.Clear();
  return S_OK;
}

HRESULT EngineController::get_CoreWebView2(ICoreWebView2** webView) {
  if (!webView) return E_POINTER;
  *webView = nullptr;
  TARNWICK_ALIVE();
  *webView = webView_.Get();
  (*webView)->AddRef();
  return S_OK;
}
