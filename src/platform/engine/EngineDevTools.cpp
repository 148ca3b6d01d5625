// The DevTools window and the DevTools protocol, both served by one front end
// that the engine attaches to the page (see EngineDevToolsChannel).
#include <QWebEngineView>

#include "engine/EngineDevToolsChannel.h"
#include "engine/EnginePage.h"
#include "engine/EngineSettings.h"
#include "engine/EngineText.h"
#include "engine/EngineWebView.h"

EngineDevToolsChannel* EngineWebView::DevToolsChannel(bool withUi) {
  if (!devToolsChannel_)
    devToolsChannel_ = std::make_unique<EngineDevToolsChannel>(page_, profile_->profile,
                                                               static_cast<ICoreWebView2*>(this), withUi);
  return devToolsChannel_.get();
}

HRESULT EngineWebView::GetDevToolsProtocolEventReceiver(LPCWSTR eventName,
                                                        ICoreWebView2DevToolsProtocolEventReceiver** receiver) {
  RETURN_IF_FAILED(Alive());
  if (!receiver) return E_POINTER;
  *receiver = nullptr;
  const QString name = ToQString(eventName);
  if (name.isEmpty()) return E_INVALIDARG;
  *receiver = DevToolsChannel(false)->Receiver(name).Detach();
  return S_OK;
}

HRESULT EngineWebView::CallDevToolsProtocolMethod(LPCWSTR method, LPCWSTR paramsJson,
                                                  ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* h) {
  RETURN_IF_FAILED(Alive());
  const QString name = ToQString(method);
  if (name.isEmpty()) return E_INVALIDARG;
  return DevToolsChannel(false)->Call(name, ToQString(paramsJson), h);
}

// The window shows the channel's own front end, which then runs its UI; when
// the window closes the front end stays and keeps serving subscriptions.
HRESULT EngineWebView::OpenDevToolsWindow() {
  RETURN_IF_FAILED(Alive());
  if (!settings_->DevToolsEnabled()) return S_OK;
  if (!devTools_) {
    devTools_ = new QWebEngineView;
    devTools_->setAttribute(Qt::WA_DeleteOnClose);
    devTools_->setPage(DevToolsChannel(true)->ShowFrontEnd());
    devTools_->setWindowTitle(QStringLiteral("DevTools"));
    devTools_->resize(900, 600);
  }
  devTools_->show();
  devTools_->raise();
  devTools_->activateWindow();
  return S_OK;
}
