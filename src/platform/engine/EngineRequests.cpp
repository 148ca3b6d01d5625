// What a page asks of its host: new windows, permissions, script dialogs,
// full screen, and the end of its process.
#include <QTimer>
#include <QWebEngineFullScreenRequest>
#include <algorithm>
#include <QWebEngineNewWindowRequest>

#include "engine/EnginePage.h"
#include "engine/EnginePopupWindow.h"
#include "engine/EngineRequestArgs.h"
#include "engine/EngineWebView.h"
#include "qt/QtText.h"

#include <QTimer>

namespace {

COREWEBVIEW2_PERMISSION_KIND PermissionKind(QWebEnginePage::Feature feature) {
  switch (feature) {
    case QWebEnginePage::Geolocation: return COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION;
    case QWebEnginePage::Notifications: return COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS;
    case QWebEnginePage::MediaAudioCapture: return COREWEBVIEW2_PERMISSION_KIND_MICROPHONE;
    case QWebEnginePage::MediaVideoCapture: return COREWEBVIEW2_PERMISSION_KIND_CAMERA;
    // One question for both devices: the camera is the one the user sees.
    case QWebEnginePage::MediaAudioVideoCapture: return COREWEBVIEW2_PERMISSION_KIND_CAMERA;
    default: return COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION;
  }
}

}  // namespace

void EngineWebView::OnNewWindowRequested(QWebEngineNewWindowRequest& request) {
  auto args = Make<EngineNewWindowRequestedArgs>(FromQString(request.requestedUrl().toString(QUrl::FullyEncoded)),
                                                 request.isUserInitiated());
  events_.NewWindowRequested.Raise(static_cast<ICoreWebView2*>(this), args.Get());
  if (!page_) return;
  // A web view the host gave takes the page, whether or not it set Handled.
  if (auto* target = dynamic_cast<EngineWebView*>(args->NewWindow())) {
    if (target->Page()) request.openIn(target->Page());
    return;
  }
  // Handled without a web view refuses the window: openIn is never called.
  if (args->Handled()) return;
  auto* popup = new EnginePopupWindow(profile_, request.requestedGeometry());
  request.openIn(popup->Page());
  popup->show();
  popups_.erase(std::remove_if(popups_.begin(), popups_.end(), [](const auto& p) { return p.isNull(); }),
                popups_.end());
  popups_.push_back(popup);
}

void EngineWebView::OnFeaturePermissionRequested(const QUrl& origin, QWebEnginePage::Feature feature) {
  auto args = Make<EnginePermissionRequestedArgs>(FromQString(origin.toString(QUrl::FullyEncoded)),
                                                  PermissionKind(feature), RecentUserGesture());
  events_.PermissionRequested.Raise(static_cast<ICoreWebView2*>(this), args.Get());
  if (!page_) return;
  // Qt's own default is to deny: an unanswered request is denied.
  const auto policy = args->State() == COREWEBVIEW2_PERMISSION_STATE_ALLOW ? QWebEnginePage::PermissionGrantedByUser
                                                                            : QWebEnginePage::PermissionDeniedByUser;
  page_->setFeaturePermission(origin, feature, policy);
}

void EngineWebView::OnRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status, int) {
  if (status == QWebEnginePage::NormalTerminationStatus) return;
  navigation_.ClearFrames();
  if (navigation_.Current()) CompleteNavigation(false, COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED);
  // The engine tries the page's next process (a navigation, the address the
  // host opens next) and may lose that one too before any page ran: the web
  // view lost its process once, until a process serves it again.
  if (processLost_) return;
  processLost_ = true;
  // Chromium's browser side lives in our own process, so the process a web
  // view can lose is its page process: reported as the browser process.
  // Raised from the event loop, not inside Qt's signal: the host may recreate
  // the web view in its handler, which deletes this page.
  QTimer::singleShot(0, context_, [this] {
    auto args = Make<EngineProcessFailedArgs>(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED);
    events_.ProcessFailed.Raise(static_cast<ICoreWebView2*>(this), args.Get());
  });
}

void EngineWebView::OnFullScreenRequested(QWebEngineFullScreenRequest request) {
  // A refused request is never asked again, so every request is accepted and
  // the host decides what the window does.
  request.accept();
  if (fullScreen_ == request.toggleOn()) return;
  fullScreen_ = request.toggleOn();
  events_.ContainsFullScreenElementChanged.Raise(static_cast<ICoreWebView2*>(this), nullptr);
}

EngineDialogAnswer EngineWebView::PageScriptDialog(COREWEBVIEW2_SCRIPT_DIALOG_KIND kind, const QUrl& origin,
                                                   const QString& message, const QString& defaultText) {
  EngineDialogAnswer answer;
  if (defaultDialogs_ || !page_) return answer;
  answer.useDefault = false;
  // The page's own address when the dialog is its own; a frame's origin otherwise.
  const QUrl pageUrl = page_->url();
  const QUrl uri = origin.isEmpty() || pageUrl.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment) ==
                                           origin.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
                       ? pageUrl
                       : origin;
  auto args = Make<EngineScriptDialogOpeningArgs>(FromQString(SourceText(uri, navigation_.StringDocument())), kind,
                                                  FromQString(message), FromQString(defaultText));
  events_.ScriptDialogOpening.Raise(static_cast<ICoreWebView2*>(this), args.Get());
  answer.accepted = args->Accepted();
  answer.result = ToQString(args->ResultText());
  return answer;
}
