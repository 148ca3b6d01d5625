#pragma once
// A secret that marks the reports of our own scripts, so that text a page
// logs cannot pass for them.
#include <QRandomGenerator>
#include <QString>

inline QString EngineNonce() {
  QString nonce;
  for (int i = 0; i < 4; ++i)
    nonce += QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, u'0');
  return nonce;
}
