#pragma once
// A web resource request as the host sees it: address, method, body and
// headers. Changes are read back by whoever owns the real request.
#include "engine/EngineHttpRequestHeaders.h"
#include "webview/WebView2.h"

class EngineWebResourceRequest : public RuntimeClass<ICoreWebView2WebResourceRequest> {
 public:
  EngineWebResourceRequest(String uri, String method);

  HRESULT get_Uri(LPWSTR* uri) override;
  HRESULT put_Uri(LPCWSTR uri) override;
  HRESULT get_Method(LPWSTR* method) override;
  HRESULT put_Method(LPCWSTR method) override;
  HRESULT get_Content(IStream** content) override;
  HRESULT put_Content(IStream* content) override;
  HRESULT get_Headers(ICoreWebView2HttpRequestHeaders** headers) override;

  const String& Uri() const { return uri_; }
  bool UriChanged() const { return uriChanged_; }
  const String& Method() const { return method_; }
  IStream* Content() const { return content_.Get(); }
  EngineHttpRequestHeaders* HeaderObject() const { return headers_.Get(); }

 private:
  String uri_;
  String method_;
  bool uriChanged_ = false;
  ComPtr<IStream> content_;
  ComPtr<EngineHttpRequestHeaders> headers_;
};
