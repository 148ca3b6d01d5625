/*
 * Backs the request object that WebResourceRequested handlers receive. The getters copy out the
 * current values, and the setters record the host's edits. After the event, the owner reads the
 * edits back through the header's accessors.
 */
#include "engine/EngineWebResourceRequest.h"

EngineWebResourceRequest::EngineWebResourceRequest(String uri, String method)
    : uri_(std::move(uri)), method_(std::move(method)), headers_(Make<EngineHttpRequestHeaders>()) {}

HRESULT EngineWebResourceRequest::get_Uri(LPWSTR* uri) { return OutText(uri_, uri); }

HRESULT EngineWebResourceRequest::put_Uri(LPCWSTR uri) {
  // Null or empty input is refused; only this setter raises uriChanged_, which Intercept checks
  // before it redirects.
  if (!uri || !*uri) return E_INVALIDARG;
  uri_ = uri;
  uriChanged_ = true;
  return S_OK;
}

HRESULT EngineWebResourceRequest::get_Method(LPWSTR* method) { return OutText(method_, method); }

HRESULT EngineWebResourceRequest::put_Method(LPCWSTR method) {
  if (!method || !*method) return E_INVALIDARG;
  method_ = method;
  return S_OK;
}

HRESULT EngineWebResourceRequest::get_Content(IStream** content) { return OutRef(content_.Get(), content); }

HRESULT EngineWebResourceRequest::put_Content(IStream* content) {
  // A null stream is accepted and clears the body.
  content_ = content;
  return S_OK;
}

HRESULT EngineWebResourceRequest::get_Headers(ICoreWebView2HttpRequestHeaders** headers) {
  return OutRef<ICoreWebView2HttpRequestHeaders>(headers_.Get(), headers);
}
