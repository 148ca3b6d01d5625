/*
 * Declares a response whose values are stored once by the constructor and read back through the
 * interface getters or Headers().
 */
#pragma once
// A response the host builds for a web resource request.
#include "webview/WebView2.h"

class EngineWebResourceResponse : public RuntimeClass<ICoreWebView2WebResourceResponse> {
 public:
  EngineWebResourceResponse(IStream* content, int statusCode, String reasonPhrase, String headers);

  HRESULT get_Content(IStream** content) override;
  HRESULT get_StatusCode(int* statusCode) override;
  HRESULT get_ReasonPhrase(LPWSTR* reasonPhrase) override;

  const String& Headers() const { return headers_; }

 private:
  ComPtr<IStream> content_;
  // Stored as given, with no range check.
  int statusCode_;
  String reasonPhrase_;
  String headers_;
};
