#pragma once
// Web resource requests: the page's interceptor hands the requests that match
// a filter the host registered to the host; a response the host puts blocks
// the request.
#include "engine/EngineResourceFilters.h"
#include "webview/EventList.h"
#include "webview/WebView2.h"

class EngineRequestInterceptor;
class QWebEnginePage;
class QWebEngineUrlRequestInfo;

class EngineWebResources {
 public:
  // Sets the page's interceptor; the page must go before this helper.
  EngineWebResources(ICoreWebView2* sender, WebViewEventLists& events, QWebEnginePage* page);
  ~EngineWebResources();
  EngineWebResources(const EngineWebResources&) = delete;
  EngineWebResources& operator=(const EngineWebResources&) = delete;

  // The page is going: no request reaches the host any more.
  void Detach();

  HRESULT AddFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context);
  HRESULT RemoveFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context);

 private:
  void Intercept(QWebEngineUrlRequestInfo& info);

  ICoreWebView2* sender_;
  WebViewEventLists& events_;
  bool attached_ = true;
  EngineRequestInterceptor* interceptor_ = nullptr;
  EngineResourceFilters filters_;
};
