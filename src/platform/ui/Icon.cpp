/*
 * Keeps a QIcon and its pixel size. A load or an assignment replaces both and then calls OnChange,
 * so the owner applies the new icon.
 */
#include "ui/Icon.h"

#include <QFile>
#include <QIcon>
#include <QImage>

#include "qt/QtText.h"

TIcon::TIcon() : icon_(std::make_unique<QIcon>()) {}
TIcon::~TIcon() = default;

bool TIcon::LoadFromResourceName(const String& name) {
  const QString path = QStringLiteral(":/") + ToQString(name);
  // The image is loaded only to check that the resource exists and to read its size.
  const QImage image(path);
  if (image.isNull()) return false;
  *icon_ = QIcon(path);
  width_ = image.width();
  height_ = image.height();
  if (OnChange) OnChange();
  return true;
}

void TIcon::Assign(const TIcon& other) {
  *icon_ = *other.icon_;
  width_ = other.width_;
  height_ = other.height_;
  if (OnChange) OnChange();
}

bool TIcon::Empty() const { return icon_->isNull(); }
int TIcon::Width() const { return width_; }
int TIcon::Height() const { return height_; }
const QIcon& TIcon::Handle() const { return *icon_; }
