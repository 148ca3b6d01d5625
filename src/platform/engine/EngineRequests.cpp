// What a page asks of its host: new windows, permissions, script dialogs,
// full screen, and the end of its process.
#include "engine/EngineRequests.h"

#include <QTimer>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineNewWindowRequest>

#include <algorithm>

#include "engine/EngineNavigation.h"
#include "engine/EnginePage.h"
#include "engine/EngineRequestArgs.h"
#include "engine/EngineWebView.h"
#include "qt/QtText.h"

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

EngineRequests::EngineRequests(ICoreWebView2* sender, WebViewEventLists& events, EnginePage* page, QObject* context,
                               std::shared_ptr<EngineProfileStore::Handle> profile, EngineNavigation& navigation)
    : sender_(sender),
      events_(events),
      page_(page),
      context_(context),
      profile_(std::move(profile)),
      navigation_(navigation) {
  QObject::connect(page_, &QWebEnginePage::newWindowRequested, context_,
                   [this](QWebEngineNewWindowRequest& request) { OnNewWindowRequested(request); });
  QObject::connect(page_, &QWebEnginePage::featurePermissionRequested, context_,
                   [this](const QUrl& origin, QWebEnginePage::Feature feature) {
                     OnFeaturePermissionRequested(origin, feature);
                   });
  QObject::connect(page_, &QWebEnginePage::renderProcessTerminated, context_,
                   [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                     OnRenderProcessTerminated(status, exitCode);
                   });
  // A process that serves the page again ends the loss of the last one (Qt
  // reports no new process id when the page's next one takes the same site).
  auto served = [this] {
    if (page_ && page_->renderProcessPid() > 0) processLost_ = false;
  };
  QObject::connect(page_, &QWebEnginePage::renderProcessPidChanged, context_, served);
  QObject::connect(page_, &QWebEnginePage::loadingChanged, context_, served);
  QObject::connect(page_, &QWebEnginePage::fullScreenRequested, context_,
                   [this](QWebEngineFullScreenRequest request) { OnFullScreenRequested(std::move(request)); });
}

void EngineRequests::Detach() {
  page_ = nullptr;
  profile_.reset();
}

void EngineRequests::OnNewWindowRequested(QWebEngineNewWindowRequest& request) {
  auto args = Make<EngineNewWindowRequestedArgs>(FromQString(request.requestedUrl().toString(QUrl::FullyEncoded)),
                                                 request.isUserInitiated());
  events_.NewWindowRequested.Raise(sender_, args.Get());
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

void EngineRequests::OnFeaturePermissionRequested(const QUrl& origin, QWebEnginePage::Feature feature) {
  auto args = Make<EnginePermissionRequestedArgs>(FromQString(origin.toString(QUrl::FullyEncoded)),
                                                  PermissionKind(feature), navigation_.RecentUserGesture());
  events_.PermissionRequested.Raise(sender_, args.Get());
  if (!page_) return;
  // Qt's own default is to deny: an unanswered request is denied.
  const auto policy = args->State() == COREWEBVIEW2_PERMISSION_STATE_ALLOW ? QWebEnginePage::PermissionGrantedByUser
                                                                           : QWebEnginePage::PermissionDeniedByUser;
  page_->setFeaturePermission(origin, feature, policy);
}

void EngineRequests::OnRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status, int) {
  if (status == QWebEnginePage::NormalTerminationStatus) return;
  navigation_.AbortForLostProcess();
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
    events_.ProcessFailed.Raise(sender_, args.Get());
  });
}

void EngineRequests::OnFullScreenRequested(QWebEngineFullScreenRequest request) {
  // A refused request is never asked again, so every request is accepted and
  // the host decides what the window does.
  request.accept();
  if (fullScreen_ == request.toggleOn()) return;
  fullScreen_ = request.toggleOn();
  events_.ContainsFullScreenElementChanged.Raise(sender_, nullptr);
}

EngineDialogAnswer EngineRequests::ScriptDialog(COREWEBVIEW2_SCRIPT_DIALOG_KIND kind, const QUrl& origin,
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
  auto args =
      Make<EngineScriptDialogOpeningArgs>(FromQString(EngineWebView::SourceText(uri, navigation_.StringDocument())),
                                          kind, FromQString(message), FromQString(defaultText));
  events_.ScriptDialogOpening.Raise(sender_, args.Get());
  answer.accepted = args->Accepted();
  answer.result = ToQString(args->ResultText());
  return answer;
}
