// The task manager's reading of /proc, against a tree of fake process
// entries in a temporary folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>

#include "engine/EngineProcessSampler.h"

namespace {

// The process id the sampler is told is this program. Each fake engine process names it, or a
// process under it, in the parent field of its stat line.
constexpr pid_t kSelf = 100;
// Clock ticks per second handed to the sampler. Between samples 2000 ms apart, this gives 2 × 100
// = 200 ticks to share out.
constexpr double kTicksPerSecond = 100;

// One fake process entry; a null text leaves that file out.
struct Entry {
  pid_t pid;
  const char* stat;
  QByteArray cmdline;
  const char* status;
};

// The name goes in parentheses and may itself hold blanks and ')'. A reader that only splits on
// blanks would misplace the fields after it. utime and stime are the 14th and 15th fields, counted
// from the pid.
QByteArray Stat(pid_t pid, const QByteArray& name, char state, pid_t ppid, int utime, int stime) {
  // pid (name) state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime stime ...
  return QByteArray::number(pid) + " (" + name + ") " + state + ' ' + QByteArray::number(ppid) +
         " 1 1 0 -1 4194304 10 0 0 0 " + QByteArray::number(utime) + ' ' + QByteArray::number(stime) +
         " 0 0 20 0 1 0 100 1000 10";
}

// Only VmRSS, in kB, and Threads carry figures. A row's memoryKb is expected to equal rssKb.
QByteArray Status(int rssKb, int threads) {
  return "Name:\tx\nState:\tS (sleeping)\nVmRSS:\t    " + QByteArray::number(rssKb) + " kB\nThreads:\t" +
         QByteArray::number(threads) + "\n";
}

class FakeProc {
 public:
  FakeProc() { EXPECT_TRUE(dir_.isValid()); }
  QString Root() const { return dir_.path(); }
  // Writes the entry's files; a null QByteArray leaves that file out.
  void Add(pid_t pid, const QByteArray& stat, const QByteArray& cmdline, const QByteArray& status) {
    // Each entry lives in a folder named by its bare process id, as in /proc.
    const QString folder = dir_.filePath(QString::number(pid));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Adding the same pid again rewrites its files in place. The CPU test relies on this to move
    // counters forward between samples.
    Write(folder + QStringLiteral("/stat"), stat);
    Write(folder + QStringLiteral("/cmdline"), cmdline);
    Write(folder + QStringLiteral("/status"), status);
  }
  void AddFolder(const QString& name) { ASSERT_TRUE(QDir().mkpath(dir_.filePath(name))); }

 private:
  static void Write(const QString& path, const QByteArray& bytes) {
    // A null text removes the file, so an entry can lose a file between one sample and the next. A
    // failed remove of an absent file is ignored.
    if (bytes.isNull()) {
      QFile::remove(path);
      return;
    }
    QFile f(path);
    // Truncate keeps a shorter rewrite from leaving the tail of an earlier, longer text behind.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(bytes.size(), f.write(bytes));
  }
  QTemporaryDir dir_;
};

// Joins the arguments as /proc's cmdline does, with a NUL after each. For example, {"a", "b"}
// gives "a\0b\0", 4 bytes.
QByteArray Args(std::initializer_list<const char*> args) {
  QByteArray line;
  for (const char* a : args) line += QByteArray(a) + '\0';
  return line;
}

const QByteArray kEngine = "/usr/lib/qt6/libexec/QtWebEngineProcess";

TEST(EngineProcessSampler, RowsFromTheProcessTree) {
  FakeProc proc;
  const QByteArray longName(4000, 'n');
  // listed says whether a row is expected. kind, endable and memoryKb are only checked for listed
  // cases.
  struct Case {
    const char* what;
    pid_t pid;
    QByteArray stat, cmdline, status;
    bool listed;
    const char* kind;
    bool endable;
    qint64 memoryKb;
  } cases[] = {
      {"this program", kSelf, Stat(kSelf, "tarnwick", 'S', 1, 50, 10), Args({"tarnwick"}), Status(90000, 30), true,
       "Browser", false, 90000},
      {"a zygote", 101, Stat(101, "QtWebEngineProc", 'S', kSelf, 1, 1),
       Args({kEngine.constData(), "--type=zygote", "--no-zygote-sandbox"}), Status(20000, 1), true, "Zygote", false,
       20000},
      // Process ids wrap around: a child may have a smaller one than its parent.
      {"a renderer forked by the zygote", 98, Stat(98, "QtWebEngineProc", 'S', 101, 5, 5),
       Args({kEngine.constData(), "--type=zygote"}), Status(60000, 14), true, "Renderer", true, 60000},
      {"a command line with blanks in its arguments and a name with blanks and parentheses", 103,
       Stat(103, "Qt (Web) Engine ) x", 'R', kSelf, 1, 1),
       Args({"/opt/my engine/QtWebEngineProcess", "--lang=en US", "--type=utility",
             "--utility-sub-type=network.mojom.NetworkService", "--field-trial-handle=a b c"}),
       Status(15000, 6), true, "Utility: Network Service", true, 15000},
      {"a very long name and command line", 104, Stat(104, longName, 'S', kSelf, 1, 1),
       Args({longName.constData(), "--type=gpu-process", longName.constData()}), Status(30000, 8), true, "GPU Process",
       true, 30000},
      {"gone between listing and reading", 105, QByteArray(), QByteArray(), QByteArray(), false, "", false, 0},
      {"gone after its stat was read", 106, Stat(106, "QtWebEngineProc", 'S', kSelf, 1, 1), QByteArray(), QByteArray(),
       false, "", false, 0},
      {"ended and not yet reaped", 107, Stat(107, "QtWebEngineProc", 'Z', kSelf, 1, 1),
       Args({kEngine.constData(), "--type=renderer"}), Status(0, 1), false, "", false, 0},
      {"a child of a process that is gone", 108, Stat(108, "QtWebEngineProc", 'S', 105, 1, 1),
       Args({kEngine.constData(), "--type=renderer"}), Status(100, 3), false, "", false, 0},
      {"a child of ours that is no engine process", 109, Stat(109, "sh", 'S', kSelf, 1, 1),
       Args({"/bin/sh", "-c", "x"}), Status(500, 1), false, "", false, 0},
      {"an engine process of another program", 110, Stat(110, "QtWebEngineProc", 'S', 1, 1, 1),
       Args({kEngine.constData(), "--type=renderer"}), Status(100, 3), false, "", false, 0},
      {"a stat cut short", 111, QByteArray("111 (QtWebEngineProc) S 100 1 1"),
       Args({kEngine.constData(), "--type=renderer"}), Status(100, 3), false, "", false, 0},
  };
  // A case with neither stat nor cmdline gets only an empty folder. This is a process seen in the
  // listing whose files are gone when read (105).
  for (const Case& c : cases) {
    if (c.stat.isNull() && c.cmdline.isNull()) {
      proc.AddFolder(QString::number(c.pid));
      continue;
    }
    proc.Add(c.pid, c.stat, c.cmdline, c.status);
  }
  // Folders whose names are not process ids, like /proc's own self and sys, must yield no row.
  proc.AddFolder(QStringLiteral("self"));
  proc.AddFolder(QStringLiteral("sys"));

  EngineProcessSampler sampler(proc.Root(), kSelf, kTicksPerSecond);
  // The map gives page titles per pid, here "Page" for 98. 1000 is the sample time in
  // milliseconds.
  const std::vector<EngineProcessRow> rows = sampler.Sample({{98, {QStringLiteral("Page")}}}, 1000);
  std::vector<pid_t> order;
  for (const auto& r : rows) order.push_back(r.pid);
  // 98 is below kSelf but still comes after it, since this program always leads.
  EXPECT_EQ((std::vector<pid_t>{kSelf, 98, 101, 103, 104}), order) << "this program first, then by process id";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const EngineProcessRow& r) { return r.pid == c.pid; });
    ASSERT_EQ(c.listed, it != rows.end());
    if (!c.listed) continue;
    EXPECT_EQ(c.kind, it->kind.toStdString());
    EXPECT_EQ(c.endable, it->endable);
    EXPECT_EQ(c.memoryKb, it->memoryKb);
    // A first sample has no earlier counters to take a difference from.
    EXPECT_EQ(0.0, it->cpuPercent) << "no share before a second sample";
    EXPECT_EQ(c.pid == 98 ? QStringList{QStringLiteral("Page")} : QStringList(), it->pages);
  }
}

TEST(EngineProcessSampler, CpuShareSinceTheLastSample) {
  FakeProc proc;
  proc.Add(kSelf, Stat(kSelf, "tarnwick", 'S', 1, 100, 50), Args({"tarnwick"}), Status(1, 10));
  proc.Add(101, Stat(101, "QtWebEngineProc", 'S', kSelf, 10, 0), Args({kEngine.constData(), "--type=renderer"}),
           Status(1, 10));
  EngineProcessSampler sampler(proc.Root(), kSelf, kTicksPerSecond);
  // The first sample, at 10000 ms, only records each process's utime + stime.
  ASSERT_EQ(2u, sampler.Sample({}, 10000).size());

  // Two seconds later: 200 ticks have passed.
  proc.Add(kSelf, Stat(kSelf, "tarnwick", 'S', 1, 150, 100), Args({"tarnwick"}), Status(1, 10));
  proc.Add(101, Stat(101, "QtWebEngineProc", 'S', kSelf, 30, 10), Args({kEngine.constData(), "--type=renderer"}),
           Status(1, 10));
  // 102 has no earlier counter, so its large utime must not turn into a share.
  proc.Add(102, Stat(102, "QtWebEngineProc", 'S', kSelf, 500, 0), Args({kEngine.constData(), "--type=gpu-process"}),
           Status(1, 10));
  struct Case {
    pid_t pid;
    double percent;
  } cases[] = {
      {kSelf, 50.0},  // 100 of 200 ticks
      {101, 15.0},    // 30
      {102, 0.0},     // new since the last sample: no share yet
  };
  // 12000 − 10000 = 2000 ms, times 100 ticks/s, gives 200 ticks. For kSelf: (150+100) − (100+50) =
  // 100, that is 50%. For 101: (30+10) − (10+0) = 30, that is 15%.
  const std::vector<EngineProcessRow> rows = sampler.Sample({}, 12000);
  ASSERT_EQ(3u, rows.size());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pid);
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const EngineProcessRow& r) { return r.pid == c.pid; });
    ASSERT_NE(rows.end(), it);
    EXPECT_DOUBLE_EQ(c.percent, it->cpuPercent);
  }

  // A process whose count went back (a new process under a reused id) shows
  // no negative share.
  proc.Add(101, Stat(101, "QtWebEngineProc", 'S', kSelf, 1, 0), Args({kEngine.constData(), "--type=renderer"}),
           Status(1, 10));
  // 101's counters fall from 40 to 1, so its difference is negative. The expectation is a share of
  // at least zero.
  for (const auto& r : sampler.Sample({}, 13000)) EXPECT_LE(0.0, r.cpuPercent) << r.pid;
}

}  // namespace
