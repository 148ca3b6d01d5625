#pragma once
// Arguments of a web resource request; they live for one raise, while the
// request waits in the interceptor.
#include "engine/EngineWebResourceRequest.h"
#include "webview/WebView2.h"

class EngineWebResourceRequestedArgs : public RuntimeClass<ICoreWebView2WebResourceRequestedEventArgs> {
 public:
  EngineWebResourceRequestedArgs(EngineWebResourceRequest* request, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context)
      : request_(request), context_(context) {}
  HRESULT get_Request(ICoreWebView2WebResourceRequest** request) override {
    return OutRef<ICoreWebView2WebResourceRequest>(request_.Get(), request);
  }
  HRESULT get_Response(ICoreWebView2WebResourceResponse** response) override {
    return OutRef(response_.Get(), response);
  }
  HRESULT put_Response(ICoreWebView2WebResourceResponse* response) override {
    response_ = response;
    return S_OK;
  }
  // The interceptor answers synchronously; a deferred answer cannot be given.
  HRESULT GetDeferral(ICoreWebView2Deferral** deferral) override {
    if (deferral) *deferral = nullptr;
    return E_NOTIMPL;
  }
  HRESULT get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) override { return Out(context_, context); }
  ICoreWebView2WebResourceResponse* Response() const { return response_.Get(); }

 private:
  ComPtr<EngineWebResourceRequest> request_;
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT context_;
  ComPtr<ICoreWebView2WebResourceResponse> response_;
};
