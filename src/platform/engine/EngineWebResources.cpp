// Web resource requests: the interceptor hands the requests that match a
// registered filter to the host; a response the host puts blocks the request.
#include "engine/EngineWebResources.h"

#include <QWebEnginePage>
#include <QWebEngineUrlRequestInfo>

#include "engine/EngineRequestInterceptor.h"
#include "engine/EngineWebResourceArgs.h"
#include "engine/EngineWebResourceRequest.h"
#include "qt/QtText.h"

namespace {

// Maps Qt's resource type onto the WebView2 context that filters are registered with. Frames and
// navigation preloads count as documents, and every worker kind counts as script. Any type not
// listed falls to OTHER, so a filter for OTHER also catches those types.
COREWEBVIEW2_WEB_RESOURCE_CONTEXT ResourceContext(QWebEngineUrlRequestInfo::ResourceType type) {
  switch (type) {
    case QWebEngineUrlRequestInfo::ResourceTypeMainFrame:
    case QWebEngineUrlRequestInfo::ResourceTypeSubFrame:
    case QWebEngineUrlRequestInfo::ResourceTypeNavigationPreloadMainFrame:
    case QWebEngineUrlRequestInfo::ResourceTypeNavigationPreloadSubFrame:
      return COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT;
    case QWebEngineUrlRequestInfo::ResourceTypeStylesheet: return COREWEBVIEW2_WEB_RESOURCE_CONTEXT_STYLESHEET;
    case QWebEngineUrlRequestInfo::ResourceTypeImage:
    case QWebEngineUrlRequestInfo::ResourceTypeFavicon: return COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE;
    case QWebEngineUrlRequestInfo::ResourceTypeMedia: return COREWEBVIEW2_WEB_RESOURCE_CONTEXT_MEDIA;
    case QWebEngineUrlRequestInfo::ResourceTypeFontResource: return COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FONT;
    case QWebEngineUrlRequestInfo::ResourceTypeScript:
    case QWebEngineUrlRequestInfo::ResourceTypeWorker:
    case QWebEngineUrlRequestInfo::ResourceTypeSharedWorker:
    case QWebEngineUrlRequestInfo::ResourceTypeServiceWorker: return COREWEBVIEW2_WEB_RESOURCE_CONTEXT_SCRIPT;
    // Chromium reports fetch() and XMLHttpRequest alike.
    case QWebEngineUrlRequestInfo::ResourceTypeXhr: return COREWEBVIEW2_WEB_RESOURCE_CONTEXT_XML_HTTP_REQUEST;
    default: return COREWEBVIEW2_WEB_RESOURCE_CONTEXT_OTHER;
  }
}

}  // namespace

EngineWebResources::EngineWebResources(ICoreWebView2* sender, WebViewEventLists& events, QWebEnginePage* page)
    : sender_(sender), events_(events) {
  // The callback captures this, so the interceptor is deleted in the destructor along with this
  // helper.
  interceptor_ = new EngineRequestInterceptor([this](QWebEngineUrlRequestInfo& info) { Intercept(info); });
  page->setUrlRequestInterceptor(interceptor_);
}

EngineWebResources::~EngineWebResources() { delete interceptor_; }

void EngineWebResources::Detach() {
  // Intercept returns on attached_ alone, even if the interceptor still calls it.
  attached_ = false;
  interceptor_->Detach();
}

HRESULT EngineWebResources::AddFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  if (!uri) return E_POINTER;
  filters_.Add(ToQString(uri), context);
  return S_OK;
}

HRESULT EngineWebResources::RemoveFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  if (!uri) return E_POINTER;
  // The filter set's result is passed on unchanged, so removing a filter that was never added
  // fails as the filter set decides.
  return filters_.Remove(ToQString(uri), context);
}

void EngineWebResources::Intercept(QWebEngineUrlRequestInfo& info) {
  // These early returns avoid any string work when nothing is attached, no filter is registered or
  // no handler listens.
  if (!attached_ || filters_.Empty() || events_.WebResourceRequested.Empty()) return;
  // The fully encoded form is used both for filter matching and for the address the host sees.
  const QString url = info.requestUrl().toString(QUrl::FullyEncoded);
  const auto context = ResourceContext(info.resourceType());
  if (!filters_.Matches(url, context)) return;

  auto request =
      Make<EngineWebResourceRequest>(FromQString(url), FromQString(QString::fromLatin1(info.requestMethod())));
  auto args = Make<EngineWebResourceRequestedArgs>(request.Get(), context);
  // The event is raised synchronously, so the host's edits to the request and args are read right
  // after it.
  events_.WebResourceRequested.Raise(sender_, args.Get());

  // Qt 6.4 cannot answer with a response of its own: an answered request is
  // blocked, so the page sees a failed load and nothing reaches the network.
  if (args->Response()) {
    info.block(true);
    return;
  }
  // Redirects only after an explicit put_Uri, even when the host set the same address.
  if (request->UriChanged()) info.redirect(QUrl(ToQString(request->Uri())));
  // Only the headers the host set or changed are written, each name and value converted to UTF-8
  // bytes.
  for (const auto& [name, value] : request->HeaderObject()->Changed())
    info.setHttpHeader(ToQString(name).toUtf8(), ToQString(value).toUtf8());
}
