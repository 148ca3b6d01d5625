// Web resource requests: the interceptor hands the requests that match a
// registered filter to the host; a response the host puts blocks the request.
#include <QWebEngineUrlRequestInfo>

#include "engine/EngineText.h"
#include "engine/EngineWebResourceArgs.h"
#include "engine/EngineWebResourceRequest.h"
#include "engine/EngineWebView.h"

namespace {

COREWEBVIEW2_WEB_RESOURCE_CONTEXT ResourceContext(QWebEngineUrlRequestInfo::ResourceType type) {
  switch (type) {
    case QWebEngineUrlRequestInfo::ResourceTypeMainFrame:
    case QWebEngineUrlRequestInfo::ResourceTypeSubFrame:
    case QWebEngineUrlRequestInfo::ResourceTypeNavigationPreloadMainFrame:
    case QWebEngineUrlRequestInfo::ResourceTypeNavigationPreloadSubFrame:
      return COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT;
    case QWebEngineUrlRequestInfo::ResourceTypeStylesheet: return COREWEBVIEW2_WEB_RESOURCE_CONTEXT_STYLESHEET;
    case QWebEngineUrlRequestInfo::ResourceTypeImage:
    case QWebEngineUrlRequestInfo::ResourceTypeFavicon:
      return COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE;
    case QWebEngineUrlRequestInfo::ResourceTypeMedia: return COREWEBVIEW2_WEB_RESOURCE_CONTEXT_MEDIA;
    case QWebEngineUrlRequestInfo::ResourceTypeFontResource: return COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FONT;
    case QWebEngineUrlRequestInfo::ResourceTypeScript:
    case QWebEngineUrlRequestInfo::ResourceTypeWorker:
    case QWebEngineUrlRequestInfo::ResourceTypeSharedWorker:
    case QWebEngineUrlRequestInfo::ResourceTypeServiceWorker:
      return COREWEBVIEW2_WEB_RESOURCE_CONTEXT_SCRIPT;
    // Chromium reports fetch() and XMLHttpRequest alike.
    case QWebEngineUrlRequestInfo::ResourceTypeXhr: return COREWEBVIEW2_WEB_RESOURCE_CONTEXT_XML_HTTP_REQUEST;
    default: return COREWEBVIEW2_WEB_RESOURCE_CONTEXT_OTHER;
  }
}

// '*' stands for any run of characters, everything else for itself.
bool WildcardMatch(QStringView pattern, QStringView text) {
  qsizetype p = 0, t = 0, star = -1, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star >= 0) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

}  // namespace

HRESULT EngineWebView::AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  RETURN_IF_FAILED(Alive());
  if (!uri) return E_POINTER;
  filters_.push_back({ToQString(uri), context});
  return S_OK;
}

HRESULT EngineWebView::RemoveWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  RETURN_IF_FAILED(Alive());
  if (!uri) return E_POINTER;
  const QString pattern = ToQString(uri);
  for (auto it = filters_.begin(); it != filters_.end(); ++it) {
    if (it->pattern == pattern && it->context == context) {
      filters_.erase(it);
      return S_OK;
    }
  }
  return HRESULT_FILE_NOT_FOUND;
}

bool EngineWebView::MatchesFilter(const QString& url, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) const {
  for (const auto& f : filters_) {
    if (f.context != COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL && f.context != context) continue;
    if (WildcardMatch(f.pattern, url)) return true;
  }
  return false;
}

void EngineWebView::OnInterceptRequest(QWebEngineUrlRequestInfo& info) {
  if (!page_ || filters_.empty() || events_.WebResourceRequested.Empty()) return;
  const QString url = info.requestUrl().toString(QUrl::FullyEncoded);
  const auto context = ResourceContext(info.resourceType());
  if (!MatchesFilter(url, context)) return;

  auto request = Make<EngineWebResourceRequest>(FromQString(url), FromQString(QString::fromLatin1(info.requestMethod())));
  auto args = Make<EngineWebResourceRequestedArgs>(request.Get(), context);
  events_.WebResourceRequested.Raise(static_cast<ICoreWebView2*>(this), args.Get());

  // Qt 6.4 cannot answer with a response of its own: an answered request is
  // blocked, so the page sees a failed load and nothing reaches the network.
  if (args->Response()) {
    info.block(true);
    return;
  }
  if (request->UriChanged()) info.redirect(QUrl(ToQString(request->Uri())));
  for (const auto& [name, value] : request->HeaderObject()->Changed())
    info.setHttpHeader(ToQString(name).toUtf8(), ToQString(value).toUtf8());
}
