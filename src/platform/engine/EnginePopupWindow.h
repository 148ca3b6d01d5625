#pragma once
// The engine's own top-level window for a page that asked for a new window
// and was left to the default handling.
#include <QRect>
#include <QWidget>

#include <memory>

#include "engine/EngineProfileStore.h"

class EnginePage;
class QWebEngineView;

class EnginePopupWindow : public QWidget {
  Q_OBJECT

 public:
  EnginePopupWindow(std::shared_ptr<EngineProfileStore::Handle> profile, const QRect& requestedGeometry);
  ~EnginePopupWindow() override;
  EnginePage* Page() const { return page_; }

 private:
  std::shared_ptr<EngineProfileStore::Handle> profile_;
  QWebEngineView* view_;
  EnginePage* page_;
  int teardownId_;
};
