#pragma once
// A script of the engine's own that runs as each document is created.
#include <QString>
#include <QWebEngineScript>

inline QWebEngineScript DocumentCreationScript(const QString& name, quint32 world, bool onSubFrames,
                                               const QString& source) {
  QWebEngineScript script;
  script.setName(name);
  script.setWorldId(world);
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setRunsOnSubFrames(onSubFrames);
  script.setSourceCode(source);
  return script;
}
