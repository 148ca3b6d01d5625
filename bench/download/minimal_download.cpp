// The smallest Qt WebEngine program that saves a download: the yardstick for
// Tarnwick's download road. It shows one page, takes the download that the
// page starts into the folder and name it is given, and quits when the
// download has finished (0 when completed). Its profile lives on disk like
// Tarnwick's.
// Usage: bench_minimal_download <page> <profile folder> <folder> <file name>
#include <QApplication>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

int main(int argc, char** argv) {
  if (argc < 5) return 2;
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  const QString profileFolder = QString::fromLocal8Bit(argv[2]);
  const QString folder = QString::fromLocal8Bit(argv[3]);
  const QString name = QString::fromLocal8Bit(argv[4]);
  QWebEngineProfile profile(QStringLiteral("minimal-download"));
  profile.setPersistentStoragePath(profileFolder);
  profile.setCachePath(profileFolder + QStringLiteral("/Cache"));
  QObject::connect(&profile, &QWebEngineProfile::downloadRequested, [&](QWebEngineDownloadRequest* request) {
    request->setDownloadDirectory(folder);
    request->setDownloadFileName(name);
    QObject::connect(request, &QWebEngineDownloadRequest::isFinishedChanged, [&app, request] {
      if (request->isFinished()) app.exit(request->state() == QWebEngineDownloadRequest::DownloadCompleted ? 0 : 1);
    });
    request->accept();
  });
  int result;
  {
    QWebEnginePage page(&profile);
    QWebEngineView view;
    view.setPage(&page);
    view.resize(1024, 768);
    view.load(QUrl(QString::fromUtf8(argv[1])));
    view.show();
    result = app.exec();
  }
  return result;
}
