// Navigation with a POST request: the user's line is sent to the sample form
// target as the URL-encoded form field "input".
#include "app/MainFormU.h"
#include "base/Encoding.h"
#include "base/NetEncoding.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/EdgeBrowser.h"
#include "webview/Stream.h"

namespace {
const String kPromptCaption = u"Post data";
const String kPresetText = u"Hello from a POST navigation";
const String kFailureText = u"Web resource not created successfully";
const String kFailureCaption = u"Web resource navigation";
const String kFormHeaders = u"Content-Type: application/x-www-form-urlencoded";
}  // namespace

void TEdgeBrowserMainForm::mniScenarioNavigateWithWebResourceRequestClick(TObject*) {
  String text = kPresetText;
  if (!InputQuery(kPromptCaption, u"Specify post data to submit to " + PostScenarioUri + u":", text)) return;
  const String body = u"input=" + TNetEncoding::URL()->Encode(text);

  if (!FPostDataStream) {
    FPostDataStream = std::make_unique<TMemoryStream>();
  } else {
    // A stream kept from an earlier use (its navigation has not completed,
    // or it ended in the failure box) holds that use's body: the runtime
    // read it when its navigation started, so this request gets only its own.
    FPostDataStream->Clear();
  }
  const std::vector<uint8_t> bytes = TEncoding::UTF8()->GetBytes(body);
  FPostDataStream->WriteData(bytes.data(), static_cast<int64_t>(bytes.size()));
  // The window's reference is the adapter's only one; the adapter never frees the stream.
  FPostDataIStream = new TStreamAdapter(FPostDataStream.get(), soReference);

  const ComPtr<ICoreWebView2Environment2> environment2 =
      ComPtr<ICoreWebView2Environment>(EdgeBrowser->EnvironmentInterface()).Query<ICoreWebView2Environment2>();
  if (!environment2) {
    Application->MessageBox(kFailureText, kFailureCaption, MB_OK);
    return;
  }
  FWebResourceRequest.Reset();
  if (FAILED(environment2->CreateWebResourceRequest(PostScenarioUri.c_str(), u"POST", FPostDataIStream.Get(),
                                                    kFormHeaders.c_str(), &FWebResourceRequest))) {
    Application->MessageBox(kFailureText, kFailureCaption, MB_OK);
    return;
  }
  EdgeBrowser->NavigateWithWebResourceRequest(FWebResourceRequest.Get());
}
