// The smallest Qt WebEngine program that shows one page: the yardstick.
#include <QApplication>
#include <QUrl>
#include <QWebEngineView>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  QWebEngineView view;
  view.resize(800, 700);
  view.load(QUrl(QString::fromUtf8(argv[1])));
  view.show();
  return app.exec();
}
