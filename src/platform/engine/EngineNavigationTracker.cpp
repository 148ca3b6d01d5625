/*
 * Keeps the web view's navigation state between Qt's reports. It tracks the current main-frame
 * navigation, the frames still loading, a time window for host-requested navigations, a cancelled
 * address, the pending NavigateToString document and the page shown before a crash. Each Take
 * method answers once and clears what it used.
 */
#include "engine/EngineNavigationTracker.h"

namespace {
// A navigation the host asked for is expected to reach the engine this soon.
constexpr qint64 kHostNavigationWindowMs = 2000;
}  // namespace

EngineNavigationTracker::Navigation& EngineNavigationTracker::Begin(const QUrl& url, bool userInitiated) {
  Navigation nav;
  nav.id = NextId();
  nav.userInitiated = userInitiated;
  nav.url = url;
  // Replaces any navigation already under way; its id is not handed back.
  current_ = nav;
  return *current_;
}

UINT64 EngineNavigationTracker::End() {
  // Ids start at 1 because NextId increments first, so 0 never names a navigation.
  const UINT64 id = current_ ? current_->id : 0;
  current_.reset();
  return id;
}

void EngineNavigationTracker::Reset() {
  current_.reset();
  frames_.clear();
}

void EngineNavigationTracker::MarkHostNavigation() {
  // For example, a mark at elapsed 5000 ms sets the deadline to 7000 ms. A take at 6500 answers
  // true, and one at 7100 answers false.
  hostNavigationDeadline_ = clock_.elapsed() + kHostNavigationWindowMs;
}

bool EngineNavigationTracker::TakeHostNavigation() {
  const bool host = hostNavigationDeadline_ >= 0 && clock_.elapsed() <= hostNavigationDeadline_;
  // Cleared, so one mark answers at most one take.
  hostNavigationDeadline_ = -1;
  return host;
}

bool EngineNavigationTracker::IsCancelledLoad(const QUrl& url) const {
  // A new navigation to the cancelled address is not mistaken for the cancelled load.
  return !cancelledUrl_.isEmpty() && url == cancelledUrl_ && (!current_ || current_->url != url);
}

bool EngineNavigationTracker::TakeStringDocument(const QUrl& url) {
  // Only a data: address taken after ExpectString counts; a second one does not.
  if (!pendingString_ || url.scheme() != u"data") return false;
  pendingString_ = false;
  stringDocument_ = url;
  return true;
}

QUrl EngineNavigationTracker::Shown(const QUrl& current) const {
  const bool crashPage = current.scheme() == QLatin1String("chrome") && current.host() == QLatin1String("crash");
  return crashPage && !beforeCrash_.isEmpty() ? beforeCrash_ : current;
}

std::optional<std::pair<UINT64, bool>> EngineNavigationTracker::TakeLoadedFrame(const QUrl& loaded, bool errorPage) {
  if (frames_.empty()) return std::nullopt;
  for (auto it = frames_.begin(); it != frames_.end(); ++it) {
    if (it->url == loaded) {
      const UINT64 id = it->id;
      frames_.erase(it);
      return std::make_pair(id, true);
    }
  }
  // With no match and no error page, the frames stay as they are.
  if (!errorPage) return std::nullopt;
  const UINT64 id = frames_.front().id;
  frames_.erase(frames_.begin());
  return std::make_pair(id, false);
}
