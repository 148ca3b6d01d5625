/*
 * Each get_ and put_ pair reads or writes one bool through Get and Put, and both fail with
 * HRESULT_INVALID_STATE once Invalidate has run. Every accepted put calls OnChanged, even when the
 * value did not change. The plain accessors give the engine the current values without that check.
 * All six settings start true.
 */
#pragma once
// The web view's settings, kept by the engine; the web view reads them and is
// told of each change.
#include <functional>

#include "webview/WebView2.h"

class EngineSettings : public RuntimeClass<ICoreWebView2Settings> {
 public:
  HRESULT get_IsScriptEnabled(BOOL* v) override { return Get(scriptEnabled_, v); }
  HRESULT put_IsScriptEnabled(BOOL v) override { return Put(scriptEnabled_, v); }
  HRESULT get_IsWebMessageEnabled(BOOL* v) override { return Get(webMessageEnabled_, v); }
  HRESULT put_IsWebMessageEnabled(BOOL v) override { return Put(webMessageEnabled_, v); }
  HRESULT get_AreDefaultScriptDialogsEnabled(BOOL* v) override { return Get(defaultScriptDialogs_, v); }
  HRESULT put_AreDefaultScriptDialogsEnabled(BOOL v) override { return Put(defaultScriptDialogs_, v); }
  HRESULT get_IsStatusBarEnabled(BOOL* v) override { return Get(statusBarEnabled_, v); }
  HRESULT put_IsStatusBarEnabled(BOOL v) override { return Put(statusBarEnabled_, v); }
  HRESULT get_AreDevToolsEnabled(BOOL* v) override { return Get(devToolsEnabled_, v); }
  HRESULT put_AreDevToolsEnabled(BOOL v) override { return Put(devToolsEnabled_, v); }
  HRESULT get_IsZoomControlEnabled(BOOL* v) override { return Get(zoomControlEnabled_, v); }
  HRESULT put_IsZoomControlEnabled(BOOL v) override { return Put(zoomControlEnabled_, v); }

  bool ScriptEnabled() const { return scriptEnabled_; }
  bool WebMessageEnabled() const { return webMessageEnabled_; }
  bool DefaultScriptDialogs() const { return defaultScriptDialogs_; }
  bool StatusBarEnabled() const { return statusBarEnabled_; }
  bool DevToolsEnabled() const { return devToolsEnabled_; }
  bool ZoomControlEnabled() const { return zoomControlEnabled_; }

  // Called after every change; the web view applies what Qt can apply.
  std::function<void()> OnChanged;
  // Once the web view is closed every call fails.
  void Invalidate() {
    valid_ = false;
    // Dropping the callback releases what it captured, so later calls cannot reach a closed web
    // view.
    OnChanged = nullptr;
  }

 private:
  HRESULT Get(bool b, BOOL* v) const {
    // When invalid, *v is left unwritten.
    if (!valid_) return HRESULT_INVALID_STATE;
    return OutBool(b, v);
  }
  HRESULT Put(bool& b, BOOL v) {
    if (!valid_) return HRESULT_INVALID_STATE;
    // Any nonzero BOOL counts as true; e.g. 2 stores true.
    b = v != FALSE;
    // Checked because the callback may be unset, as it is after Invalidate.
    if (OnChanged) OnChanged();
    return S_OK;
  }
  bool valid_ = true;
  bool scriptEnabled_ = true;
  bool webMessageEnabled_ = true;
  bool defaultScriptDialogs_ = true;
  bool statusBarEnabled_ = true;
  bool devToolsEnabled_ = true;
  bool zoomControlEnabled_ = true;
};
