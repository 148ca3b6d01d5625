#include "engine/EngineDownloads.h"

#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <set>

#include "base/Exception.h"
#include "base/FileAccess.h"
#include "engine/EngineDownloadBar.h"
#include "engine/EngineDownloadOperation.h"
#include "engine/EngineOut.h"
#include "webview/EventList.h"

#define TARNWICK_DOWNLOAD_EVENT_IMPL(Name, Handler)                                    \
  HRESULT EngineDownloadOperation::add_##Name(Handler* h, EventRegistrationToken* t) { \
    return events_.Name.Add(h, t);                                                     \
  }                                                                                    \
  HRESULT EngineDownloadOperation::remove_##Name(EventRegistrationToken t) { return events_.Name.Remove(t); }
TARNWICK_DOWNLOAD_OPERATION_EVENTS(TARNWICK_DOWNLOAD_EVENT_IMPL)
#undef TARNWICK_DOWNLOAD_EVENT_IMPL

namespace {

// How long a download waits for its size before the host is asked anyway.
constexpr int kSizeWaitMs = 1500;
// A download is written to its part file, and the engine writes the part
// file under a name of its own with this suffix until the transfer ends.
const QString kPartSuffix = QStringLiteral(".part");
const QString kEngineSuffix = QStringLiteral(".download");

// Paths handed out and not finished yet, so two downloads never share one.
std::set<QString>& Reserved() {
  static std::set<QString> paths;
  return paths;
}

bool Taken(const QString& path) {
  return QFileInfo::exists(path) || QFileInfo::exists(path + QStringLiteral(".part")) || Reserved().count(path);
}

// Names reach the file system as UTF-8, and its limit is in bytes.
int Bytes(const QString& s) { return static_cast<int>(QFile::encodeName(s).size()); }

int NameMax(const QString& folder) {
  const long max = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
  return max > 0 ? static_cast<int>(max) : 255;
}

// base + tag + extension in at most `room` bytes: the base loses its end,
// never part of a character.
QString Fitted(const QString& base, const QString& tag, const QString& extension, int room) {
  int left = room - Bytes(tag + extension);
  QString kept;
  for (const char32_t c : base.toUcs4()) {
    const QString character = QString::fromUcs4(&c, 1);
    left -= Bytes(character);
    if (left < 0) break;
    kept += character;
  }
  return kept + tag + extension;
}

// ---- the runtime API objects ----

// Completes once; a deferral dropped without Complete completes then, so a
// download can never be held for good.
class EngineDownloadDeferral : public RuntimeClass<ICoreWebView2Deferral> {
 public:
  explicit EngineDownloadDeferral(std::function<void()> done) : done_(std::move(done)) {}
  HRESULT Complete() override {
    if (!done_) return HRESULT_INVALID_STATE;
    auto done = std::move(done_);
    done_ = nullptr;
    done();
    return S_OK;
  }

 protected:
  ~EngineDownloadDeferral() override {
    if (done_) done_();
  }

 private:
  std::function<void()> done_;
};

class EngineDownloadStartingArgs : public RuntimeClass<ICoreWebView2DownloadStartingEventArgs> {
 public:
  EngineDownloadStartingArgs(EngineDownloadOperation* operation, std::function<void()> decided)
      : operation_(operation), resultFilePath_(operation->resultFilePath_), decided_(std::move(decided)) {}
  HRESULT get_DownloadOperation(ICoreWebView2DownloadOperation** op) override {
    return OutRef<ICoreWebView2DownloadOperation>(operation_.Get(), op);
  }
  HRESULT get_Cancel(BOOL* v) override { return OutBool(cancel_, v); }
  HRESULT put_Cancel(BOOL v) override {
    cancel_ = v != FALSE;
    return S_OK;
  }
  HRESULT get_ResultFilePath(LPWSTR* path) override { return OutText(resultFilePath_, path); }
  HRESULT put_ResultFilePath(LPCWSTR path) override {
    if (!path) return E_INVALIDARG;
    resultFilePath_ = ToQString(path);
    return S_OK;
  }
  HRESULT get_Handled(BOOL* v) override { return OutBool(handled_, v); }
  HRESULT put_Handled(BOOL v) override {
    handled_ = v != FALSE;
    return S_OK;
  }
  HRESULT GetDeferral(ICoreWebView2Deferral** deferral) override {
    if (!deferral) return E_POINTER;
    *deferral = nullptr;
    if (deferred_) return HRESULT_INVALID_STATE;
    deferred_ = true;
    auto made = Make<EngineDownloadDeferral>(decided_);
    *deferral = made.Detach();
    return S_OK;
  }

  bool Deferred() const { return deferred_; }
  bool Cancelled() const { return cancel_; }
  bool Handled() const { return handled_; }
  const QString& ResultFilePath() const { return resultFilePath_; }

 private:
  ComPtr<EngineDownloadOperation> operation_;
  QString resultFilePath_;
  bool cancel_ = false;
  bool handled_ = false;
  bool deferred_ = false;
  std::function<void()> decided_;
};

}  // namespace

// ---- one download, from its request to its file ----

class EngineDownload : public QObject {
 public:
  EngineDownload(QWebEngineDownloadRequest* request, std::weak_ptr<EngineDownloads::Raise> raise,
                 QPointer<EngineDownloadBar> bar, QString proposed)
      : raise_(std::move(raise)),
        bar_(std::move(bar)),
        proposed_(std::move(proposed)),
        staging_(proposed_ + kPartSuffix) {
    Reserved().insert(proposed_);
    operation_ = Make<EngineDownloadOperation>();
    operation_->uri_ = request->url().toString(QUrl::FullyEncoded);
    operation_->mimeType_ = request->mimeType();
    operation_->resultFilePath_ = proposed_;
    operation_->OnCancel = [this] { Cancel(); };
    QTimer::singleShot(kSizeWaitMs, this, [this] { AskHost(); });
    Follow(request);
  }
  ~EngineDownload() override {
    Reserved().erase(proposed_);
    operation_->OnCancel = nullptr;
  }

  // The engine resumes an interrupted transfer under a new request; the old
  // one hears no more. It goes on in the same part file.
  void Follow(QWebEngineDownloadRequest* request) {
    if (request_) disconnect(request_, nullptr, this, nullptr);
    request_ = request;
    setParent(request);
    connect(request, &QWebEngineDownloadRequest::totalBytesChanged, this, [this] {
      if (request_->totalBytes() > 0) AskHost();
    });
    connect(request, &QWebEngineDownloadRequest::receivedBytesChanged, this, [this] { Progress(); });
    connect(request, &QWebEngineDownloadRequest::stateChanged, this, [this] { StateChanged(); });
    // The state turns before the request counts as finished.
    connect(request, &QWebEngineDownloadRequest::isFinishedChanged, this, [this] { StateChanged(); });
    request->setDownloadDirectory(QFileInfo(staging_).absolutePath());
    request->setDownloadFileName(QFileInfo(staging_).fileName());
    request->accept();
  }

 private:
  void AskHost() {
    if (asked_ || !request_) return;
    asked_ = true;
    operation_->total_ = request_->totalBytes() > 0 ? request_->totalBytes() : -1;
    args_ = Make<EngineDownloadStartingArgs>(operation_.Get(), [self = QPointer<EngineDownload>(this)] {
      // The host answers later, never inside its own call.
      if (self)
        QTimer::singleShot(0, self.data(), [self] {
          if (self) self->Decide();
        });
    });
    if (auto raise = raise_.lock(); raise && *raise) (*raise)(args_.Get());
    if (!args_->Deferred()) Decide();
  }

  void Decide() {
    if (decided_ || !args_) return;
    decided_ = true;
    if (args_->Cancelled()) {
      Cancel();
      return;
    }
    QString path = args_->ResultFilePath();
    if (path.isEmpty()) path = proposed_;
    if (QFileInfo(path).isRelative()) path = QDir(EngineDownloads::DownloadFolder()).filePath(path);
    final_ = QDir::cleanPath(path);
    operation_->resultFilePath_ = final_;
    // The bar follows every download from here, through the operation's
    // events; one the host took over shows there only when it fails.
    if (bar_) bar_->Follow(operation_.Get(), !args_->Handled());
    args_.Reset();
    Progress();
    StateChanged();
  }

  void Cancel() {
    if (cancelled_) return;
    cancelled_ = true;
    decided_ = true;
    args_.Reset();
    if (request_ && !request_->isFinished()) request_->cancel();
    RemoveStaging();
    Ended(COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED);
  }

  void Progress() {
    if (!decided_ || cancelled_ || !request_) return;
    const qint64 received = request_->receivedBytes();
    if (request_->totalBytes() > 0) operation_->total_ = request_->totalBytes();
    if (received == operation_->received_) return;
    operation_->received_ = received;
    ComPtr<EngineDownloadOperation> keep = operation_;
    keep->RaiseBytes();
  }

  void StateChanged() {
    // A transfer whose bytes were all in when it was cancelled may still be
    // handed over after: its part file goes too.
    if (cancelled_ && request_ && request_->isFinished()) {
      RemoveStaging();
      return;
    }
    if (!decided_ || cancelled_ || ended_ || !request_) return;
    switch (request_->state()) {
      case QWebEngineDownloadRequest::DownloadCompleted: {
        Progress();
        const QString failure = MoveIntoPlace();
        if (failure.isEmpty()) {
          Ended(COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED);
          break;
        }
        Tell(QStringLiteral("%1. The download is in %2").arg(failure, QDir::toNativeSeparators(KeepWhole())), true);
        Ended(COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED);
        break;
      }
      case QWebEngineDownloadRequest::DownloadInterrupted: {
        QString text = QStringLiteral("Download of %1 failed: %2")
                           .arg(QFileInfo(final_).fileName(), request_->interruptReasonString());
        const QString kept = KeepPartial();
        text += kept.isEmpty() ? QStringLiteral(". No data was kept")
                               : QStringLiteral(". The %1 received are in %2")
                                     .arg(DownloadSize(QFileInfo(kept).size()), QDir::toNativeSeparators(kept));
        Tell(text, true);
        Ended(COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED);
        break;
      }
      case QWebEngineDownloadRequest::DownloadCancelled:
        RemoveStaging();
        Tell(QStringLiteral("Download of %1 failed").arg(QFileInfo(final_).fileName()), false);
        Ended(COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED);
        break;
      default: break;
    }
  }

  // What went wrong; empty when the file is at its path. Nothing is left at
  // the path when the move fails, and the part file is kept.
  QString MoveIntoPlace() {
    if (final_ == staging_) return {};
    QDir().mkpath(QFileInfo(final_).absolutePath());
    try {
      MoveWholeFile(FromQString(staging_), FromQString(final_));
      return {};
    } catch (const Exception& e) {
      return ToQString(e.Message());
    }
  }

  // A whole download that could not go to its path lands in the download
  // folder under a free name (or stays in its part file); answers where.
  QString KeepWhole() {
    Reserved().erase(proposed_);
    const QString kept = QFileInfo::exists(proposed_) ? EngineDownloads::UniquePath(QFileInfo(proposed_).absolutePath(),
                                                                                    QFileInfo(proposed_).fileName())
                                                      : proposed_;
    return QFile::rename(staging_, kept) ? kept : staging_;
  }

  // The bytes an interrupted transfer left go to the part file, out of the
  // engine's hands (it deletes its own file when it gives the download up);
  // answers where they are, empty when nothing came.
  QString KeepPartial() {
    const QString engines = staging_ + kEngineSuffix;
    if (QFileInfo::exists(engines) && !QFileInfo::exists(staging_)) QFile::rename(engines, staging_);
    if (QFileInfo(staging_).size() > 0) return staging_;
    RemoveStaging();
    return {};
  }

  void RemoveStaging() {
    QFile::remove(staging_);
    QFile::remove(staging_ + kEngineSuffix);
  }

  // What became of the download, for the bar that follows it.
  void Tell(const QString& text, bool failure) {
    operation_->outcome_ = text;
    operation_->outcomeIsFailure_ = failure;
  }

  void Ended(COREWEBVIEW2_DOWNLOAD_STATE state) {
    if (ended_) return;
    ended_ = true;
    Reserved().erase(proposed_);
    ComPtr<EngineDownloadOperation> keep = operation_;
    keep->state_ = state;
    keep->RaiseState();
  }

  QPointer<QWebEngineDownloadRequest> request_;
  std::weak_ptr<EngineDownloads::Raise> raise_;
  QPointer<EngineDownloadBar> bar_;
  QString proposed_;
  QString staging_;
  QString final_;
  ComPtr<EngineDownloadOperation> operation_;
  ComPtr<EngineDownloadStartingArgs> args_;
  bool asked_ = false;
  bool decided_ = false;
  bool cancelled_ = false;
  bool ended_ = false;
};

EngineDownloads::EngineDownloads(QWebEnginePage* page, QWidget* view, Raise raise)
    : context_(new QObject), page_(page), view_(view), raise_(std::make_shared<Raise>(std::move(raise))) {
  QObject::connect(page->profile(), &QWebEngineProfile::downloadRequested, context_,
                   [this](QWebEngineDownloadRequest* request) { OnRequested(request); });
}

EngineDownloads::~EngineDownloads() {
  raise_.reset();
  delete context_;
}

QString EngineDownloads::DownloadFolder() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  if (folder.isEmpty()) folder = QDir::home().filePath(QStringLiteral("Downloads"));
  QDir().mkpath(folder);
  return folder;
}

QString EngineDownloads::UniquePath(const QString& folder, const QString& name) {
  const QDir dir(folder);
  // The name and its part files fit the file system: a name too long loses
  // the end of its base and keeps its extension.
  const int room = NameMax(folder) - Bytes(kPartSuffix + kEngineSuffix);
  // A hidden file's leading dot starts its name, and a trailing dot ends it:
  // neither begins an extension.
  const qsizetype dot = name.lastIndexOf(u'.');
  const bool hasExtension = dot > 0 && dot + 1 < name.size();
  QString base = hasExtension ? name.left(dot) : name;
  QString extension = hasExtension ? name.mid(dot) : QString();
  // An extension that leaves the base no room is part of the name.
  if (Bytes(extension) > room / 2) {
    base = name;
    extension.clear();
  }
  for (int n = 0;; ++n) {
    const QString candidate =
        dir.filePath(Fitted(base, n == 0 ? QString() : QStringLiteral(" (%1)").arg(n), extension, room));
    if (!Taken(candidate)) return candidate;
  }
}

void EngineDownloads::OnRequested(QWebEngineDownloadRequest* request) {
  if (!request || request->page() != page_ || request->isSavePageDownload()) return;
  // An interrupted transfer comes again with the same id: it goes on as decided.
  if (auto known = downloads_.find(request->id()); known != downloads_.end()) {
    if (known->second) known->second->Follow(request);
    return;
  }
  if (!bar_ && view_) bar_ = new EngineDownloadBar(view_);
  QString name = QFileInfo(request->suggestedFileName()).fileName();
  if (name.isEmpty()) name = QStringLiteral("download");
  downloads_[request->id()] = new EngineDownload(request, raise_, bar_, UniquePath(DownloadFolder(), name));
}
