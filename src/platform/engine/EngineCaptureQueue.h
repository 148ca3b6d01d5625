#pragma once
// The captures of the page waiting for its next paint: each grabs the view's
// pixels once the page has painted (or after a while) into the host's stream.
#include <QPointer>
#include <QString>

#include <map>

#include "webview/WebView2.h"

class EngineConsoleChannel;
class EngineStatusLine;
class QObject;
class QWebEnginePage;
class QWebEngineView;

class EngineCaptureQueue {
 public:
  // context: the web view's connection context; its timers go with it. The
  // page's paint reports come through the console channel.
  EngineCaptureQueue(QWebEnginePage* page, QWebEngineView* view, EngineStatusLine* statusLine, QObject* context,
                     EngineConsoleChannel& console);
  EngineCaptureQueue(const EngineCaptureQueue&) = delete;
  EngineCaptureQueue& operator=(const EngineCaptureQueue&) = delete;

  HRESULT Start(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT format, IStream* stream,
                ICoreWebView2CapturePreviewCompletedHandler* handler);
  // Captures still waiting complete with a failure, never inside this call.
  void AbortAll();

 private:
  struct PendingCapture {
    COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT format;
    ComPtr<IStream> stream;
    ComPtr<ICoreWebView2CapturePreviewCompletedHandler> handler;
    bool grabbing = false;
  };
  // The page reported the paint a capture waited for.
  void OnPainted(const QString& body);
  void GrabInto(int ticket);

  QWebEnginePage* page_;
  QPointer<QWebEngineView> view_;
  QPointer<EngineStatusLine> statusLine_;
  QObject* context_;
  QString prefix_;  // of the paint reports
  std::map<int, PendingCapture> captures_;
  int nextCapture_ = 0;
};
