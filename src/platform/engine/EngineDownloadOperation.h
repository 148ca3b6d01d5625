#pragma once
// A download operation of the engine, as the host sees it, with the one thing
// only the engine's own bar reads: what became of the download, in words.
#include <QString>

#include <functional>

#include "engine/EngineOut.h"
#include "webview/EventList.h"
#include "webview/WebView2.h"

class EngineDownloadOperation : public RuntimeClass<ICoreWebView2DownloadOperation> {
 public:
  TARNWICK_DOWNLOAD_OPERATION_EVENTS(TARNWICK_EVENT_OVERRIDE)
  HRESULT get_Uri(LPWSTR* uri) override { return OutText(uri_, uri); }
  HRESULT get_MimeType(LPWSTR* mimeType) override { return OutText(mimeType_, mimeType); }
  HRESULT get_TotalBytesToReceive(INT64* total) override { return Out(total_, total); }
  HRESULT get_BytesReceived(INT64* received) override { return Out(received_, received); }
  HRESULT get_ResultFilePath(LPWSTR* path) override { return OutText(resultFilePath_, path); }
  HRESULT get_State(COREWEBVIEW2_DOWNLOAD_STATE* state) override { return Out(state_, state); }
  HRESULT Cancel() override {
    if (OnCancel) OnCancel();
    return S_OK;
  }

  // Set before the state event of the download's end: what happened and where
  // the data is; a failure is told also for a download the host took over.
  // Empty when there is nothing to tell.
  const QString& Outcome() const { return outcome_; }
  bool OutcomeIsFailure() const { return outcomeIsFailure_; }

  QString uri_, mimeType_, resultFilePath_;
  INT64 total_ = -1;
  INT64 received_ = 0;
  COREWEBVIEW2_DOWNLOAD_STATE state_ = COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS;
  QString outcome_;
  bool outcomeIsFailure_ = false;
  std::function<void()> OnCancel;
  DownloadOperationEventLists events_;

  void RaiseBytes() { events_.BytesReceivedChanged.Raise(static_cast<ICoreWebView2DownloadOperation*>(this), nullptr); }
  void RaiseState() { events_.StateChanged.Raise(static_cast<ICoreWebView2DownloadOperation*>(this), nullptr); }
};
