#pragma once
// The headers of a web resource request, as the host reads and changes them.
#include <utility>
#include <vector>

#include "webview/WebView2.h"

class EngineHttpRequestHeaders : public RuntimeClass<ICoreWebView2HttpRequestHeaders> {
 public:
  HRESULT GetHeader(LPCWSTR name, LPWSTR* value) override;
  HRESULT SetHeader(LPCWSTR name, LPCWSTR value) override;

  // Headers the host set, in the order it set them.
  const std::vector<std::pair<String, String>>& Changed() const { return changed_; }
  void Seed(String name, String value);
  // Every header, in the order first set.
  const std::vector<std::pair<String, String>>& All() const { return headers_; }

 private:
  std::vector<std::pair<String, String>>::iterator Find(StringView name);
  std::vector<std::pair<String, String>> headers_;
  std::vector<std::pair<String, String>> changed_;
};
