// The custom download scenario: downloads held back with a deferral, a
// dialog queued to the main thread that asks for the result path, and the
// progress of an accepted download in the caption, once.
#include "app/MainFormU.h"
#include "app/ScenarioHandlers.h"
#include "ui/Dialogs.h"
#include "ui/EdgeBrowser.h"
#include "ui/Thread.h"
#include "webview/Com.h"

namespace {

const String kDialogCaption = u"Download Starting";
const String kLastPromptLine =
    u"Enter result file path or select `OK` to use default path. Select `Cancel` to cancel the download.";

// What the download-starting handler queues: the dialog, run after the
// handler has returned to the web view.
class DeferredDownloadClosure : public TCppInterfacedObject<TThreadProcedure> {
 public:
  // The form is held as a plain pointer. The deferral and the event args are kept in counted
  // pointers, so they stay usable after the starting handler returns, until the queued dialog
  // runs.
  DeferredDownloadClosure(TEdgeBrowserMainForm* Form, ICoreWebView2Deferral* Deferral,
                          ICoreWebView2DownloadStartingEventArgs* Args)
      : FForm(Form), FDeferral(Deferral), FArgs(Args) {}
  void Invoke() override { ShowDeferredDownloadDialog(); }

 protected:
  // The args are released before the deferral.
  ~DeferredDownloadClosure() override {
    FArgs.Reset();
    FDeferral.Reset();
  }

 private:
  void ShowDeferredDownloadDialog();

  TEdgeBrowserMainForm* FForm;
  ComPtr<ICoreWebView2Deferral> FDeferral;
  ComPtr<ICoreWebView2DownloadStartingEventArgs> FArgs;
};

void DeferredDownloadClosure::ShowDeferredDownloadDialog() {
  ComPtr<ICoreWebView2DownloadOperation> download;
  // The lambda lets any failed call jump straight to completing the deferral below, so the
  // download is released whichever step fails.
  [&] {
    // Marking the event handled keeps the web view from showing its own download UI for this
    // download.
    if (FAILED(FArgs->put_Handled(TRUE))) return;
    if (FAILED(FArgs->get_DownloadOperation(&download)) || !download) return;
    INT64 total = 0;
    if (FAILED(download->get_TotalBytesToReceive(&total))) return;
    CoTaskMemText uri, mimeType, resultFilePath;
    if (FAILED(download->get_Uri(&uri))) return;
    if (FAILED(download->get_MimeType(&mimeType))) return;
    if (FAILED(download->get_ResultFilePath(&resultFilePath))) return;

    String prompt = u"URI: " + uri.Str() + u"\r\n" + u"Mime type: " + mimeType.Str() + u"\r\n";
    // The size line appears only for a total of 1 or more; an unknown total (0 or below) leaves it
    // out.
    if (total >= 1) prompt += u"Total bytes to receive: " + IntToStr(total) + u"\r\n";
    prompt += kLastPromptLine;
    String path = resultFilePath.Str();
    // The box starts with the suggested path. OK with it unchanged keeps that path, and Cancel
    // cancels the download. Only an accepted download gets the progress and state handlers.
    if (InputQuery(kDialogCaption, prompt, path)) {
      FArgs->put_ResultFilePath(path.c_str());
      FForm->SubscribeDownloadHandlers(download.Get());
    } else {
      FArgs->put_Cancel(TRUE);
    }
  }();
  // This runs on every path, after the dialog or after a failed call, and lets the web view
  // continue with whatever was set above.
  FDeferral->Complete();
  download.Reset();
}

}  // namespace

void TEdgeBrowserMainForm::mniScenarioCustomDownloadDeferredClick(TObject*) {
  ICoreWebView2* webView = EdgeBrowser->DefaultInterface();
  if (!webView) return;
  // The custom download handler is set on each start of the scenario. TContentLoading clears it
  // once the page moves to another address.
  EdgeBrowser->OnDownloadStarting = [this](TCustomEdgeBrowser* Sender, TDownloadStartingEventArgs* Args) {
    EdgeBrowserDownloadStarting(Sender, Args);
  };
  // The handler gets the token member's address. Registration writes the token there, and the
  // handler reads it when it removes itself.
  ComPtr<TContentLoading> handler(new TContentLoading(EdgeBrowser, &FContentLoadingToken));
  webView->add_ContentLoading(handler.Get(), &FContentLoadingToken);
  handler.Reset();
  // Handlers are in place before navigating, so the scenario page's own content loading is seen
  // and passed over, because its address matches.
  EdgeBrowser->Navigate(DownloadScenarioUri);
}

void TEdgeBrowserMainForm::EdgeBrowserDownloadStarting(TCustomEdgeBrowser*, TDownloadStartingEventArgs* Args) {
  ICoreWebView2DownloadStartingEventArgs* args = Args->ArgsInterface();
  ComPtr<ICoreWebView2Deferral> deferral;
  // Without a deferral nothing is set, and the download goes on with the web view's own behavior.
  if (FAILED(args->GetDeferral(&deferral)) || !deferral) return;
  ComPtr<DeferredDownloadClosure> closure(new DeferredDownloadClosure(this, deferral.Get(), args));
  // ForceQueue queues the closure even when called on the main thread, so the dialog runs only
  // after this handler has returned to the web view.
  TThread::ForceQueue(nullptr, closure.Get(), 0);
  // Dropping the local reference leaves the queue as the closure's holder.
  closure.Reset();
}

void TEdgeBrowserMainForm::SubscribeDownloadHandlers(ICoreWebView2DownloadOperation* Download) {
  // Each handler gets the address of its token member and removes itself with the value stored
  // there.
  ComPtr<TBytesReceivedChanged> bytes(new TBytesReceivedChanged(this, &FBytesReceivedChangedToken));
  Download->add_BytesReceivedChanged(bytes.Get(), &FBytesReceivedChangedToken);
  bytes.Reset();
  ComPtr<TStateChanged> state(new TStateChanged(this, &FStateChangedToken));
  Download->add_StateChanged(state.Get(), &FStateChangedToken);
  state.Reset();
}

// The tokens are single form members, so they name the handlers of the most recently subscribed
// download.
void TEdgeBrowserMainForm::UnsubscribeDownloadHandlers(ICoreWebView2DownloadOperation* Download) {
  Download->remove_BytesReceivedChanged(FBytesReceivedChangedToken);
  Download->remove_StateChanged(FStateChangedToken);
}

// The scenario ends at the first content loading of another address.
HRESULT TContentLoading::Invoke(ICoreWebView2* Sender, ICoreWebView2ContentLoadingEventArgs* Args) {
  ComPtr<ICoreWebView2> sender(Sender);
  ComPtr<ICoreWebView2ContentLoadingEventArgs> args(Args);
  String source;
  {
    CoTaskMemText uri;
    if (sender) sender->get_Source(&uri);
    source = uri.Str();
  }
  // Loading the scenario address itself keeps the scenario running.
  if (source == DownloadScenarioUri) return S_OK;
  TEdgeBrowser* edgeBrowser = FEdgeBrowser;
  // The browser pointer and the token are copied first, because the removal below may free this
  // handler and its fields.
  const EventRegistrationToken token = *FToken;
  // Clearing the event ends the custom dialog for any later download.
  edgeBrowser->OnDownloadStarting = nullptr;
  // This may release the last reference to this handler.
  if (ICoreWebView2* webView = edgeBrowser->DefaultInterface()) webView->remove_ContentLoading(token);
  return S_OK;
}

HRESULT TBytesReceivedChanged::Invoke(ICoreWebView2DownloadOperation* Sender, IUnknown* Args) {
  ComPtr<ICoreWebView2DownloadOperation> sender(Sender);
  ComPtr<IUnknown> args(Args);
  INT64 received = 0, total = 0;
  sender->get_BytesReceived(&received);
  sender->get_TotalBytesToReceive(&total);
  // The percent is computed only for a known total, in 128 bits so received times 100 cannot
  // overflow. For example, 512 of 2048 gives 25 and the caption "512 of 2048 received (25.00%)".
  if (total >= 1) {
    // Whole numbers, so the two decimals are always zeros.
    const INT64 percent = static_cast<INT64>(static_cast<__int128>(received) * 100 / total);
    FForm->SetCaption(IntToStr(received) + u" of " + IntToStr(total) + u" received (" + IntToStr(percent) + u".00%)");
  } else {
    FForm->SetCaption(IntToStr(received) + u" bytes received");
  }
  // Only the first report of a download reaches the caption.
  sender->remove_BytesReceivedChanged(*FToken);
  return S_OK;
}

HRESULT TStateChanged::Invoke(ICoreWebView2DownloadOperation* Sender, IUnknown* Args) {
  ComPtr<ICoreWebView2DownloadOperation> sender(Sender);
  ComPtr<IUnknown> args(Args);
  // The state is preset to in progress, so a failed read counts as not finished.
  COREWEBVIEW2_DOWNLOAD_STATE state = COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS;
  sender->get_State(&state);
  // Only a terminal state removes both handlers. By then the bytes handler has usually already
  // removed itself after its first report.
  if (state == COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED || state == COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED)
    FForm->UnsubscribeDownloadHandlers(sender.Get());
  return S_OK;
}
