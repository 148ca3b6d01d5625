#pragma once
// The task manager's reading of /proc, apart from its window: this program
// and every engine process below it, with kind, memory and CPU share since
// the last sample.
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <map>
#include <vector>

// One row of the task manager.
struct EngineProcessRow {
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
struct EngineProcessInfo {
  pid_t pid = 0;
  QByteArray type;     // its "--type=" argument, empty for none
  QByteArray subType;  // its "--utility-sub-type=" argument
  int threads = 0;
};

class EngineProcessSampler {
 public:
  // procRoot: the folder of the process entries ("/proc"); self: this
  // program's process; ticksPerSecond: the unit of the CPU times in "stat".
  EngineProcessSampler(QString procRoot, pid_t self, double ticksPerSecond);

  // The row of a process (kind and whether it may be ended); false for a
  // process that is not one of the engine's.
  static bool Describe(const EngineProcessInfo& process, pid_t self, bool rendersPages, EngineProcessRow& row);

  // This program first, then its descendants that are engine processes, by
  // process id. pages: the pages on show by the process that renders them;
  // nowMs: the time of this sample. A process that ends while it is read is
  // left out.
  std::vector<EngineProcessRow> Sample(const std::map<pid_t, QStringList>& pages, qint64 nowMs);

 private:
  QString root_;
  pid_t self_;
  double ticksPerSecond_;
  // CPU ticks of each process at the last sample, and when that was.
  std::map<pid_t, qint64> lastTicks_;
  qint64 lastSampleMs_ = 0;
};
