/*
 * Implements the environment the host creates web views through. Controller creation looks up the
 * host widget from the parent HWND and then waits for the event loop before building an
 * EngineWebView and an EngineController on that widget. The factory methods build standalone
 * response, request and print-settings objects, each checking its out pointer first and clearing
 * it before other checks, so a failed call leaves null behind. The shared profile handle and the
 * options are only stored here, to be read back by the views built on this environment.
 */
#include "engine/EngineEnvironment.h"

#include <QtWebEngineCore/qtwebenginecoreglobal.h>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "engine/EngineController.h"
#include "engine/EngineOut.h"
#include "engine/EngineWebResourceRequest.h"
#include "engine/EngineWebResourceResponse.h"
#include "engine/EngineWebView.h"
#include "qt/WindowHandle.h"
#include "webview/PrintSettings.h"

// Both arguments are moved in; the handle is shared with its other holders, and the profile it
// points at may be null later, which controller creation checks.
EngineEnvironment::EngineEnvironment(std::shared_ptr<EngineProfileStore::Handle> profile,
                                     TWebViewEnvironmentOptions options)
    : profile_(std::move(profile)), options_(std::move(options)) {}

HRESULT EngineEnvironment::CreateCoreWebView2Controller(
    HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
  if (!handler) return E_POINTER;
  // A parent that maps to no Qt widget fails at once, before anything is queued, so the handler is
  // never called in that case.
  QWidget* host = WindowHandle::Find(parent);
  if (!host) return E_INVALIDARG;

  // The lambda runs after this call has returned, so the environment and handler are held by
  // reference count, and the widget through QPointer, which reads null if the widget is destroyed
  // meanwhile.
  ComPtr<EngineEnvironment> self(this);
  ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> done(handler);
  QPointer<QWidget> hostGuard(host);
  // The completion never runs inside the call.
  QTimer::singleShot(0, [self, done, hostGuard] {
    // The call itself has already returned S_OK, so a host widget or profile gone since then is
    // reported only through the handler, as E_ABORT with no controller.
    if (!hostGuard || !self->Profile()) {
      done->Invoke(E_ABORT, nullptr);
      return;
    }
    // The view is made first because the controller wraps it; both get the same host widget.
    auto webView = Make<EngineWebView>(self.Get(), hostGuard.data());
    auto controller = Make<EngineController>(webView.Get(), hostGuard.data());
    done->Invoke(S_OK, controller.Get());
  });
  return S_OK;
}

HRESULT EngineEnvironment::CreateWebResourceResponse(IStream* content, int statusCode, LPCWSTR reasonPhrase,
                                                     LPCWSTR headers, ICoreWebView2WebResourceResponse** response) {
  if (!response) return E_POINTER;
  *response = nullptr;
  // Only three-digit status codes pass: 99 and 1000 fail, while 200 and 999 pass. A null reason or
  // null headers become empty strings.
  if (statusCode < 100 || statusCode > 999) return E_INVALIDARG;
  auto made = Make<EngineWebResourceResponse>(content, statusCode, reasonPhrase ? String(reasonPhrase) : String(),
                                              headers ? String(headers) : String());
  *response = made.Detach();
  return S_OK;
}

HRESULT EngineEnvironment::get_BrowserVersionString(LPWSTR* version) {
  // Reports the Chromium version Qt WebEngine is built on, not the Qt version.
  return OutText(QString::fromLatin1(qWebEngineChromiumVersion()), version);
}

HRESULT EngineEnvironment::CreatePrintSettings(ICoreWebView2PrintSettings** printSettings) {
  if (!printSettings) return E_POINTER;
  *printSettings = Make<PrintSettingsObject>().Detach();
  return S_OK;
}

HRESULT EngineEnvironment::CreateWebResourceRequest(LPCWSTR uri, LPCWSTR method, IStream* postData, LPCWSTR headers,
                                                    ICoreWebView2WebResourceRequest** request) {
  if (!request) return E_POINTER;
  *request = nullptr;
  // A null or empty URI or method is refused; the URI and method are checked further only when the
  // request is navigated to.
  if (!uri || !*uri || !method || !*method) return E_INVALIDARG;
  auto made = Make<EngineWebResourceRequest>(String(uri), String(method));
  made->put_Content(postData);
  // "Name: value" lines separated by CR LF; a line without a name is ignored.
  const QStringList lines = ToQString(headers).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  for (const QString& line : lines) {
    const qsizetype colon = line.indexOf(u':');
    // colon <= 0 skips lines with no colon (-1) and lines that start with one (0), such as ": x";
    // "Accept: a:b" splits at the first colon into "Accept" and "a:b".
    if (colon <= 0) continue;
    // Seed rather than SetHeader, so these initial headers are not recorded as the host's changes;
    // a name already seeded has its value replaced and keeps its first position.
    made->HeaderObject()->Seed(FromQString(line.left(colon).trimmed()), FromQString(line.mid(colon + 1).trimmed()));
  }
  *request = made.Detach();
  return S_OK;
}
