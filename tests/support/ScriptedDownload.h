#pragma once
// Downloads of the scripted runtime: the operation a test drives (bytes,
// state, the two events with their handlers) and the download-starting
// arguments that record what the program set.
#include <optional>
#include <string>
#include <vector>

#include "support/ScriptedEventArgs.h"
#include "support/ScriptedRecords.h"
#include "webview/WebView2.h"

class ScriptedDownload;

struct DownloadOptions {
  String uri = u"http://127.0.0.1:1/file.bin";
  String mimeType = u"application/octet-stream";
  INT64 totalBytes = 0;
  String resultFilePath = u"/home/user/Downloads/file.bin";
  // The named getter or setter of the arguments or the operation fails.
  std::vector<std::string> failing;
};

class ScriptedDownloadStartingArgs : public RuntimeClass<ICoreWebView2DownloadStartingEventArgs> {
 public:
  ScriptedDownloadStartingArgs(ScriptedDownload* download, DownloadOptions options);

  HRESULT get_DownloadOperation(ICoreWebView2DownloadOperation** downloadOperation) override;
  HRESULT get_Cancel(BOOL* cancel) override;
  HRESULT put_Cancel(BOOL cancel) override;
  HRESULT get_ResultFilePath(LPWSTR* resultFilePath) override;
  HRESULT put_ResultFilePath(LPCWSTR resultFilePath) override;
  HRESULT get_Handled(BOOL* handled) override;
  HRESULT put_Handled(BOOL handled) override;
  HRESULT GetDeferral(ICoreWebView2Deferral** deferral) override;

  // In order, the calls made on these arguments and on the operation.
  std::vector<std::string> calls;
  std::optional<BOOL> handled;
  std::optional<BOOL> cancel;
  std::optional<String> resultFilePath;
  ComPtr<scripted::Deferral> deferral;

 private:
  bool Fails(const char* method);
  ComPtr<ScriptedDownload> download_;
  DownloadOptions options_;
};

class ScriptedDownload : public RuntimeClass<ICoreWebView2DownloadOperation> {
 public:
  explicit ScriptedDownload(DownloadOptions options);

  // ---- driven by the test ----
  void SetBytesReceived(INT64 v) { received_ = v; }
  void SetTotalBytes(INT64 v) { options_.totalBytes = v; }
  // Set the value, then call the handlers registered now; returns how many ran.
  int RaiseBytesReceivedChanged(INT64 received);
  int RaiseStateChanged(COREWEBVIEW2_DOWNLOAD_STATE state);
  int HandlerCount(const std::string& event) const;
  // Tokens handed out and tokens the program asked to remove, by event.
  std::vector<INT64> TokensGiven(const std::string& event) const;
  std::vector<INT64> TokensRemoved(const std::string& event) const;
  ScriptedDownloadStartingArgs* Args() const { return args_; }
  void SetArgs(ScriptedDownloadStartingArgs* args) { args_ = args; }

  // ---- ICoreWebView2DownloadOperation ----
  TARNWICK_DOWNLOAD_OPERATION_EVENTS(TARNWICK_EVENT_OVERRIDE)
  HRESULT get_Uri(LPWSTR* uri) override;
  HRESULT get_MimeType(LPWSTR* mimeType) override;
  HRESULT get_TotalBytesToReceive(INT64* total) override;
  HRESULT get_BytesReceived(INT64* received) override;
  HRESULT get_ResultFilePath(LPWSTR* path) override;
  HRESULT get_State(COREWEBVIEW2_DOWNLOAD_STATE* state) override;
  HRESULT Cancel() override;

 private:
  struct Registration {
    INT64 token;
    ComPtr<IUnknown> handler;
  };
  void Note(const char* method);
  bool Fails(const char* method) const;
  HRESULT Add(const std::string& event, const char* method, IUnknown* h, EventRegistrationToken* t);
  HRESULT Remove(const std::string& event, const char* method, EventRegistrationToken t);
  template <class H>
  int Invoke(const std::string& event);

  DownloadOptions options_;
  INT64 received_ = 0;
  COREWEBVIEW2_DOWNLOAD_STATE state_ = COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS;
  // Not counted: the arguments hold the operation.
  ScriptedDownloadStartingArgs* args_ = nullptr;
  std::vector<std::pair<std::string, Registration>> handlers_;
  std::vector<std::pair<std::string, INT64>> given_;
  std::vector<std::pair<std::string, INT64>> removed_;
  // Tokens are unique across every scripted download.
  static INT64 nextToken_;
};

// What a raise of DownloadStarting reports.
struct DownloadStartResult : ScriptedRaise {
  ComPtr<ScriptedDownloadStartingArgs> args;
  ComPtr<ScriptedDownload> download;
};

// A request handed to NavigateWithWebResourceRequest, as the runtime read it.
struct ScriptedPostedRequest {
  String uri;
  String method;
  String contentType;  // the Content-Type header, "" when none
  std::string body;    // read whole from the stream's start at the call
  bool hadContent = false;
};
