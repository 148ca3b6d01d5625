// The Script menu: a script of the user's own, DevTools protocol events, the
// DevTools and task-manager windows.
#include "app/MainFormU.h"
#include "ui/Dialogs.h"
#include "ui/EdgeBrowser.h"
#include "ui/MenuItem.h"

void TEdgeBrowserMainForm::BuildScriptMenu() {
  using Self = TEdgeBrowserMainForm;
  mniScriptInjectScript =
      AddMenuItem(mniScript, u"mniScriptInjectScript", u"Inject script", &Self::mniScriptInjectScriptClick);
  mniScriptSubscribeToCDPEvent = AddMenuItem(mniScript, u"mniScriptSubscribeToCDPEvent", u"Subscribe to CDP event",
                                             &Self::mniScriptSubscribeToCDPEventClick);
  mniScriptOpenDevToolsWindow = AddMenuItem(mniScript, u"mniScriptOpenDevToolsWindow", u"Open DevTools Window",
                                            &Self::mniScriptOpenDevToolsWindowClick);
  mniScriptOpenTaskManagerWindow = AddMenuItem(mniScript, u"mniScriptOpenTaskManagerWindow",
                                               u"Open Task Manager Window", &Self::mniScriptOpenTaskManagerWindowClick);
}

void TEdgeBrowserMainForm::mniScriptInjectScriptClick(TObject*) {
  // The preset script reads the body's computed background colour. Cancel leaves without running
  // anything.
  String script = u"window.getComputedStyle(document.body).backgroundColor";
  if (!InputQuery(u"Inject Script", u"Enter script code:\nEnter the JavaScript code to run in the WebView.", script))
    return;
  // The result reaches the script-result handler under whatever purpose is set.
  EdgeBrowser->ExecuteScript(script);
}

void TEdgeBrowserMainForm::mniScriptSubscribeToCDPEventClick(TObject*) {
  String eventName = u"Log.entryAdded";
  // Cancel ends here. OK subscribes to whatever name was entered, which starts as
  // "Log.entryAdded".
  if (!InputQuery(u"Subscribe to CDP Event",
                  u"CDP event name:\nEnter the name of the CDP event to subscribe to.\n"
                  u"You may also have to call the \"enable\" method of the\n"
                  u"event's domain to receive events (for example \"Log.enable\").",
                  eventName))
    return;
  // The name is passed unchecked, so a misspelled event simply never fires.
  EdgeBrowser->SubscribeToCDPEvent(eventName);
}

void TEdgeBrowserMainForm::mniScriptOpenDevToolsWindowClick(TObject*) {
  // With no web view yet, nothing opens.
  ICoreWebView2* webView = EdgeBrowser->DefaultInterface();
  if (!webView) return;
  webView->OpenDevToolsWindow();
}

void TEdgeBrowserMainForm::mniScriptOpenTaskManagerWindowClick(TObject*) {
  // Empty without a web view or when it lacks the interface.
  const ComPtr<ICoreWebView2_6> webView6 =
      ComPtr<ICoreWebView2>(EdgeBrowser->DefaultInterface()).Query<ICoreWebView2_6>();
  // The task manager needs ICoreWebView2_6, so a runtime without it makes this click do nothing.
  if (!webView6) return;
  webView6->OpenTaskManagerWindow();
}
