// Web messages between the host and the page's window.chrome.webview.
#include <QTimer>
#include <QWebEngineScript>

#include "engine/EngineMessageArgs.h"
#include "engine/EngineNavigation.h"
#include "engine/EnginePage.h"
#include "engine/EngineSettings.h"
#include "engine/EngineWebMessages.h"
#include "engine/EngineWebView.h"
#include "qt/QtText.h"

// Raised from the event loop, not inside the page's console callback.
void EngineWebView::OnWebMessage(const QString& body) {
  QString json, text;
  bool isString = false;
  // A report that does not parse is dropped before anything else is checked.
  if (!EngineWebMessages::Parse(body, &json, &isString, &text)) return;
  // Nothing is raised without a page, with web messages off, or when no handler is registered.
  if (!page_ || !settings_->WebMessageEnabled() || events_.WebMessageReceived.Empty()) return;
  // The args take the page's source now, at report time, not when the deferred raise runs.
  auto args = Make<EngineWebMessageArgs>(SourceText(page_->url(), navigation_->StringDocument()), json, isString, text);
  // Bound to context_, so the raise is dropped if the context is destroyed first.
  QTimer::singleShot(0, context_, [this, args] {
    events_.WebMessageReceived.Raise(static_cast<ICoreWebView2*>(this),
                                     static_cast<ICoreWebView2WebMessageReceivedEventArgs*>(args.Get()));
  });
}

HRESULT EngineWebView::PostWebMessageAsJson(LPCWSTR json) {
  RETURN_IF_FAILED(Alive());
  const QString script = EngineWebMessages::PostScript(ToQString(json));
  if (script.isEmpty()) return E_INVALIDARG;
  // With web messages off, valid JSON is accepted but not delivered.
  if (!settings_->WebMessageEnabled()) return S_OK;
  page_->runJavaScript(script, QWebEngineScript::MainWorld);
  return S_OK;
}
