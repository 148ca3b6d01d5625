#include "engine/EngineWebResourceRequest.h"

EngineWebResourceRequest::EngineWebResourceRequest(String uri, String method)
    : uri_(std::move(uri)), method_(std::move(method)), headers_(Make<EngineHttpRequestHeaders>()) {}

HRESULT EngineWebResourceRequest::get_Uri(LPWSTR* uri) {
  if (!uri) return E_POINTER;
  *uri = CoTaskMemDup(uri_);
  return *uri ? S_OK : E_OUTOFMEMORY;
}

HRESULT EngineWebResourceRequest::put_Uri(LPCWSTR uri) {
  if (!uri || !*uri) return E_INVALIDARG;
  uri_ = uri;
  uriChanged_ = true;
  return S_OK;
}

HRESULT EngineWebResourceRequest::get_Method(LPWSTR* method) {
  if (!method) return E_POINTER;
  *method = CoTaskMemDup(method_);
  return *method ? S_OK : E_OUTOFMEMORY;
}

HRESULT EngineWebResourceRequest::put_Method(LPCWSTR method) {
  if (!method || !*method) return E_INVALIDARG;
  method_ = method;
  return S_OK;
}

HRESULT EngineWebResourceRequest::get_Content(IStream** content) {
  if (!content) return E_POINTER;
  *content = content_.Get();
  if (*content) (*content)->AddRef();
  return S_OK;
}

HRESULT EngineWebResourceRequest::put_Content(IStream* content) {
  content_ = content;
  return S_OK;
}

HRESULT EngineWebResourceRequest::get_Headers(ICoreWebView2HttpRequestHeaders** headers) {
  if (!headers) return E_POINTER;
  *headers = headers_.Get();
  (*headers)->AddRef();
  return S_OK;
}
