// The control's capture and print operations.
#include "base/Exception.h"
#include "base/FileStream.h"
#include "webview/Callback.h"
#include "webview/CustomEdgeBrowser.h"

// Without a web view nothing happens: no file is created and lastErrorCode_ keeps its old value.
void TCustomEdgeBrowser::CapturePreview(const String& AFileName, TPreviewFormat AFormat) {
  if (!webView_) return;
  TFileStream* file = nullptr;
  try {
    file = new TFileStream(AFileName, fmCreate);
  } catch (const EFCreateError&) {
    // Only a failed create is caught. It is recorded as HRESULT_FILE_NOT_FOUND and no capture
    // starts.
    lastErrorCode_ = HRESULT_FILE_NOT_FOUND;
    return;
  }
  // The adapter owns the file, which stays open until the capture is done.
  ComPtr<IStream> stream(new TStreamAdapter(file, soOwned));
  // The handler holds a weak copy of life_, which the destructor resets, so a completion that
  // arrives after the control is gone returns without touching it.
  std::weak_ptr<int> alive = life_;
  // Capturing stream keeps the adapter, and with it the open file, alive for as long as the
  // handler object lives.
  auto handler = Callback<ICoreWebView2CapturePreviewCompletedHandler>([this, alive, stream](HRESULT hr) {
    if (!alive.lock()) return S_OK;
    lastErrorCode_ = hr;
    if (OnCapturePreviewCompleted) Guard([&] { OnCapturePreviewCompleted(this, hr); });
    return S_OK;
  });
  // Every format other than JPEG is saved as PNG.
  const auto format = AFormat == TPreviewFormat::JPEG ? COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT_JPEG
                                                      : COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT_PNG;
  // The immediate result is stored first. When the capture finishes, the handler overwrites
  // lastErrorCode_ with the runtime's own result.
  lastErrorCode_ = webView_->CapturePreview(format, stream.Get(), handler.Get());
}

// Answers an empty pointer in two cases. If the environment does not offer
// ICoreWebView2Environment6, lastErrorCode_ is left as it was. If creation fails, lastErrorCode_
// holds the failure.
ComPtr<ICoreWebView2PrintSettings> TCustomEdgeBrowser::CreatePrintSettings() {
  ComPtr<ICoreWebView2PrintSettings> settings;
  ComPtr<ICoreWebView2Environment6> env6 = environment_.Query<ICoreWebView2Environment6>();
  if (!env6) return settings;
  lastErrorCode_ = env6->CreatePrintSettings(&settings);
  if (FAILED(lastErrorCode_)) settings.Reset();
  return settings;
}

// Returns true only when the request was accepted. Whether the PDF was written arrives later
// through OnPrintToPDFCompleted and lastErrorCode_.
bool TCustomEdgeBrowser::PrintToPDF(const String& AFileName, ICoreWebView2PrintSettings* APrintSettings) {
  ComPtr<ICoreWebView2_7> webView7 = webView_.Query<ICoreWebView2_7>();
  if (!webView7) return false;
  std::weak_ptr<int> alive = life_;
  auto handler = Callback<ICoreWebView2PrintToPdfCompletedHandler>([this, alive](HRESULT hr, BOOL isSuccessful) {
    if (!alive.lock()) return S_OK;
    // A failed hr passes through unchanged, and otherwise isSuccessful decides. For example,
    // (S_OK, FALSE) gives E_FAIL and (S_OK, TRUE) gives S_OK, so handlers see a single HRESULT.
    const HRESULT outcome = FAILED(hr) ? hr : isSuccessful ? S_OK : E_FAIL;
    lastErrorCode_ = outcome;
    if (OnPrintToPDFCompleted) Guard([&] { OnPrintToPDFCompleted(this, outcome); });
    return S_OK;
  });
  lastErrorCode_ = webView7->PrintToPdf(AFileName.c_str(), APrintSettings, handler.Get());
  return SUCCEEDED(lastErrorCode_);
}

bool TCustomEdgeBrowser::ShowPrintUI(TPrintUIDialogKind AKind) {
  ComPtr<ICoreWebView2_16> webView16 = webView_.Query<ICoreWebView2_16>();
  if (!webView16) return false;
  // Any kind other than System opens the browser's own dialog.
  lastErrorCode_ = webView16->ShowPrintUI(AKind == TPrintUIDialogKind::System ? COREWEBVIEW2_PRINT_DIALOG_KIND_SYSTEM
                                                                              : COREWEBVIEW2_PRINT_DIALOG_KIND_BROWSER);
  return SUCCEEDED(lastErrorCode_);
}
