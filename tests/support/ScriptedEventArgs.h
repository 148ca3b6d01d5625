/*
 * Arguments objects and helpers that the scripted web view gives to event handlers. The Give
 * helpers wrap the runtime's out-parameter functions and add a forced failure. GiveDeferral makes
 * one Deferral per arguments object, at the first request. Most arguments classes derive from
 * CallLog: each getter or setter notes its name, answers from constructor values, fails where its
 * options flag says so, and leaves what handlers wrote in public fields for the raise to read
 * afterwards. WebResourceRequest and HttpRequestHeaders give each resource-request event its own
 * request object to edit.
 */
#pragma once
// The arguments objects the scripted web view hands to handlers. Each logs
// the calls made on it in order and keeps what was written, so a raise can
// report it once the handlers ran. Getters can be made to fail.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/ScriptedRecords.h"
#include "webview/WebView2.h"

namespace scripted {

class Deferral : public RuntimeClass<ICoreWebView2Deferral> {
 public:
  // Never fails; each call counts, so completing twice leaves completions at 2.
  HRESULT Complete() override {
    ++completions;
    return S_OK;
  }
  int completions = 0;
};

// The runtime API's out-parameter helpers, with the failure a test asks for:
// a failed text leaves its slot empty, a failed value leaves its slot alone.
inline HRESULT GiveText(LPWSTR* out, StringView text, bool fail = false) {
  // When failing, a null slot gives E_POINTER; otherwise the slot is set to null and the result is
  // E_FAIL.
  if (!fail) return OutText(text, out);
  if (!out) return E_POINTER;
  *out = nullptr;
  return E_FAIL;
}
template <class T>
HRESULT GiveValue(T* out, std::type_identity_t<T> value, bool fail = false) {
  // type_identity_t keeps T from being deduced from value, so T comes from the out pointer alone.
  // A forced failure never writes the slot.
  if (!fail) return Out<T>(value, out);
  return out ? E_FAIL : E_POINTER;
}
inline HRESULT GiveBool(BOOL* out, bool value, bool fail = false) {
  return GiveValue<BOOL>(out, value ? TRUE : FALSE, fail);
}
// The deferral of an arguments object, made at the first request.
inline HRESULT GiveDeferral(ComPtr<Deferral>& deferral, ICoreWebView2Deferral** out) {
  // Checked before creation, so a null out makes no Deferral.
  if (!out) return E_POINTER;
  if (!deferral) deferral = Make<Deferral>();
  return OutRef<ICoreWebView2Deferral>(deferral.Get(), out);
}

// The call log every arguments object keeps; a raise may have it copied into
// a log shared with the web view, to see the order across both.
class CallLog {
 public:
  const std::vector<std::string>& Calls() const { return calls_; }
  // Keeps a raw pointer, so the shared vector must stay alive for as long as Note can still run.
  void Mirror(std::vector<std::string>* shared) { shared_ = shared; }

 protected:
  // Appends to both logs in the same step, so the shared log keeps the order across objects.
  void Note(const char* method) {
    calls_.emplace_back(method);
    if (shared_) shared_->emplace_back(method);
  }
  // Getters that note their call before they answer.
  HRESULT NoteText(const char* method, LPWSTR* out, StringView text, bool fail = false) {
    // The note comes before the answer, so failing calls and null out pointers are logged too.
    Note(method);
    return GiveText(out, text, fail);
  }
  template <class T>
  HRESULT NoteValue(const char* method, T* out, std::type_identity_t<T> value, bool fail = false) {
    Note(method);
    return GiveValue<T>(out, value, fail);
  }
  HRESULT NoteBool(const char* method, BOOL* out, bool value, bool fail = false) {
    Note(method);
    return GiveBool(out, value, fail);
  }

 private:
  std::vector<std::string> calls_;
  std::vector<std::string>* shared_ = nullptr;
};

// Not a CallLog, so its calls go unrecorded; its getters have no failure option.
class WebResourceResponse : public RuntimeClass<ICoreWebView2WebResourceResponse> {
 public:
  WebResourceResponse(IStream* content, ScriptedResponseRecord record)
      : content_(content), record_(std::move(record)) {}
  HRESULT get_Content(IStream** content) override { return OutRef(content_.Get(), content); }
  HRESULT get_StatusCode(int* statusCode) override { return GiveValue(statusCode, record_.statusCode); }
  HRESULT get_ReasonPhrase(LPWSTR* reasonPhrase) override { return GiveText(reasonPhrase, record_.reasonPhrase); }
  const ScriptedResponseRecord& Record() const { return record_; }

 private:
  ComPtr<IStream> content_;
  ScriptedResponseRecord record_;
};

class NavigationStartingArgs : public RuntimeClass<ICoreWebView2NavigationStartingEventArgs>, public CallLog {
 public:
  NavigationStartingArgs(String uri, bool userInitiated, UINT64 id, const NavOptions& o)
      : uri_(std::move(uri)), userInitiated_(userInitiated), id_(id), options_(o) {}
  HRESULT get_Uri(LPWSTR* uri) override { return NoteText("get_Uri", uri, uri_, options_.failGetUri); }
  HRESULT get_IsUserInitiated(BOOL* v) override {
    return NoteBool("get_IsUserInitiated", v, userInitiated_, options_.failGetIsUserInitiated);
  }
  HRESULT get_IsRedirected(BOOL* v) override { return NoteBool("get_IsRedirected", v, options_.redirected); }
  // Reads FALSE until a put_Cancel succeeds.
  HRESULT get_Cancel(BOOL* v) override { return NoteValue<BOOL>("get_Cancel", v, cancel.value_or(FALSE)); }
  HRESULT put_Cancel(BOOL v) override {
    Note("put_Cancel");
    // Recorded before the failure check: with failPutCancel set, put_Cancel(TRUE) leaves
    // cancelWrites as {TRUE} and cancel empty.
    cancelWrites.push_back(v);
    if (options_.failPutCancel) return E_FAIL;
    cancel = v;
    return S_OK;
  }
  // T is deduced as UINT64 from the out pointer.
  HRESULT get_NavigationId(UINT64* id) override { return NoteValue("get_NavigationId", id, id_); }
  std::optional<BOOL> cancel;
  std::vector<BOOL> cancelWrites;

 private:
  String uri_;
  bool userInitiated_;
  UINT64 id_;
  NavOptions options_;
};

class NavigationCompletedArgs : public RuntimeClass<ICoreWebView2NavigationCompletedEventArgs>, public CallLog {
 public:
  NavigationCompletedArgs(bool success, COREWEBVIEW2_WEB_ERROR_STATUS status, UINT64 id)
      : success_(success), status_(status), id_(id) {}
  HRESULT get_IsSuccess(BOOL* v) override { return NoteBool("get_IsSuccess", v, success_); }
  HRESULT get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* s) override {
    return NoteValue("get_WebErrorStatus", s, status_);
  }
  HRESULT get_NavigationId(UINT64* id) override { return NoteValue("get_NavigationId", id, id_); }

 private:
  bool success_;
  COREWEBVIEW2_WEB_ERROR_STATUS status_;
  UINT64 id_;
};

class ContentLoadingArgs : public RuntimeClass<ICoreWebView2ContentLoadingEventArgs>, public CallLog {
 public:
  ContentLoadingArgs(UINT64 id, bool isErrorPage) : id_(id), errorPage_(isErrorPage) {}
  HRESULT get_IsErrorPage(BOOL* v) override { return NoteBool("get_IsErrorPage", v, errorPage_); }
  HRESULT get_NavigationId(UINT64* id) override { return NoteValue("get_NavigationId", id, id_); }

 private:
  UINT64 id_;
  bool errorPage_;
};

class DOMContentLoadedArgs : public RuntimeClass<ICoreWebView2DOMContentLoadedEventArgs>, public CallLog {
 public:
  explicit DOMContentLoadedArgs(UINT64 id) : id_(id) {}
  HRESULT get_NavigationId(UINT64* id) override { return NoteValue("get_NavigationId", id, id_); }

 private:
  UINT64 id_;
};

class SourceChangedArgs : public RuntimeClass<ICoreWebView2SourceChangedEventArgs>, public CallLog {
 public:
  explicit SourceChangedArgs(bool isNewDocument) : newDocument_(isNewDocument) {}
  HRESULT get_IsNewDocument(BOOL* v) override { return NoteBool("get_IsNewDocument", v, newDocument_); }

 private:
  bool newDocument_;
};

class NewWindowRequestedArgs : public RuntimeClass<ICoreWebView2NewWindowRequestedEventArgs>, public CallLog {
 public:
  NewWindowRequestedArgs(String uri, bool userInitiated, const NewWindowOptions& o)
      : uri_(std::move(uri)), userInitiated_(userInitiated), options_(o) {}
  HRESULT get_Uri(LPWSTR* uri) override { return NoteText("get_Uri", uri, uri_, options_.failGetUri); }
  // Never fails and accepts null, which clears a stored window.
  HRESULT put_NewWindow(ICoreWebView2* w) override {
    Note("put_NewWindow");
    newWindow = w;
    return S_OK;
  }
  HRESULT get_NewWindow(ICoreWebView2** w) override {
    Note("get_NewWindow");
    // Hands out null until put_NewWindow stores a window.
    return OutRef(newWindow.Get(), w);
  }
  HRESULT put_Handled(BOOL v) override {
    Note("put_Handled");
    // Logged even when refused; a refused write leaves handled unchanged.
    if (options_.failPutHandled) return E_FAIL;
    handled = v;
    return S_OK;
  }
  // Reads FALSE until a put_Handled succeeds.
  HRESULT get_Handled(BOOL* v) override { return NoteValue<BOOL>("get_Handled", v, handled.value_or(FALSE)); }
  HRESULT get_IsUserInitiated(BOOL* v) override {
    return NoteBool("get_IsUserInitiated", v, userInitiated_, options_.failGetIsUserInitiated);
  }
  std::optional<BOOL> handled;
  ComPtr<ICoreWebView2> newWindow;

 private:
  String uri_;
  bool userInitiated_;
  NewWindowOptions options_;
};

class PermissionRequestedArgs : public RuntimeClass<ICoreWebView2PermissionRequestedEventArgs>, public CallLog {
 public:
  PermissionRequestedArgs(String uri, COREWEBVIEW2_PERMISSION_KIND kind, bool userInitiated, const PermissionOptions& o)
      : uri_(std::move(uri)), kind_(kind), userInitiated_(userInitiated), options_(o) {}
  HRESULT get_Uri(LPWSTR* uri) override { return NoteText("get_Uri", uri, uri_, options_.failGetUri); }
  HRESULT get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* k) override {
    return NoteValue("get_PermissionKind", k, kind_, options_.failGetPermissionKind);
  }
  HRESULT get_IsUserInitiated(BOOL* v) override {
    return NoteBool("get_IsUserInitiated", v, userInitiated_, options_.failGetIsUserInitiated);
  }
  HRESULT get_State(COREWEBVIEW2_PERMISSION_STATE* s) override {
    // Reports the DEFAULT state until a put_State succeeds.
    return NoteValue("get_State", s, state.value_or(COREWEBVIEW2_PERMISSION_STATE_DEFAULT));
  }
  HRESULT put_State(COREWEBVIEW2_PERMISSION_STATE s) override {
    Note("put_State");
    // A refused put_State is logged but leaves state unchanged.
    if (options_.failPutState) return E_FAIL;
    state = s;
    return S_OK;
  }
  std::optional<COREWEBVIEW2_PERMISSION_STATE> state;

 private:
  String uri_;
  COREWEBVIEW2_PERMISSION_KIND kind_;
  bool userInitiated_;
  PermissionOptions options_;
};

class ProcessFailedArgs : public RuntimeClass<ICoreWebView2ProcessFailedEventArgs> {
 public:
  explicit ProcessFailedArgs(COREWEBVIEW2_PROCESS_FAILED_KIND kind) : kind_(kind) {}
  // Not a CallLog: these calls go unrecorded and cannot be made to fail.
  HRESULT get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* k) override { return GiveValue(k, kind_); }

 private:
  COREWEBVIEW2_PROCESS_FAILED_KIND kind_;
};

class ScriptDialogOpeningArgs : public RuntimeClass<ICoreWebView2ScriptDialogOpeningEventArgs>, public CallLog {
 public:
  ScriptDialogOpeningArgs(String uri, COREWEBVIEW2_SCRIPT_DIALOG_KIND kind, String message, String defaultText,
                          const ScriptDialogOptions& o)
      : uri_(std::move(uri)),
        kind_(kind),
        message_(std::move(message)),
        defaultText_(std::move(defaultText)),
        options_(o) {}
  HRESULT get_Uri(LPWSTR* uri) override { return NoteText("get_Uri", uri, uri_, options_.failGetUri); }
  HRESULT get_Kind(COREWEBVIEW2_SCRIPT_DIALOG_KIND* k) override {
    return NoteValue("get_Kind", k, kind_, options_.failGetKind);
  }
  HRESULT get_Message(LPWSTR* m) override { return NoteText("get_Message", m, message_, options_.failGetMessage); }
  HRESULT Accept() override {
    Note("Accept");
    // A refused Accept leaves accepted false, yet it still appears in the log.
    if (options_.failAccept) return E_FAIL;
    accepted = true;
    return S_OK;
  }
  HRESULT get_DefaultText(LPWSTR* t) override {
    return NoteText("get_DefaultText", t, defaultText_, options_.failGetDefaultText);
  }
  // Gives an empty string until put_ResultText succeeds; it has no failure option.
  HRESULT get_ResultText(LPWSTR* t) override { return NoteText("get_ResultText", t, resultText.value_or(String())); }
  HRESULT put_ResultText(LPCWSTR t) override {
    Note("put_ResultText");
    if (options_.failPutResultText) return E_FAIL;
    // The failure flag is checked before the null check, so a null text with failPutResultText set
    // returns E_FAIL.
    if (!t) return E_INVALIDARG;
    resultText = String(t);
    return S_OK;
  }
  HRESULT GetDeferral(ICoreWebView2Deferral** d) override {
    Note("GetDeferral");
    // Every GetDeferral call is logged, but all of them share one Deferral.
    return GiveDeferral(deferral, d);
  }
  bool accepted = false;
  std::optional<String> resultText;
  ComPtr<Deferral> deferral;

 private:
  String uri_;
  COREWEBVIEW2_SCRIPT_DIALOG_KIND kind_;
  String message_;
  String defaultText_;
  ScriptDialogOptions options_;
};

class HttpRequestHeaders : public RuntimeClass<ICoreWebView2HttpRequestHeaders> {
 public:
  HRESULT GetHeader(LPCWSTR name, LPWSTR* value) override {
    // A null name returns E_INVALIDARG without touching value.
    if (!name) return E_INVALIDARG;
    // An exact, case-sensitive match on the stored name.
    auto it = headers_.find(name);
    if (it == headers_.end()) {
      if (value) *value = nullptr;
      // A missing header nulls the slot when one is given.
      return HRESULT_FILE_NOT_FOUND;
    }
    return GiveText(value, it->second);
  }
  HRESULT SetHeader(LPCWSTR name, LPCWSTR value) override {
    if (!name || !value) return E_INVALIDARG;
    // One value per name: setting it again replaces the old value.
    headers_[name] = value;
    return S_OK;
  }

 private:
  std::map<String, String> headers_;
};

class WebResourceRequest : public RuntimeClass<ICoreWebView2WebResourceRequest> {
 public:
  WebResourceRequest(String uri, String method) : uri_(std::move(uri)), method_(std::move(method)) {}
  // Lets a test see when the last reference to the request is released.
  ~WebResourceRequest() override {
    if (onDestroyed) onDestroyed();
  }
  // Called as the last reference goes.
  std::function<void()> onDestroyed;
  HRESULT get_Uri(LPWSTR* uri) override { return GiveText(uri, uri_); }
  // Any non-null text is accepted, including an empty one.
  HRESULT put_Uri(LPCWSTR uri) override {
    if (!uri) return E_INVALIDARG;
    uri_ = uri;
    return S_OK;
  }
  HRESULT get_Method(LPWSTR* method) override { return GiveText(method, method_); }
  HRESULT put_Method(LPCWSTR method) override {
    if (!method) return E_INVALIDARG;
    method_ = method;
    return S_OK;
  }
  // Null until put_Content stores a stream.
  HRESULT get_Content(IStream** content) override { return OutRef(content_.Get(), content); }
  HRESULT put_Content(IStream* content) override {
    // Null is accepted and clears the content.
    content_ = content;
    return S_OK;
  }
  HRESULT get_Headers(ICoreWebView2HttpRequestHeaders** headers) override {
    return OutRef<ICoreWebView2HttpRequestHeaders>(headers_.Get(), headers);
  }

 private:
  String uri_;
  String method_;
  ComPtr<IStream> content_;
  // Each request creates its own header collection, and get_Headers always returns that same one.
  ComPtr<HttpRequestHeaders> headers_ = Make<HttpRequestHeaders>();
};

class WebResourceRequestedArgs : public RuntimeClass<ICoreWebView2WebResourceRequestedEventArgs>, public CallLog {
 public:
  WebResourceRequestedArgs(String uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context, const WebResourceOptions& o)
      : request_(Make<WebResourceRequest>(std::move(uri), o.method)), context_(context), options_(o) {}
  HRESULT get_Request(ICoreWebView2WebResourceRequest** r) override {
    Note("get_Request");
    // Every handler gets the same request, so edits by one handler are seen by the next.
    return OutRef<ICoreWebView2WebResourceRequest>(request_.Get(), r);
  }
  HRESULT get_Response(ICoreWebView2WebResourceResponse** r) override {
    Note("get_Response");
    // Null until a put_Response succeeds.
    return OutRef(response.Get(), r);
  }
  HRESULT put_Response(ICoreWebView2WebResourceResponse* r) override {
    Note("put_Response");
    // A refused put_Response is logged but keeps the earlier response.
    if (options_.failPutResponse) return E_FAIL;
    response = r;
    return S_OK;
  }
  HRESULT GetDeferral(ICoreWebView2Deferral** d) override {
    Note("GetDeferral");
    return GiveDeferral(deferral, d);
  }
  HRESULT get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* c) override {
    // The only getter here with a failure option.
    return NoteValue("get_ResourceContext", c, context_, options_.failGetResourceContext);
  }
  ComPtr<ICoreWebView2WebResourceResponse> response;
  ComPtr<Deferral> deferral;

 private:
  ComPtr<WebResourceRequest> request_;
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT context_;
  WebResourceOptions options_;
};

class DevToolsEventArgs : public RuntimeClass<ICoreWebView2DevToolsProtocolEventReceivedEventArgs>, public CallLog {
 public:
  explicit DevToolsEventArgs(String json) : json_(std::move(json)) {}
  HRESULT get_ParameterObjectAsJson(LPWSTR* json) override {
    return NoteText("get_ParameterObjectAsJson", json, json_);
  }

 private:
  String json_;
};

class WebMessageArgs : public RuntimeClass<ICoreWebView2WebMessageReceivedEventArgs>, public CallLog {
 public:
  WebMessageArgs(String source, String json, std::optional<String> text)
      : source_(std::move(source)), json_(std::move(json)), text_(std::move(text)) {}
  HRESULT get_Source(LPWSTR* source) override { return NoteText("get_Source", source, source_); }
  HRESULT get_WebMessageAsJson(LPWSTR* json) override { return NoteText("get_WebMessageAsJson", json, json_); }
  HRESULT TryGetWebMessageAsString(LPWSTR* text) override {
    Note("TryGetWebMessageAsString");
    // With no text given, the call is still logged, the slot is set to null and the result is
    // E_INVALIDARG.
    if (!text_) {
      if (text) *text = nullptr;
      return E_INVALIDARG;
    }
    return GiveText(text, *text_);
  }

 private:
  String source_;
  String json_;
  std::optional<String> text_;
};

}  // namespace scripted
