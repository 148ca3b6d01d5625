#pragma once
// The window's handler objects for web-view events: each implements one
// handler interface, is counted, and lives as long as the web view keeps its
// registration. Field 1 is what it acts on, field 2 the window's token
// member whose value every removal uses.
#include "ui/EdgeBrowser.h"
#include "webview/InterfacedObject.h"
#include "webview/WebView2.h"

class TEdgeBrowserMainForm;

class TContentLoading : public TCppInterfacedObject<ICoreWebView2ContentLoadingEventHandler> {
 public:
  TContentLoading(TEdgeBrowser* EdgeBrowser, EventRegistrationToken* Token)
      : FEdgeBrowser(EdgeBrowser), FToken(Token) {}
  HRESULT Invoke(ICoreWebView2* Sender, ICoreWebView2ContentLoadingEventArgs* Args) override;

 private:
  TEdgeBrowser* FEdgeBrowser;
  EventRegistrationToken* FToken;
};

// A handler of a download operation's event that acts on the window.
template <class I>
class TWindowDownloadHandler : public TCppInterfacedObject<I> {
 public:
  TWindowDownloadHandler(TEdgeBrowserMainForm* Form, EventRegistrationToken* Token) : FForm(Form), FToken(Token) {}

 protected:
  TEdgeBrowserMainForm* FForm;
  EventRegistrationToken* FToken;
};

class TBytesReceivedChanged : public TWindowDownloadHandler<ICoreWebView2BytesReceivedChangedEventHandler> {
 public:
  using TWindowDownloadHandler::TWindowDownloadHandler;
  HRESULT Invoke(ICoreWebView2DownloadOperation* Sender, IUnknown* Args) override;
};

class TStateChanged : public TWindowDownloadHandler<ICoreWebView2StateChangedEventHandler> {
 public:
  using TWindowDownloadHandler::TWindowDownloadHandler;
  HRESULT Invoke(ICoreWebView2DownloadOperation* Sender, IUnknown* Args) override;
};

class TDOMContentLoaded : public TCppInterfacedObject<ICoreWebView2DOMContentLoadedEventHandler> {
 public:
  TDOMContentLoaded(ICoreWebView2_2* WebView, EventRegistrationToken* Token) : FWebView(WebView), FToken(Token) {}
  HRESULT Invoke(ICoreWebView2* Sender, ICoreWebView2DOMContentLoadedEventArgs* Args) override;

 protected:
  ~TDOMContentLoaded() override { FWebView.Reset(); }

 private:
  ComPtr<ICoreWebView2_2> FWebView;
  EventRegistrationToken* FToken;
};
