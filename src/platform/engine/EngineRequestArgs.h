/*
 * Event-argument objects for the WebView2 interfaces. Each is built with the request's fixed data,
 * passed to the handlers through Raise, and read back afterwards by the raiser through the plain
 * accessors. Handlers can change only the writable fields: new window, Handled, permission state,
 * acceptance and result text.
 */
#pragma once
// Arguments of the requests a page puts to its host; each lives for one raise.
#include "webview/WebView2.h"

class EngineNewWindowRequestedArgs : public RuntimeClass<ICoreWebView2NewWindowRequestedEventArgs> {
 public:
  // The address and the user-initiated flag are fixed at construction and only read afterwards.
  EngineNewWindowRequestedArgs(String uri, bool userInitiated) : uri_(std::move(uri)), userInitiated_(userInitiated) {}
  HRESULT get_Uri(LPWSTR* uri) override { return OutText(uri_, uri); }
  HRESULT put_NewWindow(ICoreWebView2* w) override {
    // The web view is held by a ComPtr, so it stays alive while these args do.
    newWindow_ = w;
    return S_OK;
  }
  HRESULT get_NewWindow(ICoreWebView2** w) override { return OutRef(newWindow_.Get(), w); }
  HRESULT put_Handled(BOOL v) override {
    // Any nonzero BOOL counts as true, so put_Handled(2) sets handled_.
    handled_ = v != FALSE;
    return S_OK;
  }
  HRESULT get_Handled(BOOL* v) override { return OutBool(handled_, v); }
  HRESULT get_IsUserInitiated(BOOL* v) override { return OutBool(userInitiated_, v); }
  // These plain accessors let the raiser read the handlers' answer after Raise returns.
  bool Handled() const { return handled_; }
  ICoreWebView2* NewWindow() const { return newWindow_.Get(); }

 private:
  String uri_;
  bool userInitiated_;
  bool handled_ = false;
  ComPtr<ICoreWebView2> newWindow_;
};

class EnginePermissionRequestedArgs : public RuntimeClass<ICoreWebView2PermissionRequestedEventArgs> {
 public:
  EnginePermissionRequestedArgs(String uri, COREWEBVIEW2_PERMISSION_KIND kind, bool userInitiated)
      : uri_(std::move(uri)), kind_(kind), userInitiated_(userInitiated) {}
  HRESULT get_Uri(LPWSTR* uri) override { return OutText(uri_, uri); }
  HRESULT get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* k) override { return Out(kind_, k); }
  HRESULT get_IsUserInitiated(BOOL* v) override { return OutBool(userInitiated_, v); }
  HRESULT get_State(COREWEBVIEW2_PERMISSION_STATE* s) override { return Out(state_, s); }
  HRESULT put_State(COREWEBVIEW2_PERMISSION_STATE s) override {
    // The check relies on the enum order DEFAULT, ALLOW, DENY. A value outside it returns
    // E_INVALIDARG and leaves the state unchanged.
    if (s < COREWEBVIEW2_PERMISSION_STATE_DEFAULT || s > COREWEBVIEW2_PERMISSION_STATE_DENY) return E_INVALIDARG;
    state_ = s;
    return S_OK;
  }
  COREWEBVIEW2_PERMISSION_STATE State() const { return state_; }

 private:
  String uri_;
  COREWEBVIEW2_PERMISSION_KIND kind_;
  bool userInitiated_;
  // The state stays DEFAULT when no handler sets it.
  COREWEBVIEW2_PERMISSION_STATE state_ = COREWEBVIEW2_PERMISSION_STATE_DEFAULT;
};

class EngineProcessFailedArgs : public RuntimeClass<ICoreWebView2ProcessFailedEventArgs> {
 public:
  explicit EngineProcessFailedArgs(COREWEBVIEW2_PROCESS_FAILED_KIND kind) : kind_(kind) {}
  HRESULT get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* k) override { return Out(kind_, k); }

 private:
  COREWEBVIEW2_PROCESS_FAILED_KIND kind_;
};

class EngineScriptDialogOpeningArgs : public RuntimeClass<ICoreWebView2ScriptDialogOpeningEventArgs> {
 public:
  EngineScriptDialogOpeningArgs(String uri, COREWEBVIEW2_SCRIPT_DIALOG_KIND kind, String message, String defaultText)
      : uri_(std::move(uri)), kind_(kind), message_(std::move(message)), defaultText_(std::move(defaultText)) {}
  HRESULT get_Uri(LPWSTR* v) override { return OutText(uri_, v); }
  HRESULT get_Kind(COREWEBVIEW2_SCRIPT_DIALOG_KIND* k) override { return Out(kind_, k); }
  HRESULT get_Message(LPWSTR* v) override { return OutText(message_, v); }
  HRESULT Accept() override {
    // Acceptance is one-way: nothing clears it once set.
    accepted_ = true;
    return S_OK;
  }
  HRESULT get_DefaultText(LPWSTR* v) override { return OutText(defaultText_, v); }
  HRESULT get_ResultText(LPWSTR* v) override { return OutText(resultText_, v); }
  HRESULT put_ResultText(LPCWSTR text) override {
    // A null pointer clears the result to an empty string.
    resultText_ = text ? String(text) : String();
    return S_OK;
  }
  // The page waits in its dialog call until the handler returns.
  HRESULT GetDeferral(ICoreWebView2Deferral** deferral) override {
    // The out pointer is nulled, so a caller that ignores the error still reads no stale value.
    if (deferral) *deferral = nullptr;
    return E_NOTIMPL;
  }
  bool Accepted() const { return accepted_; }
  const String& ResultText() const { return resultText_; }

 private:
  String uri_;
  COREWEBVIEW2_SCRIPT_DIALOG_KIND kind_;
  String message_;
  String defaultText_;
  String resultText_;
  // The dialog counts as dismissed unless a handler calls Accept.
  bool accepted_ = false;
};
