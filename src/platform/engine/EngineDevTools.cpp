// The DevTools window and the DevTools protocol, both served by one front end
// that the engine attaches to the page (see EngineDevToolsChannel).
#include "engine/EngineDevTools.h"

#include <QWebEngineView>

#include "engine/EngineDevToolsChannel.h"
#include "engine/EnginePage.h"
#include "engine/EngineSettings.h"
#include "engine/EngineWebView.h"
#include "qt/QtText.h"

EngineDevTools::EngineDevTools(QWebEnginePage* page, QWebEngineProfile* profile, ICoreWebView2* sender)
    : page_(page), profile_(profile), sender_(sender) {}

EngineDevTools::~EngineDevTools() {
  delete window_.data();
  channel_.reset();
}

EngineDevToolsChannel* EngineDevTools::Channel(bool withUi) {
  if (!channel_) channel_ = std::make_unique<EngineDevToolsChannel>(page_, profile_, sender_, withUi);
  return channel_.get();
}

// The window shows the channel's own front end, which then runs its UI; when
// the window closes the front end stays and keeps serving subscriptions.
void EngineDevTools::OpenWindow() {
  if (!window_) {
    window_ = new QWebEngineView;
    window_->setAttribute(Qt::WA_DeleteOnClose);
    window_->setPage(Channel(true)->ShowFrontEnd());
    window_->setWindowTitle(QStringLiteral("DevTools"));
    window_->resize(900, 600);
  }
  window_->show();
  window_->raise();
  window_->activateWindow();
}

HRESULT EngineWebView::GetDevToolsProtocolEventReceiver(LPCWSTR eventName,
                                                        ICoreWebView2DevToolsProtocolEventReceiver** receiver) {
  RETURN_IF_FAILED(Alive());
  if (!receiver) return E_POINTER;
  *receiver = nullptr;
  const QString name = ToQString(eventName);
  if (name.isEmpty()) return E_INVALIDARG;
  *receiver = devTools_->Channel(false)->Receiver(name).Detach();
  return S_OK;
}

HRESULT EngineWebView::CallDevToolsProtocolMethod(LPCWSTR method, LPCWSTR paramsJson,
                                                  ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* h) {
  RETURN_IF_FAILED(Alive());
  const QString name = ToQString(method);
  if (name.isEmpty()) return E_INVALIDARG;
  return devTools_->Channel(false)->Call(name, ToQString(paramsJson), h);
}

HRESULT EngineWebView::OpenDevToolsWindow() {
  RETURN_IF_FAILED(Alive());
  if (devToolsEnabled_) devTools_->OpenWindow();
  return S_OK;
}
