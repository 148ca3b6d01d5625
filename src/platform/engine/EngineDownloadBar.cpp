/*
 * Shows downloads as a frame laid over the bottom of the view, with one selectable, wrapping text
 * line per followed download. Follow registers handlers on the operation's bytes and state events;
 * these update the line and call Place. Place sizes the bar to its lines' height, capped at half
 * the view. The close button only hides the bar, and adding a line shows it again. Resizes of the
 * view reposition it through the event filter.
 */
#include "engine/EngineDownloadBar.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>

#include <memory>

#include "engine/EngineCaptureQueue.h"
#include "engine/EngineDownloadOperation.h"
#include "qt/QtText.h"
#include "webview/Callback.h"
#include "webview/Com.h"

namespace {

// The bar takes at most half of the view; a longer text scrolls in its line.
constexpr int kMostOfTheView = 2;

QString PathOf(ICoreWebView2DownloadOperation* operation) {
  CoTaskMemText path;
  // A path that cannot be read gives an empty name.
  if (FAILED(operation->get_ResultFilePath(&path))) return {};
  return ToQString(path.Str());
}

// What a download's line says while bytes come.
QString ProgressText(ICoreWebView2DownloadOperation* operation) {
  // -1 means the size is unknown; then no total or percentage is shown.
  INT64 received = 0, total = -1;
  operation->get_BytesReceived(&received);
  operation->get_TotalBytesToReceive(&total);
  QString text =
      QStringLiteral("Downloading %1: %2").arg(QFileInfo(PathOf(operation)).fileName(), DownloadSize(received));
  // Integer division truncates. For example, 1572864 of 3145728 bytes reads 1.5 MB of 3.0 MB
  // (50%).
  if (total > 0) text += QStringLiteral(" of %1 (%2%)").arg(DownloadSize(total)).arg(received * 100 / total);
  return text;
}

}  // namespace

// One line of the bar: plain text as given, selectable, wrapped at spaces or
// anywhere a word is wider than the bar, as high as its lines.
class EngineDownloadBarLine : public QPlainTextEdit {
 public:
  EngineDownloadBarLine(const QString& text, QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("EngineDownloadBarLine"));
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    // The ignored horizontal policy keeps a long line from widening the bar past the view; its
    // height comes from heightForWidth.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    SetText(text);
  }

  void SetText(const QString& text) {
    // setPlainText replaces the document and clears any selection, so identical progress text is
    // skipped.
    if (text == toPlainText()) return;
    setPlainText(text);
    updateGeometry();
  }

  bool hasHeightForWidth() const override { return true; }
  // Lays the text out with the same wrap mode at the given width minus the frame, and adds up the
  // line heights. The result is at least one font height, plus the frame and 2 pixels. For
  // example, three 15-pixel lines with no frame give 47.
  int heightForWidth(int width) const override {
    QTextLayout layout(toPlainText(), font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width - 2 * frameWidth());
      height += line.height();
    }
    layout.endLayout();
    return std::max(qCeil(height), fontMetrics().height()) + 2 * frameWidth() + 2;
  }
  // Before its first layout the width is 0, so 400 stands in.
  QSize sizeHint() const override { return {0, heightForWidth(width() > 0 ? width() : 400)}; }
  // A single line's spacing as the minimum lets the layout shrink a line until it scrolls.
  QSize minimumSizeHint() const override { return {0, fontMetrics().lineSpacing()}; }
};

QString DownloadSize(qint64 bytes) {
  return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

EngineDownloadBar::EngineDownloadBar(QWidget* view) : QFrame(view) {
  setObjectName(QStringLiteral("EngineDownloadBar"));
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(6, 3, 3, 3);
  lines_ = new QVBoxLayout;
  lines_->setSpacing(1);
  row->addLayout(lines_, 1);
  auto* close = new QToolButton(this);
  close->setObjectName(QStringLiteral("EngineDownloadBarClose"));
  close->setText(QStringLiteral("\u00D7"));
  close->setAutoRaise(true);
  row->addWidget(close, 0, Qt::AlignTop);
  connect(close, &QToolButton::clicked, this, &QWidget::hide);
  // Resizes of the view reach eventFilter, which calls Place.
  view->installEventFilter(this);
  EngineCaptureQueue::MarkOverlay(this);
  hide();
}

void EngineDownloadBar::Follow(ICoreWebView2DownloadOperation* operation, bool shown) {
  struct Followed {
    QPointer<EngineDownloadBarLine> line;
    EventRegistrationToken bytes{}, state{};
  };
  // Shared by both handlers: it holds the line and both tokens. The QPointers make the handlers do
  // nothing once the bar or line is deleted.
  auto followed = std::make_shared<Followed>();
  // An unshown download gets no line now; one appears only if it ends in failure.
  if (shown) followed->line = AddLine(QStringLiteral("Downloading ") + QFileInfo(PathOf(operation)).fileName());
  QPointer<EngineDownloadBar> self(this);
  operation->add_BytesReceivedChanged(
      Callback<ICoreWebView2BytesReceivedChangedEventHandler>([self, followed](ICoreWebView2DownloadOperation* op,
                                                                               IUnknown*) {
        // Progress of a download with no line changes nothing.
        if (!self || !followed->line) return S_OK;
        followed->line->SetText(ProgressText(op));
        self->Place();
        return S_OK;
      }).Get(),
      &followed->bytes);
  operation->add_StateChanged(
      Callback<ICoreWebView2StateChangedEventHandler>([self, followed](ICoreWebView2DownloadOperation* op, IUnknown*) {
        COREWEBVIEW2_DOWNLOAD_STATE state = COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS;
        op->get_State(&state);
        if (state == COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS) return S_OK;
        QString text;
        bool failure = false;
        if (state == COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED) {
          text = QStringLiteral("Saved %1").arg(QDir::toNativeSeparators(PathOf(op)));
        } else if (auto* ours = dynamic_cast<EngineDownloadOperation*>(op)) {
          text = ours->Outcome();
          failure = ours->OutcomeIsFailure();
        }
        if (self && !text.isEmpty()) {
          if (!followed->line && failure) followed->line = self->AddLine(text);
          if (followed->line) followed->line->SetText(text);
          self->Place();
        }
        // The download has ended: nothing more to follow. The removal may
        // release this handler, so nothing of it is used after.
        const EventRegistrationToken bytes = followed->bytes, ended = followed->state;
        // The tokens are copied and the operation is held, because removing the handler may
        // destroy this lambda and, with it, followed.
        ComPtr<ICoreWebView2DownloadOperation> keep(op);
        keep->remove_BytesReceivedChanged(bytes);
        keep->remove_StateChanged(ended);
        return S_OK;
      }).Get(),
      &followed->state);
}

EngineDownloadBarLine* EngineDownloadBar::AddLine(const QString& text) {
  auto* line = new EngineDownloadBarLine(text, this);
  lines_->addWidget(line);
  Place();
  // show and raise bring a hidden or covered bar back for each new line.
  show();
  raise();
  return line;
}

bool EngineDownloadBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) Place();
  return QFrame::eventFilter(watched, event);
}

void EngineDownloadBar::Place() {
  QWidget* view = parentWidget();
  if (!view) return;
  const int wanted = hasHeightForWidth() ? heightForWidth(view->width()) : sizeHint().height();
  // For example, in a view 600 pixels tall the bar is at most 300 pixels high. It spans the full
  // width with its bottom on the view's bottom.
  const int h = std::min(wanted, view->height() / kMostOfTheView);
  setGeometry(0, view->height() - h, view->width(), h);
}
