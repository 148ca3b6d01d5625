#include "engine/EngineTaskManager.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "engine/EngineWebView.h"

namespace {
constexpr int kRefreshMs = 1000;
enum Column { kTask, kPid, kPages, kMemory, kCpu, kColumns };

QPointer<EngineTaskManager>& Instance() {
  static QPointer<EngineTaskManager> window;
  return window;
}

QByteArray ReadProc(pid_t pid, const char* entry) {
  QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(entry)));
  if (!f.open(QIODevice::ReadOnly)) return QByteArray();
  return f.readAll();
}

struct ProcStat {
  pid_t ppid = 0;
  qint64 ticks = 0;  // user and system time
};

// /proc/PID/stat: the name in parentheses may hold blanks, so fields are
// counted from its closing parenthesis.
bool ReadStat(pid_t pid, ProcStat& out) {
  const QByteArray stat = ReadProc(pid, "stat");
  const qsizetype close = stat.lastIndexOf(')');
  if (close < 0) return false;
  const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
  // After the name: state(0) ppid(1) ... utime(11) stime(12).
  if (fields.size() < 13) return false;
  // An ended process that nobody has reaped yet is gone for the user.
  if (fields[0] == "Z" || fields[0] == "X") return false;
  out.ppid = static_cast<pid_t>(fields[1].toLongLong());
  out.ticks = fields[11].toLongLong() + fields[12].toLongLong();
  return true;
}

// The "--type=" and "--utility-sub-type=" arguments and the thread count of
// a process.
EngineTaskManager::Process ReadProcess(pid_t pid, qint64& memoryKb) {
  EngineTaskManager::Process p;
  p.pid = pid;
  for (const QByteArray& a : ReadProc(pid, "cmdline").split('\0')) {
    if (a.startsWith("--type=")) p.type = a.mid(7);
    if (a.startsWith("--utility-sub-type=")) p.subType = a.mid(19);
  }
  memoryKb = 0;
  for (const QByteArray& line : ReadProc(pid, "status").split('\n')) {
    if (line.startsWith("VmRSS:")) memoryKb = line.mid(6).trimmed().split(' ').value(0).toLongLong();
    if (line.startsWith("Threads:")) p.threads = line.mid(8).trimmed().toInt();
  }
  return p;
}

// Every page on show in this process, by the process that renders it.
std::map<pid_t, QStringList> PagesByProcess() {
  std::map<pid_t, QStringList> pages;
  for (QWidget* w : QApplication::allWidgets()) {
    auto* view = qobject_cast<QWebEngineView*>(w);
    if (!view || !view->page()) continue;
    const pid_t pid = static_cast<pid_t>(view->page()->renderProcessPid());
    if (pid <= 0) continue;
    QString name = view->page()->title();
    if (name.isEmpty()) name = view->page()->url().toString();
    pages[pid] << name;
  }
  return pages;
}
}  // namespace

bool EngineTaskManager::Describe(const Process& process, pid_t self, bool rendersPages, Row& row) {
  row.pid = process.pid;
  row.endable = false;
  if (process.pid == self) {
    row.kind = QStringLiteral("Browser");
    return true;
  }
  const QByteArray& type = process.type;
  if (type.isEmpty()) return false;
  row.endable = true;
  // Renderers are forked from a zygote without a command line of their own.
  // A zygote stays single-threaded to fork safely, while a renderer runs
  // threads at once: that tells the two apart at any depth (the sandbox puts
  // an init process between the program and the zygote that forks).
  if (rendersPages || type == "renderer" || (type == "zygote" && process.threads > 1)) {
    row.kind = QStringLiteral("Renderer");
  } else if (type == "zygote") {
    row.kind = QStringLiteral("Zygote");
    row.endable = false;
  } else if (type == "gpu-process") {
    row.kind = QStringLiteral("GPU Process");
  } else if (type == "utility") {
    const QByteArray& sub = process.subType;
    if (sub == "network.mojom.NetworkService")
      row.kind = QStringLiteral("Utility: Network Service");
    else if (sub == "storage.mojom.StorageService")
      row.kind = QStringLiteral("Utility: Storage Service");
    else
      row.kind = sub.isEmpty() ? QStringLiteral("Utility") : QStringLiteral("Utility: ") + QString::fromLatin1(sub);
  } else {
    row.kind = QString::fromLatin1(type);
  }
  return true;
}

EngineTaskManager* EngineTaskManager::Open(QWidget* owner) {
  QPointer<EngineTaskManager>& window = Instance();
  if (!window) window = new EngineTaskManager(owner ? owner->window() : nullptr);
  window->Refresh();
  // Closed, it was only hidden; iconified by the window manager, it is still
  // "shown" for Qt and has to be brought back.
  window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  window->activateWindow();
  return window.data();
}

EngineTaskManager::EngineTaskManager(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("TaskManagerWindow"));
  setWindowTitle(QStringLiteral("Task Manager"));
  // Not deleted on close: a close deletes only once the event loop comes
  // back to the level it was made at, and a command given before then would
  // show the window that is about to go.
  auto* layout = new QVBoxLayout(this);
  table_ = new QTableWidget(0, kColumns, this);
  table_->setObjectName(QStringLiteral("TaskManagerTable"));
  table_->setHorizontalHeaderLabels({QStringLiteral("Task"), QStringLiteral("Process ID"), QStringLiteral("Pages"),
                                     QStringLiteral("Memory"), QStringLiteral("CPU")});
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setSectionResizeMode(kPages, QHeaderView::Stretch);
  layout->addWidget(table_);
  end_ = new QPushButton(QStringLiteral("End process"), this);
  end_->setObjectName(QStringLiteral("TaskManagerEndProcess"));
  end_->setEnabled(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(end_);
  layout->addLayout(buttons);
  connect(end_, &QPushButton::clicked, this, [this] { EndSelected(); });
  connect(table_, &QTableWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
  timer_.setInterval(kRefreshMs);
  connect(&timer_, &QTimer::timeout, this, [this] { Refresh(); });
  resize(720, 320);
}

void EngineTaskManager::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  timer_.start();
}

void EngineTaskManager::hideEvent(QHideEvent* e) {
  timer_.stop();
  QWidget::hideEvent(e);
}

void EngineTaskManager::Refresh() {
  // Parent links of every process, to find our descendants.
  std::map<pid_t, ProcStat> stats;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool ok = false;
    const pid_t pid = static_cast<pid_t>(entry.toLongLong(&ok));
    ProcStat st;
    if (ok && ReadStat(pid, st)) stats[pid] = st;
  }
  std::set<pid_t> ours{getpid()};
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [pid, st] : stats)
      if (!ours.count(pid) && ours.count(st.ppid)) grew = ours.insert(pid).second || grew;
  }

  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  const double elapsedTicks =
      static_cast<double>(now - lastSampleMs_) / 1000.0 * static_cast<double>(sysconf(_SC_CLK_TCK));
  const std::map<pid_t, QStringList> pages = PagesByProcess();
  std::vector<Row> rows;
  std::map<pid_t, qint64> ticks;
  for (pid_t pid : ours) {
    qint64 memoryKb = 0;
    const Process process = ReadProcess(pid, memoryKb);
    const auto p = pages.find(pid);
    Row row;
    if (!Describe(process, getpid(), p != pages.end(), row)) continue;
    if (p != pages.end()) row.pages = p->second;
    row.memoryKb = memoryKb;
    ticks[pid] = stats[pid].ticks;
    if (auto last = lastTicks_.find(pid); last != lastTicks_.end() && lastSampleMs_ > 0 && elapsedTicks > 0)
      row.cpuPercent = std::max(0.0, static_cast<double>(stats[pid].ticks - last->second) * 100.0 / elapsedTicks);
    rows.push_back(row);
  }
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    if ((a.pid == getpid()) != (b.pid == getpid())) return a.pid == getpid();
    return a.pid < b.pid;
  });
  lastTicks_ = std::move(ticks);
  lastSampleMs_ = now;
  rows_ = rows;

  const pid_t selected = SelectedPid();
  table_->setRowCount(static_cast<int>(rows.size()));
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const Row& r = rows[static_cast<size_t>(i)];
    const QString texts[kColumns] = {r.kind, QString::number(r.pid), r.pages.join(QStringLiteral(", ")),
                                     QStringLiteral("%1 K").arg(r.memoryKb),
                                     QString::number(r.cpuPercent, 'f', 1)};
    for (int c = 0; c < kColumns; ++c) {
      QTableWidgetItem* item = table_->item(i, c);
      if (!item) table_->setItem(i, c, item = new QTableWidgetItem);
      item->setText(texts[c]);
      if (c == kPid || c == kMemory || c == kCpu) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
  }
  table_->clearSelection();
  for (int i = 0; i < static_cast<int>(rows.size()); ++i)
    if (rows[static_cast<size_t>(i)].pid == selected) table_->selectRow(i);
  SelectionChanged();
}

pid_t EngineTaskManager::SelectedPid() const {
  const QList<QTableWidgetItem*> items = table_->selectedItems();
  if (items.isEmpty()) return 0;
  const QTableWidgetItem* pidItem = table_->item(items.front()->row(), kPid);
  return pidItem ? static_cast<pid_t>(pidItem->text().toLongLong()) : 0;
}

const EngineTaskManager::Row* EngineTaskManager::RowOf(pid_t pid) const {
  auto it = std::find_if(rows_.begin(), rows_.end(), [pid](const Row& r) { return r.pid == pid; });
  return it == rows_.end() ? nullptr : &*it;
}

void EngineTaskManager::SelectionChanged() {
  const Row* row = RowOf(SelectedPid());
  end_->setEnabled(row && row->endable);
}

bool EngineTaskManager::EndProcess(pid_t pid) {
  // Only the engine's processes it can do without: never this program, never a zygote.
  const Row* row = RowOf(pid);
  if (pid <= 0 || !row || !row->endable) return false;
  const bool ended = ::kill(pid, SIGKILL) == 0;
  QTimer::singleShot(200, this, [this] { Refresh(); });
  return ended;
}

void EngineTaskManager::EndSelected() { EndProcess(SelectedPid()); }

HRESULT EngineWebView::OpenTaskManagerWindow() {
  RETURN_IF_FAILED(Alive());
  EngineTaskManager::Open(view_ ? view_->window() : nullptr);
  return S_OK;
}
