/*
 * One task manager window per process, found through a static QPointer: Open makes it on first use
 * and otherwise shows it again. While the window is shown, a timer calls Refresh. Refresh maps
 * each QWebEngineView's render process to its page names, lets the sampler turn that into rows,
 * and rewrites the table in place, keeping the same process selected. The End process button is
 * enabled only for rows the sampler marked endable, and EndProcess kills such a process with
 * SIGKILL and refreshes shortly after.
 */
#include "engine/EngineTaskManager.h"

#include <QApplication>
#include <QDateTime>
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
#include <map>

#include "engine/EngineWebView.h"

namespace {
constexpr int kRefreshMs = 1000;
enum Column { kTask, kPid, kPages, kMemory, kCpu, kColumns };

// A QPointer, so Open makes a new window after the old one was deleted, e.g. along with its
// parent.
QPointer<EngineTaskManager>& Instance() {
  static QPointer<EngineTaskManager> window;
  return window;
}

// Every page on show in this process, by the process that renders it.
std::map<pid_t, QStringList> PagesByProcess() {
  std::map<pid_t, QStringList> pages;
  for (QWidget* w : QApplication::allWidgets()) {
    auto* view = qobject_cast<QWebEngineView*>(w);
    if (!view || !view->page()) continue;
    const pid_t pid = static_cast<pid_t>(view->page()->renderProcessPid());
    // A pid of zero or less means there is no render process to list, so the page is skipped.
    if (pid <= 0) continue;
    QString name = view->page()->title();
    // A page without a title is named by its URL.
    if (name.isEmpty()) name = view->page()->url().toString();
    pages[pid] << name;
  }
  return pages;
}
}  // namespace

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

EngineTaskManager::EngineTaskManager(QWidget* owner)
    : QWidget(owner, Qt::Window),
      sampler_(QStringLiteral("/proc"), getpid(), static_cast<double>(sysconf(_SC_CLK_TCK))) {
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
  // The timer runs only between showEvent and hideEvent, so a hidden window does not sample.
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
  rows_ = sampler_.Sample(PagesByProcess(), QDateTime::currentMSecsSinceEpoch());
  Show(rows_);
}

void EngineTaskManager::Show(const std::vector<Row>& rows) {
  // The selection is taken by process id before the rows change, so it follows the process; e.g.
  // pid 812 moving from row 2 to row 0 stays selected.
  const pid_t selected = SelectedPid();
  // Surplus rows are dropped, and items of kept rows are reused, made only when a cell has none.
  table_->setRowCount(static_cast<int>(rows.size()));
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const Row& r = rows[static_cast<size_t>(i)];
    const QString texts[kColumns] = {r.kind, QString::number(r.pid), r.pages.join(QStringLiteral(", ")),
                                     QStringLiteral("%1 K").arg(r.memoryKb), QString::number(r.cpuPercent, 'f', 1)};
    for (int c = 0; c < kColumns; ++c) {
      QTableWidgetItem* item = table_->item(i, c);
      if (!item) table_->setItem(i, c, item = new QTableWidgetItem);
      item->setText(texts[c]);
      if (c == kPid || c == kMemory || c == kCpu) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
  }
  // When the selected process is gone, nothing stays selected and SelectionChanged disables the
  // button.
  table_->clearSelection();
  for (int i = 0; i < static_cast<int>(rows.size()); ++i)
    if (rows[static_cast<size_t>(i)].pid == selected) table_->selectRow(i);
  SelectionChanged();
}

pid_t EngineTaskManager::SelectedPid() const {
  const QList<QTableWidgetItem*> items = table_->selectedItems();
  if (items.isEmpty()) return 0;
  const QTableWidgetItem* pidItem = table_->item(items.front()->row(), kPid);
  // The pid is read back from the cell's text; text that does not parse gives 0.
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
  // True means only that the signal was sent.
  const bool ended = ::kill(pid, SIGKILL) == 0;
  // The table is refreshed 200 ms later so the ended process can drop out; this call does not wait
  // for that.
  QTimer::singleShot(200, this, [this] { Refresh(); });
  return ended;
}

void EngineTaskManager::EndSelected() { EndProcess(SelectedPid()); }

HRESULT EngineWebView::OpenTaskManagerWindow() {
  RETURN_IF_FAILED(Alive());
  // The window is parented to the view's top-level window when there is a view, otherwise it has
  // none.
  EngineTaskManager::Open(view_ ? view_->window() : nullptr);
  return S_OK;
}
