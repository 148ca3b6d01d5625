#pragma once
// The engine's task manager: one row per engine process (its kind, process
// id, the pages it serves, memory and CPU), refreshed while the window is
// open, and a button that ends the selected process.
#include <QString>
#include <QTimer>
#include <QWidget>

#include <vector>

#include "engine/EngineProcessSampler.h"

class QPushButton;
class QTableWidget;

class EngineTaskManager : public QWidget {
 public:
  using Row = EngineProcessRow;
  using Process = EngineProcessInfo;
  static bool Describe(const Process& process, pid_t self, bool rendersPages, Row& row) {
    return EngineProcessSampler::Describe(process, self, rendersPages, row);
  }

  // Shows the one window of the process (made on first use, owned by `owner`'s
  // window; a close hides it) and brings it to the front, also when it was
  // closed or iconified.
  static EngineTaskManager* Open(QWidget* owner);

  // Samples /proc and shows the rows.
  void Refresh();
  // Ends that process unless it is this program's own.
  bool EndProcess(pid_t pid);

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  explicit EngineTaskManager(QWidget* owner);
  void Show(const std::vector<Row>& rows);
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
  EngineProcessSampler sampler_;
};
