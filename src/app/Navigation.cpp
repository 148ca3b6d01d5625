// The address bar and the answers to the web view's navigation events.
#include "app/MainFormU.h"
#include "base/Exception.h"
#include "base/IdURI.h"
#include "ui/Application.h"
#include "ui/EdgeBrowser.h"
#include "ui/Edit.h"
#include "ui/ToolButton.h"
#include "webview/Com.h"

namespace {
const String kBlockedPageUser =
    u"<h1>Domain Blocked</h1><p>You've attempted to navigate to a domain in the blocked sites list. Press back to "
    u"return to the previous page.</p>";
const String kBlockedPageOther =
    u"<h1>Domain Blocked</h1><p>That domain is in the blocked sites list. Press back to return to the previous "
    u"page.</p>";
const String kInitErrorCaption = u"Edge initialisation error";
// The runtime's address for a document given as a string. Pages cannot open
// a data address in the main frame, and the address field never takes one.
bool IsStringPageAddress(const String& url) { return url.size() >= 5 && SameText(url.substr(0, 5), u"data:"); }
}  // namespace

bool IsBlockedDomain(const String& url) {
  auto uri = std::make_unique<TIdURI>(url);
  const String host = LowerCase(uri->Host());
  for (const String& entry : AppConfig::kBlockedDomains) {
    if (EndsStr(entry, host)) return true;
  }
  return false;
}

void TEdgeBrowserMainForm::edtAddressKeyPress(TObject*, char16_t& Key) {
  if (Key != 13) return;
  Key = 0;
  tbGo->Click();
}

void TEdgeBrowserMainForm::tbBackClick(TObject*) { EdgeBrowser->GoBack(); }
void TEdgeBrowserMainForm::tbForwardClick(TObject*) { EdgeBrowser->GoForward(); }
void TEdgeBrowserMainForm::tbReloadClick(TObject*) { EdgeBrowser->Refresh(); }
void TEdgeBrowserMainForm::tbCancelClick(TObject*) { EdgeBrowser->Stop(); }

void TEdgeBrowserMainForm::tbGoClick(TObject*) {
  String address = edtAddress->Text();
  if (!(address.size() >= 4 && SameText(address.substr(0, 4), u"http"))) address = u"http://" + address;
  EdgeBrowser->Navigate(address);
}

void TEdgeBrowserMainForm::EdgeBrowserCreateWebViewCompleted(TCustomEdgeBrowser*, HRESULT AResult) {
  if (SUCCEEDED(AResult)) {
    tbCancel->SetEnabled(true);
    tbReload->SetEnabled(true);
    tbGo->SetEnabled(true);
    edtAddress->SetEnabled(true);
    // Image requests reach the blocking handler only through this filter.
    EdgeBrowser->AddWebResourceRequestedFilter(u"*", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE);
    return;
  }
  if (AResult == HRESULT_FILE_NOT_FOUND) {
    Application->MessageBox(
        u"Could not find Edge installation. Do you have a version installed that''s compatible with this WebView2 "
        u"SDK version?",
        kInitErrorCaption, MB_OK | MB_ICONERROR);
  } else if (AResult == E_FAIL) {
    Application->MessageBox(u"Failed to initialise Edge loader", kInitErrorCaption, MB_OK | MB_ICONERROR);
  } else {
    try {
      OleCheck(AResult);
    } catch (const Exception& e) {
      Application->MessageBox(Format(u"Failed to initialise Edge: %s", {e.Message()}), kInitErrorCaption,
                              MB_OK | MB_ICONERROR);
    }
  }
}

void TEdgeBrowserMainForm::EdgeBrowserNavigationStarting(TCustomEdgeBrowser* Sender,
                                                         TNavigationStartingEventArgs* Args) {
  tbCancel->SetEnabled(true);
  CoTaskMemText uri;
  ICoreWebView2NavigationStartingEventArgs* args = Args->ArgsInterface();
  const bool read = SUCCEEDED(args->get_Uri(&uri));
  if (read && IsStringPageAddress(uri.Str())) {
    args->put_Cancel(FALSE);
    StringPageNavigationStarting(uri.Str());
    return;
  }
  FStringPageAddress.clear();
  FAwaitingPage = true;
  if (read && IsBlockedDomain(uri.Str())) {
    FAwaitingPage = false;
    tbCancel->SetEnabled(false);
    args->put_Cancel(TRUE);
    FBlockedAddress = uri.Str();
    BOOL userInitiated = FALSE;
    if (SUCCEEDED(args->get_IsUserInitiated(&userInitiated)) && userInitiated)
      Sender->NavigateToString(kBlockedPageUser);
    else
      Sender->NavigateToString(kBlockedPageOther);
  } else {
    args->put_Cancel(FALSE);
  }
  const String address = read ? uri.Str() : String();
  edtAddress->SetText(address == u"about:blank" ? String() : address);
}

// The blocked page's own navigation, or history bringing it back: the field
// shows the address that was refused for it, never the page's own address.
// A document given as a string is a page, never a download.
void TEdgeBrowserMainForm::StringPageNavigationStarting(const String& Uri) {
  FAwaitingPage = false;
  if (!FBlockedAddress.empty()) {
    FStringPageAddresses[Uri] = FBlockedAddress;
    FBlockedAddress.clear();
  }
  auto known = FStringPageAddresses.find(Uri);
  FStringPageAddress = known != FStringPageAddresses.end() ? known->second : String();
  if (!FStringPageAddress.empty()) ShowPageAddress(FStringPageAddress);
}

void TEdgeBrowserMainForm::EdgeBrowserFrameNavigationStarting(TCustomEdgeBrowser*, TNavigationStartingEventArgs* Args) {
  CoTaskMemText uri;
  ICoreWebView2NavigationStartingEventArgs* args = Args->ArgsInterface();
  if (SUCCEEDED(args->get_Uri(&uri)) && IsBlockedDomain(uri.Str())) args->put_Cancel(TRUE);
}

void TEdgeBrowserMainForm::EdgeBrowserNavigationCompleted(TCustomEdgeBrowser*, bool, COREWEBVIEW2_WEB_ERROR_STATUS) {
  tbCancel->SetEnabled(false);
  // No page came: the address that went into the field at the start was a
  // download's (or a stopped load's), never the page on show.
  if (FAwaitingPage) ShowPageAddress(FPageAddress);
  FPostDataIStream.Reset();
  FPostDataStream.reset();
  FWebResourceRequest.Reset();
}

void TEdgeBrowserMainForm::EdgeBrowserFrameNavigationCompleted(TCustomEdgeBrowser*, bool,
                                                               COREWEBVIEW2_WEB_ERROR_STATUS) {
  tbCancel->SetEnabled(false);
}

void TEdgeBrowserMainForm::EdgeBrowserHistoryChanged(TCustomEdgeBrowser*) {
  tbBack->SetEnabled(EdgeBrowser->CanGoBack());
  tbForward->SetEnabled(EdgeBrowser->CanGoForward());
}

void TEdgeBrowserMainForm::EdgeBrowserSourceChanged(TCustomEdgeBrowser* Sender, bool) {
  // A string page reports itself as blank or by its own address.
  const String location = Sender->LocationURL();
  if (!FStringPageAddress.empty() && (location.empty() || IsStringPageAddress(location))) {
    ShowPageAddress(FStringPageAddress);
    return;
  }
  ShowPageAddress(IsStringPageAddress(location) ? String() : location);
}

void TEdgeBrowserMainForm::ShowPageAddress(const String& Address) {
  FAwaitingPage = false;
  FPageAddress = Address;
  edtAddress->SetText(Address);
}
