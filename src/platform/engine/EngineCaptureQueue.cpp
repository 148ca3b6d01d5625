// CapturePreview's queue: the view's pixels once the page has painted, as
// PNG or JPEG into the host's stream.
#include "engine/EngineCaptureQueue.h"

#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <vector>

#include "engine/EngineConsoleChannel.h"

namespace {
// A page that never paints (hidden, scripts off) is grabbed after this.
constexpr int kPaintTimeoutMs = 1500;
// Two animation frames have passed; the compositor needs a moment more.
constexpr int kAfterPaintMs = 50;
// The helper name under which the paint reports are registered with the console channel.
const char kName[] = "tarnwick-painted";

// Marks the window's own widgets over the view.
constexpr char kOverlay[] = "tarnwickOverlay";
}  // namespace

EngineCaptureQueue::EngineCaptureQueue(QWebEnginePage* page, QWebEngineView* view, QObject* context,
                                       EngineConsoleChannel& console)
    : page_(page), view_(view), context_(context) {
  const QString name = QString::fromLatin1(kName);
  // The body the channel passes on is the text after the prefix, which is the capture's number.
  console.Register(name, [this](const QString& body) { OnPainted(body); });
  prefix_ = console.Prefix(name);
}

void EngineCaptureQueue::MarkOverlay(QWidget* overlay) { overlay->setProperty(kOverlay, true); }

HRESULT EngineCaptureQueue::Start(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT format, IStream* stream,
                                  ICoreWebView2CapturePreviewCompletedHandler* handler) {
  if (!stream) return E_INVALIDARG;
  if (format != COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT_PNG &&
      format != COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT_JPEG)
    return E_INVALIDARG;
  // Numbers start at 1 and each capture gets its own, so the paint report and the timer find their
  // capture in captures_.
  const int ticket = ++nextCapture_;
  captures_[ticket] = PendingCapture{format, ComPtr<IStream>(stream),
                                     ComPtr<ICoreWebView2CapturePreviewCompletedHandler>(handler), false};
  // In the application world, where the page cannot read the prefix.
  page_->runJavaScript(QStringLiteral("requestAnimationFrame(function(){requestAnimationFrame(function(){"
                                      "console.log('%1%2');});});")
                               .arg(prefix_)
                               .arg(ticket) +
                           EngineConsoleChannel::SourceComment(QString::fromLatin1(kName)),
                       QWebEngineScript::ApplicationWorld);
  // Fallback for a page that never runs the frames. Whichever of this timer and the paint path
  // reaches GrabInto first takes the capture.
  QTimer::singleShot(kPaintTimeoutMs, context_, [this, ticket] { GrabInto(ticket); });
  return S_OK;
}

void EngineCaptureQueue::OnPainted(const QString& body) {
  bool ok = false;
  const int ticket = body.toInt(&ok);
  if (!ok) return;
  auto it = captures_.find(ticket);
  // Unknown or unparsable numbers, captures already taken and repeat reports are ignored; grabbing
  // keeps the paint path from scheduling twice.
  if (it == captures_.end() || it->second.grabbing) return;
  it->second.grabbing = true;
  QTimer::singleShot(kAfterPaintMs, context_, [this, ticket] { GrabInto(ticket); });
}

void EngineCaptureQueue::GrabInto(int ticket) {
  auto it = captures_.find(ticket);
  if (it == captures_.end()) return;
  // The entry is removed before grabbing, so a later timer or paint report finds nothing and
  // returns.
  PendingCapture capture = std::move(it->second);
  captures_.erase(it);

  HRESULT hr = E_FAIL;
  if (view_) {
    std::vector<QPointer<QWidget>> hidden;
    // Only direct children marked by MarkOverlay and visible now are hidden, and only those are
    // shown again; QPointer skips any that were deleted in between.
    for (QWidget* child : view_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (!child->property(kOverlay).toBool() || !child->isVisible()) continue;
      child->hide();
      hidden.emplace_back(child);
    }
    const QImage image = view_->grab().toImage();
    for (const auto& overlay : hidden)
      if (overlay) overlay->show();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPG is the format name Qt's image writers use for JPEG.
    const char* type = capture.format == COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT_JPEG ? "JPG" : "PNG";
    if (!image.isNull() && image.save(&buffer, type)) {
      ULONG written = 0;
      hr = capture.stream->Write(bytes.constData(), static_cast<ULONG>(bytes.size()), &written);
      // A short write counts as a failure.
      if (SUCCEEDED(hr) && written != static_cast<ULONG>(bytes.size())) hr = E_FAIL;
    }
  }
  // Without a view the handler still runs, with E_FAIL.
  if (capture.handler) capture.handler->Invoke(SUCCEEDED(hr) ? S_OK : hr);
}

void EngineCaptureQueue::AbortAll() {
  for (auto& [ticket, capture] : captures_) {
    // The handler is copied into the posted call so it outlives the clear below. The zero-delay
    // timer runs it after AbortAll has returned.
    auto handler = capture.handler;
    if (handler) QTimer::singleShot(0, [handler] { handler->Invoke(E_ABORT); });
  }
  captures_.clear();
}
