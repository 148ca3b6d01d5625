#include "engine/EngineProcessSampler.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <set>

namespace {

QByteArray ReadEntry(const QString& root, pid_t pid, const char* entry) {
  QFile f(QStringLiteral("%1/%2/%3").arg(root).arg(pid).arg(QLatin1String(entry)));
  if (!f.open(QIODevice::ReadOnly)) return QByteArray();
  return f.readAll();
}

struct ProcStat {
  pid_t ppid = 0;
  qint64 ticks = 0;  // user and system time
};

// PID/stat: the name in parentheses may hold blanks and parentheses, so
// fields are counted from its last closing parenthesis.
bool ParseStat(const QByteArray& stat, ProcStat& out) {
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

// The "--type=" and "--utility-sub-type=" arguments, the thread count and
// the resident memory of a process.
EngineProcessInfo ReadProcess(const QString& root, pid_t pid, qint64& memoryKb) {
  EngineProcessInfo p;
  p.pid = pid;
  for (const QByteArray& a : ReadEntry(root, pid, "cmdline").split('\0')) {
    if (a.startsWith("--type=")) p.type = a.mid(7);
    if (a.startsWith("--utility-sub-type=")) p.subType = a.mid(19);
  }
  memoryKb = 0;
  for (const QByteArray& line : ReadEntry(root, pid, "status").split('\n')) {
    if (line.startsWith("VmRSS:")) memoryKb = line.mid(6).trimmed().split(' ').value(0).toLongLong();
    if (line.startsWith("Threads:")) p.threads = line.mid(8).trimmed().toInt();
  }
  return p;
}

}  // namespace

EngineProcessSampler::EngineProcessSampler(QString procRoot, pid_t self, double ticksPerSecond)
    : root_(std::move(procRoot)), self_(self), ticksPerSecond_(ticksPerSecond) {}

bool EngineProcessSampler::Describe(const EngineProcessInfo& process, pid_t self, bool rendersPages,
                                    EngineProcessRow& row) {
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

std::vector<EngineProcessRow> EngineProcessSampler::Sample(const std::map<pid_t, QStringList>& pages, qint64 nowMs) {
  // Parent links of every process, to find our descendants.
  std::map<pid_t, ProcStat> stats;
  for (const QString& entry : QDir(root_).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool ok = false;
    const pid_t pid = static_cast<pid_t>(entry.toLongLong(&ok));
    ProcStat st;
    if (ok && ParseStat(ReadEntry(root_, pid, "stat"), st)) stats[pid] = st;
  }
  std::set<pid_t> ours{self_};
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [pid, st] : stats)
      if (!ours.count(pid) && ours.count(st.ppid)) grew = ours.insert(pid).second || grew;
  }

  const double elapsedTicks = static_cast<double>(nowMs - lastSampleMs_) / 1000.0 * ticksPerSecond_;
  std::vector<EngineProcessRow> rows;
  std::map<pid_t, qint64> ticks;
  for (pid_t pid : ours) {
    qint64 memoryKb = 0;
    const EngineProcessInfo process = ReadProcess(root_, pid, memoryKb);
    const auto p = pages.find(pid);
    EngineProcessRow row;
    if (!Describe(process, self_, p != pages.end(), row)) continue;
    if (p != pages.end()) row.pages = p->second;
    row.memoryKb = memoryKb;
    ticks[pid] = stats[pid].ticks;
    if (auto last = lastTicks_.find(pid); last != lastTicks_.end() && lastSampleMs_ > 0 && elapsedTicks > 0)
      row.cpuPercent = std::max(0.0, static_cast<double>(stats[pid].ticks - last->second) * 100.0 / elapsedTicks);
    rows.push_back(row);
  }
  const pid_t self = self_;
  std::stable_sort(rows.begin(), rows.end(), [self](const EngineProcessRow& a, const EngineProcessRow& b) {
    if ((a.pid == self) != (b.pid == self)) return a.pid == self;
    return a.pid < b.pid;
  });
  lastTicks_ = std::move(ticks);
  lastSampleMs_ = nowMs;
  return rows;
}
