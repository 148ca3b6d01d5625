#pragma once
// Downloads of one view's page. Chromium cancels a download that is not
// accepted before the signal returns, and tells its size only once bytes
// flow, so every download is accepted at once into a part file beside the
// path it will get; the host's download-starting event is raised when the
// size is known (or after a short wait), and the file gets its final path,
// or is removed, when the host has decided and the transfer has ended. A
// download nobody takes over is saved in the download folder under a name
// that overwrites nothing, with a bar of its own at the bottom of the view.
// A download that cannot reach its path, or whose transfer fails, ends
// interrupted; its data stays in the download folder, and the bar says
// what happened and where the data is.
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>

#include "webview/WebView2.h"

class EngineDownload;
class EngineDownloadBar;
class QObject;
class QWebEngineDownloadRequest;
class QWebEnginePage;
class QWidget;

class EngineDownloads {
 public:
  using Raise = std::function<void(ICoreWebView2DownloadStartingEventArgs*)>;
  EngineDownloads(QWebEnginePage* page, QWidget* view, Raise raise);
  ~EngineDownloads();
  EngineDownloads(const EngineDownloads&) = delete;
  EngineDownloads& operator=(const EngineDownloads&) = delete;

  // The folder a download nobody takes over goes to (created when missing).
  static QString DownloadFolder();
  // folder/name, or "name (1).ext", "name (2).ext", ... when taken; a name
  // longer than the file system takes is shortened, its extension kept.
  static QString UniquePath(const QString& folder, const QString& name);

 private:
  void OnRequested(QWebEngineDownloadRequest* request);

  QObject* context_;
  QPointer<QWebEnginePage> page_;
  QPointer<QWidget> view_;
  QPointer<EngineDownloadBar> bar_;
  // Downloads outlive the view; once it has gone they see no host.
  std::shared_ptr<Raise> raise_;
  std::map<quint32, QPointer<EngineDownload>> downloads_;
};
