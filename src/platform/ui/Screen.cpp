/*
 * Reports the primary screen's pixel width and height through one shared instance, and gives 0 for
 * both when Qt has no primary screen.
 */
#include "ui/Screen.h"

#include <QGuiApplication>
#include <QScreen>

int TScreen::Width() const {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().width() : 0;
}

int TScreen::Height() const {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().height() : 0;
}

TScreen* Screen() {
  static TScreen screen;
  return &screen;
}
