/*
 * Argument objects for the runtime's navigation events, each built with fixed values and handing
 * them out through the runtime's getters. Only the starting arguments take a write: put_Cancel
 * keeps a handler's answer, and Cancelled reads it back as a plain bool once the handlers have
 * run.
 */
#pragma once
// Arguments of the navigation events; each lives for one raise.
#include "webview/WebView2.h"

class EngineNavigationStartingArgs : public RuntimeClass<ICoreWebView2NavigationStartingEventArgs> {
 public:
  // The address is taken by value and moved in. The id is the navigation's id, which the other
  // navigation arguments also answer.
  EngineNavigationStartingArgs(String uri, bool userInitiated, bool redirected, UINT64 id)
      : uri_(std::move(uri)), userInitiated_(userInitiated), redirected_(redirected), id_(id) {}
  HRESULT get_Uri(LPWSTR* uri) override { return OutText(uri_, uri); }
  HRESULT get_IsUserInitiated(BOOL* v) override { return OutBool(userInitiated_, v); }
  HRESULT get_IsRedirected(BOOL* v) override { return OutBool(redirected_, v); }
  HRESULT get_Cancel(BOOL* v) override { return OutBool(cancel_, v); }
  HRESULT put_Cancel(BOOL v) override {
    // Any nonzero BOOL counts as a cancel. For example, put_Cancel(2) makes Cancelled() true, and
    // get_Cancel then answers TRUE.
    cancel_ = v != FALSE;
    return S_OK;
  }
  HRESULT get_NavigationId(UINT64* id) override { return Out(id_, id); }
  bool Cancelled() const { return cancel_; }

 private:
  String uri_;
  bool userInitiated_;
  bool redirected_;
  UINT64 id_;
  // Starts false, so the navigation goes ahead unless some handler sets Cancel.
  bool cancel_ = false;
};

class EngineNavigationCompletedArgs : public RuntimeClass<ICoreWebView2NavigationCompletedEventArgs> {
 public:
  EngineNavigationCompletedArgs(bool success, COREWEBVIEW2_WEB_ERROR_STATUS status, UINT64 id)
      : success_(success), status_(status), id_(id) {}
  HRESULT get_IsSuccess(BOOL* v) override { return OutBool(success_, v); }
  HRESULT get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* s) override { return Out(status_, s); }
  HRESULT get_NavigationId(UINT64* id) override { return Out(id_, id); }

 private:
  bool success_;
  COREWEBVIEW2_WEB_ERROR_STATUS status_;
  UINT64 id_;
};

class EngineContentLoadingArgs : public RuntimeClass<ICoreWebView2ContentLoadingEventArgs> {
 public:
  EngineContentLoadingArgs(bool errorPage, UINT64 id) : errorPage_(errorPage), id_(id) {}
  HRESULT get_IsErrorPage(BOOL* v) override { return OutBool(errorPage_, v); }
  HRESULT get_NavigationId(UINT64* id) override { return Out(id_, id); }

 private:
  bool errorPage_;
  UINT64 id_;
};

class EngineSourceChangedArgs : public RuntimeClass<ICoreWebView2SourceChangedEventArgs> {
 public:
  // True when the change brings a new document, not just a new address within the same one.
  explicit EngineSourceChangedArgs(bool newDocument) : newDocument_(newDocument) {}
  HRESULT get_IsNewDocument(BOOL* v) override { return OutBool(newDocument_, v); }

 private:
  bool newDocument_;
};

class EngineDOMContentLoadedArgs : public RuntimeClass<ICoreWebView2DOMContentLoadedEventArgs> {
 public:
  // Only the navigation id is carried. Whatever else the event tells comes from the page itself.
  explicit EngineDOMContentLoadedArgs(UINT64 id) : id_(id) {}
  HRESULT get_NavigationId(UINT64* id) override { return Out(id_, id); }

 private:
  UINT64 id_;
};
