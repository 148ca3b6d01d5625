#pragma once
// The engine's task manager: one row per engine process (its kind, process
// id, the pages it serves, memory and CPU), refreshed while the window is
// open, and a button that ends the selected process.
#include <QString>
#include <QTimer>
#include <QWidget>

#include <sys/types.h>

#include <map>
#include <vector>

class QPushButton;
class QTableWidget;

class EngineTaskManager : public QWidget {
 public:
  // One row of the table.
  struct Row {
    pid_t pid = 0;
    QString kind;
    QStringList pages;
    qint64 memoryKb = 0;
    double cpuPercent = 0;
    // False for this program and for the processes the engine cannot do
    // without: it never starts a zygote again, and without the one that forks
    // renderers no page loads any more.
    bool endable = false;
  };
  // What /proc tells of one of this program's descendants.
  struct Process {
    pid_t pid = 0;
    QByteArray type;     // its "--type=" argument, empty for none
    QByteArray subType;  // its "--utility-sub-type=" argument
    int threads = 0;
  };

  // The row of a process (kind and whether it may be ended); false for a
  // process that is not one of the engine's. `self` is this program.
  static bool Describe(const Process& process, pid_t self, bool rendersPages, Row& row);

  // Shows the one window of the process (made on first use, owned by `owner`'s
  // window; a close hides it) and brings it to the front, also when it was
  // closed or iconified.
  static EngineTaskManager* Open(QWidget* owner);

  void Refresh();
  // Ends that process unless it is this program's own.
  bool EndProcess(pid_t pid);

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  explicit EngineTaskManager(QWidget* owner);
  void EndSelected();
  void SelectionChanged();
  pid_t SelectedPid() const;
  // The row of that process at the last refresh; none when it was not listed.
  const Row* RowOf(pid_t pid) const;

  QTableWidget* table_ = nullptr;
  QPushButton* end_ = nullptr;
  QTimer timer_;
  // The engine's processes at the last refresh: this process first, then its
  // descendants that are engine processes, by process id.
  std::vector<Row> rows_;
  // CPU ticks of each process at the last refresh, and when that was.
  std::map<pid_t, qint64> lastTicks_;
  qint64 lastSampleMs_ = 0;
};
