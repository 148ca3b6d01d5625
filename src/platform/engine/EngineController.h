#pragma once
// The controller: where the web view's view sits in its host, its
// visibility, zoom and focus, and its end.
#include "webview/EventList.h"
#include "webview/WebView2.h"

class EngineWebView;
class QWidget;

class EngineController : public RuntimeClass<ICoreWebView2Controller> {
 public:
  EngineController(EngineWebView* webView, QWidget* host);

  HRESULT get_IsVisible(BOOL* v) override;
  HRESULT put_IsVisible(BOOL v) override;
  HRESULT get_Bounds(RECT* bounds) override;
  HRESULT put_Bounds(RECT bounds) override;
  HRESULT get_ZoomFactor(double* z) override;
  HRESULT put_ZoomFactor(double z) override;
  TARNWICK_CONTROLLER_EVENTS(TARNWICK_EVENT_OVERRIDE)
  HRESULT MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override;
  HRESULT get_ParentWindow(HWND* parent) override;
  HRESULT put_ParentWindow(HWND parent) override;
  HRESULT Close() override;
  HRESULT get_CoreWebView2(ICoreWebView2** webView) override;

 protected:
  ~EngineController() override;

 private:
  // Fails once the web view is closed or its view is gone.
  HRESULT Alive() const;
  void RaiseZoomChanged();
  ComPtr<EngineWebView> webView_;
  RECT bounds_;
  bool visible_ = true;
  double zoom_ = 1.0;
  ControllerEventLists events_;
};
