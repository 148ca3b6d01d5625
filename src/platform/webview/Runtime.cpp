// The process's one runtime entry point: the factory the program (or a test)
// installed.
#include "webview/WebView2.h"

namespace {
TWebViewEnvironmentFactory& Factory() {
  static TWebViewEnvironmentFactory factory;
  return factory;
}
TWebViewVersionQuery& VersionQuery() {
  static TWebViewVersionQuery query;
  return query;
}
}  // namespace

void SetWebViewEnvironmentFactory(TWebViewEnvironmentFactory factory) { Factory() = std::move(factory); }

HRESULT CreateCoreWebView2EnvironmentWithOptions(const TWebViewEnvironmentOptions& options,
                                                 ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  // No runtime installed is the case of no runtime found.
  if (!Factory()) return HRESULT_FILE_NOT_FOUND;
  return Factory()(options, handler);
}

void SetWebViewVersionQuery(TWebViewVersionQuery query) { VersionQuery() = std::move(query); }

HRESULT GetAvailableCoreWebView2BrowserVersionString(LPCWSTR browserExecutableFolder, LPWSTR* version) {
  if (!version) return E_POINTER;
  *version = nullptr;
  if (!VersionQuery()) return HRESULT_FILE_NOT_FOUND;
  const String found = VersionQuery()(browserExecutableFolder ? String(browserExecutableFolder) : String());
  if (found.empty()) return HRESULT_FILE_NOT_FOUND;
  *version = CoTaskMemDup(found);
  return *version ? S_OK : E_OUTOFMEMORY;
}
