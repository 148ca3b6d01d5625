// Scripts the host runs in the page's main world.
#include <QPointer>
#include <QWebEngineScript>

#include "engine/EnginePage.h"
#include "engine/EngineScriptResult.h"
#include "engine/EngineWebView.h"
#include "qt/QtText.h"

HRESULT EngineWebView::ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) {
  RETURN_IF_FAILED(Alive());
  if (!script) return E_POINTER;
  const QString source = ToQString(script);
  // Without a handler the script runs unwrapped and its result is dropped.
  if (!handler) {
    page_->runJavaScript(source, QWebEngineScript::MainWorld);
    return S_OK;
  }
  // The handler is held by callbacks that run after this call has returned.
  ComPtr<ICoreWebView2ExecuteScriptCompletedHandler> done(handler);
  // If the web view's context or the page is destroyed before the result arrives, the handler
  // still gets one call, with E_ABORT and "null".
  QPointer<QObject> alive(context_);
  QPointer<EnginePage> page(page_);
  // The wrapped script answers 'j' plus JSON, or 'c' when eval is refused; the raw source is kept
  // for that fallback.
  page_->runJavaScript(EngineScriptResult::Wrap(source), QWebEngineScript::MainWorld,
                       [done, alive, page, source](const QVariant& v) {
                         if (!alive || !page) {
                           done->Invoke(E_ABORT, u"null");
                           return;
                         }
                         bool refused = false;
                         const QString json = EngineScriptResult::Unwrap(v, &refused);
                         if (!refused) {
                           done->Invoke(S_OK, FromQString(json).c_str());
                           return;
                         }
                         // The page forbids eval: run the script itself and convert what Qt
                         // hands back.
                         page->runJavaScript(source, QWebEngineScript::MainWorld, [done](const QVariant& raw) {
                           done->Invoke(S_OK, FromQString(EngineScriptResult::VariantToJson(raw)).c_str());
                         });
                       });
  return S_OK;
}
