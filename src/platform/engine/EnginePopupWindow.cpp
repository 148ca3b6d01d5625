/*
 * A top-level window that holds a view with our page on a shared profile handle. New-window
 * requests from its page open further windows of the same kind. It deletes itself on close, and
 * the profile store can also delete it at teardown.
 */
#include "engine/EnginePopupWindow.h"

#include <QVBoxLayout>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineView>

#include "engine/EnginePage.h"

EnginePopupWindow::EnginePopupWindow(std::shared_ptr<EngineProfileStore::Handle> profile,
                                     const QRect& requestedGeometry)
    : profile_(std::move(profile)) {
  setAttribute(Qt::WA_DeleteOnClose);
  // With no client, the page answers everything with Qt's defaults.
  page_ = new EnginePage(profile_->profile, nullptr);
  view_ = new QWebEngineView(this);
  view_->setPage(page_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  // A requested size of 40x300 is too small and gives 800x600.
  const QSize size = requestedGeometry.isValid() && requestedGeometry.width() > 50 && requestedGeometry.height() > 50
                         ? requestedGeometry.size()
                         : QSize(800, 600);
  resize(size);
  if (requestedGeometry.isValid()) move(requestedGeometry.topLeft());

  connect(page_, &QWebEnginePage::titleChanged, this, &QWidget::setWindowTitle);
  connect(page_, &QWebEnginePage::windowCloseRequested, this, &QWidget::close);
  connect(page_, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
    // The new window shares this profile handle, so the profile outlives every window on it.
    auto* popup = new EnginePopupWindow(profile_, request.requestedGeometry());
    request.openIn(popup->Page());
    popup->show();
  });
  teardownId_ = EngineProfileStore::Instance().RegisterTeardown([this] { delete this; });
}

EnginePopupWindow::~EnginePopupWindow() {
  // Unregistered first, so the store cannot delete the window a second time.
  EngineProfileStore::Instance().UnregisterTeardown(teardownId_);
  // The view, then the page, then (with profile_) the profile.
  delete view_;
  delete page_;
}
