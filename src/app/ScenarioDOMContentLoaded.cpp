// The DOMContentLoaded scenario: a sample page that gets a blue heading by
// script as soon as its DOM content has loaded.
#include "app/MainFormU.h"
#include "app/ScenarioHandlers.h"
#include "ui/EdgeBrowser.h"

namespace {

const String kSamplePage =
    u"<!DOCTYPE html>\n"
    u"<html>\n"
    u"<head>\n"
    u"<title>ScenarioDOMContentLoaded</title>\n"
    u"</head>\n"
    u"<body>\n"
    u"<h1>DOMContentLoaded sample page</h1>\n"
    u"</body>\n"
    u"</html>";

const String kAddHeadingScript =
    u"let content = document.createElement(\"h2\");\n"
    u"content.style.color = 'blue';\n"
    u"content.textContent = \"This text was added by the host app\";\n"
    u"document.body.appendChild(content);";

}  // namespace

void TEdgeBrowserMainForm::mniScenarioDOMContentLoadedClick(TObject*) {
  // Empty without a web view or when it lacks the interface.
  ComPtr<ICoreWebView2_2> webView2 = ComPtr<ICoreWebView2>(EdgeBrowser->DefaultInterface()).Query<ICoreWebView2_2>();
  if (!webView2) return;
  ComPtr<TDOMContentLoaded> handler(new TDOMContentLoaded(webView2.Get(), &FDOMContentLoadedToken));
  webView2->add_DOMContentLoaded(handler.Get(), &FDOMContentLoadedToken);
  handler.Reset();
  EdgeBrowser->NavigateToString(kSamplePage);
  webView2.Reset();
}

// Runs once per registration, whichever page raised the event.
HRESULT TDOMContentLoaded::Invoke(ICoreWebView2* Sender, ICoreWebView2DOMContentLoadedEventArgs* Args) {
  ComPtr<ICoreWebView2> sender(Sender);
  ComPtr<ICoreWebView2DOMContentLoadedEventArgs> args(Args);
  // No completion handler: the result never reaches the window.
  if (sender) sender->ExecuteScript(kAddHeadingScript.c_str(), nullptr);
  ComPtr<ICoreWebView2_2> webView = FWebView;
  // This may release the last reference to this handler.
  webView->remove_DOMContentLoaded(*FToken);
  return S_OK;
}
