/*
 * Declares the environment as a COM runtime class over ICoreWebView2Environment6 that holds a
 * shared profile handle and its creation options. Views and controllers built on it reach the Qt
 * profile and the options through its accessors.
 */
#pragma once
// The environment: one persistent profile (the user-data folder) shared by
// every web view created on it.
#include <memory>

#include "engine/EngineProfileStore.h"
#include "webview/WebView2.h"

class QWebEngineProfile;

class EngineEnvironment : public RuntimeClass<ICoreWebView2Environment6> {
 public:
  EngineEnvironment(std::shared_ptr<EngineProfileStore::Handle> profile, TWebViewEnvironmentOptions options);

  HRESULT CreateCoreWebView2Controller(HWND parent,
                                       ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override;
  HRESULT CreateWebResourceResponse(IStream* content, int statusCode, LPCWSTR reasonPhrase, LPCWSTR headers,
                                    ICoreWebView2WebResourceResponse** response) override;
  HRESULT get_BrowserVersionString(LPWSTR* version) override;
  HRESULT CreatePrintSettings(ICoreWebView2PrintSettings** printSettings) override;
  HRESULT CreateWebResourceRequest(LPCWSTR uri, LPCWSTR method, IStream* postData, LPCWSTR headers,
                                   ICoreWebView2WebResourceRequest** request) override;

  // Goes through the shared handle on each call, so it returns null once the handle no longer has
  // a profile; controller creation checks for that.
  QWebEngineProfile* Profile() const { return profile_->profile; }
  const std::shared_ptr<EngineProfileStore::Handle>& ProfileHandle() const { return profile_; }
  const TWebViewEnvironmentOptions& Options() const { return options_; }

 private:
  std::shared_ptr<EngineProfileStore::Handle> profile_;
  TWebViewEnvironmentOptions options_;
};
