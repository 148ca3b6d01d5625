#pragma once
// The captures of the page waiting for its next paint: each grabs the view's
// pixels once the page has painted (or after a while) into the host's stream,
// without the overlays that are the window's own (the status line, the
// download bar).
#include <QPointer>
#include <QString>

#include <map>

#include "webview/WebView2.h"

class EngineConsoleChannel;
class QObject;
class QWebEnginePage;
class QWebEngineView;
class QWidget;

class EngineCaptureQueue {
 public:
  // context: the web view's connection context; its timers go with it. The
  // page's paint reports come through the console channel.
  EngineCaptureQueue(QWebEnginePage* page, QWebEngineView* view, QObject* context, EngineConsoleChannel& console);
  // A widget over the view that is not the page: captures leave it out.
  static void MarkOverlay(QWidget* overlay);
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
  QObject* context_;
  QString prefix_;  // of the paint reports
  std::map<int, PendingCapture> captures_;
  int nextCapture_ = 0;
};
