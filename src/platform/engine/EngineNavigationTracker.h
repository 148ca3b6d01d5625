#pragma once
// What the web view knows of its navigations between Qt's reports: the
// main-frame navigation under way, the frames loading, whether the host asked
// for the next one, the document NavigateToString made, the page before the
// crash address, and the history as last announced.
#include <QElapsedTimer>
#include <QUrl>

#include <optional>
#include <vector>

#include "webview/WebView2.h"

class EngineNavigationTracker {
 public:
  // A main-frame navigation from its start to its completion.
  struct Navigation {
    UINT64 id = 0;
    bool userInitiated = false;
    bool redirected = false;
    QUrl url;
    bool loading = false;         // Qt reported its load start
    bool contentLoading = false;  // ContentLoading raised
    bool committed = false;       // SourceChanged raised for it
    bool fromString = false;      // NavigateToString's document
  };
  struct FrameNavigation {
    UINT64 id = 0;
    QUrl url;
  };

  EngineNavigationTracker() { clock_.start(); }

  // Ids are shared by main-frame and frame navigations.
  UINT64 NextId() { return ++counter_; }
  // A new main-frame navigation with a fresh id becomes the current one.
  Navigation& Begin(const QUrl& url, bool userInitiated);
  std::optional<Navigation>& Current() { return current_; }
  // Drops the current navigation and answers its id (0 when none).
  UINT64 End();
  void Reset();

  // The host asked for a navigation, which is the user's if it comes soon.
  void MarkHostNavigation();
  bool TakeHostNavigation();

  // The load start and abort of a cancelled navigation are not a navigation.
  void NoteCancelled(const QUrl& url) { cancelledUrl_ = url; }
  bool IsCancelledLoad(const QUrl& url) const;
  void ClearCancelled() { cancelledUrl_.clear(); }

  // NavigateToString's document arrives as the next data: navigation.
  void ExpectString() { pendingString_ = true; }
  bool TakeStringDocument(const QUrl& url);
  const QUrl& StringDocument() const { return stringDocument_; }

  // The crash page is never the address on show.
  void NoteCrash(const QUrl& shown) { beforeCrash_ = shown; }
  QUrl Shown(const QUrl& current) const;

  void AddFrame(const FrameNavigation& frame) { frames_.push_back(frame); }
  void ClearFrames() { frames_.clear(); }
  // The frame the page reported loaded: its id and whether it loaded; an error
  // page ends the oldest frame. Nothing when no frame matches.
  std::optional<std::pair<UINT64, bool>> TakeLoadedFrame(const QUrl& loaded, bool errorPage);

  // The history flags as last announced.
  bool HistoryDiffers(bool canGoBack, bool canGoForward) const {
    return canGoBack != lastCanGoBack_ || canGoForward != lastCanGoForward_;
  }
  void NoteHistory(bool canGoBack, bool canGoForward) {
    lastCanGoBack_ = canGoBack;
    lastCanGoForward_ = canGoForward;
  }

 private:
  UINT64 counter_ = 0;
  std::optional<Navigation> current_;
  QUrl cancelledUrl_;
  qint64 hostNavigationDeadline_ = -1;
  bool pendingString_ = false;
  QUrl stringDocument_;
  QUrl beforeCrash_;
  std::vector<FrameNavigation> frames_;
  bool lastCanGoBack_ = false;
  bool lastCanGoForward_ = false;
  QElapsedTimer clock_;
};
