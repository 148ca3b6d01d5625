#pragma once
// The second and fourth successors of the web view and the second of the
// environment, with the download and DOMContentLoaded types they use; the
// later successors in WebView2.h build on them, one chain each.

enum COREWEBVIEW2_DOWNLOAD_STATE : int32_t {
  COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS = 0,
  COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED = 1,
  COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED = 2,
};

struct ICoreWebView2DownloadOperation;

TARNWICK_HANDLER(ICoreWebView2BytesReceivedChangedEventHandler, ICoreWebView2DownloadOperation*, IUnknown*)
TARNWICK_HANDLER(ICoreWebView2StateChangedEventHandler, ICoreWebView2DownloadOperation*, IUnknown*)

struct ICoreWebView2DownloadOperation : Interface<ICoreWebView2DownloadOperation> {
  TARNWICK_INTERFACE_ID(ICoreWebView2DownloadOperation)
  TARNWICK_DOWNLOAD_OPERATION_EVENTS(TARNWICK_EVENT)
  virtual HRESULT get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT get_MimeType(LPWSTR* mimeType) = 0;
  // Below 1 while the size is not known.
  virtual HRESULT get_TotalBytesToReceive(INT64* totalBytesToReceive) = 0;
  virtual HRESULT get_BytesReceived(INT64* bytesReceived) = 0;
  virtual HRESULT get_ResultFilePath(LPWSTR* resultFilePath) = 0;
  virtual HRESULT get_State(COREWEBVIEW2_DOWNLOAD_STATE* state) = 0;
  virtual HRESULT Cancel() = 0;
};

struct ICoreWebView2DownloadStartingEventArgs : Interface<ICoreWebView2DownloadStartingEventArgs> {
  TARNWICK_INTERFACE_ID(ICoreWebView2DownloadStartingEventArgs)
  virtual HRESULT get_DownloadOperation(ICoreWebView2DownloadOperation** downloadOperation) = 0;
  virtual HRESULT get_Cancel(BOOL* cancel) = 0;
  virtual HRESULT put_Cancel(BOOL cancel) = 0;
  virtual HRESULT get_ResultFilePath(LPWSTR* resultFilePath) = 0;
  virtual HRESULT put_ResultFilePath(LPCWSTR resultFilePath) = 0;
  virtual HRESULT get_Handled(BOOL* handled) = 0;
  virtual HRESULT put_Handled(BOOL handled) = 0;
  virtual HRESULT GetDeferral(ICoreWebView2Deferral** deferral) = 0;
};

struct ICoreWebView2DOMContentLoadedEventArgs : Interface<ICoreWebView2DOMContentLoadedEventArgs> {
  TARNWICK_INTERFACE_ID(ICoreWebView2DOMContentLoadedEventArgs)
  virtual HRESULT get_NavigationId(UINT64* id) = 0;
};

TARNWICK_HANDLER(ICoreWebView2DownloadStartingEventHandler, ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs*)
TARNWICK_HANDLER(ICoreWebView2DOMContentLoadedEventHandler, ICoreWebView2*, ICoreWebView2DOMContentLoadedEventArgs*)

struct ICoreWebView2_2 : Derives<ICoreWebView2_2, ICoreWebView2> {
  TARNWICK_INTERFACE_ID(ICoreWebView2_2)
  // The request's body is read whole, from the start of its stream, when
  // the navigation starts; the stream is never read again.
  virtual HRESULT NavigateWithWebResourceRequest(ICoreWebView2WebResourceRequest* request) = 0;
  TARNWICK_WEBVIEW2_EVENTS(TARNWICK_EVENT)
};

// The third successor (suspension, virtual host mappings) is not offered
// here, so the fourth builds directly on the second.
struct ICoreWebView2_4 : Derives<ICoreWebView2_4, ICoreWebView2_2> {
  TARNWICK_INTERFACE_ID(ICoreWebView2_4)
  TARNWICK_WEBVIEW4_EVENTS(TARNWICK_EVENT)
};

struct ICoreWebView2Environment2 : Derives<ICoreWebView2Environment2, ICoreWebView2Environment> {
  TARNWICK_INTERFACE_ID(ICoreWebView2Environment2)
  // headers: "Name: value" lines separated by CR LF.
  virtual HRESULT CreateWebResourceRequest(LPCWSTR uri, LPCWSTR method, IStream* postData, LPCWSTR headers,
                                           ICoreWebView2WebResourceRequest** request) = 0;
};
