// Dropped files: the handles a drop hands to the window, and the window's
// registration for drops.
#include <algorithm>
#include <map>
#include <mutex>
#include <set>

#include "winapi/Windows.h"

namespace {

// Emulates the shell's dropped-file calls with one process-wide record behind a single mutex. The
// record holds the set of windows registered through DragAcceptFiles, and a map from each drop
// handle to its paths, client point and whether it landed in the client area. CreateDropHandle
// hands out handles from an ever-increasing counter, the query calls read the map, and DragFinish
// erases the entry. LiveDropHandles counts the entries not yet finished. A handle the map does not
// hold, or one already finished, reads as zero items and as FALSE.
struct Drop {
  std::vector<String> paths;
  POINT point;
  bool inClientArea;
};

struct DropState {
  std::mutex mutex;
  std::set<HWND> accepting;
  std::map<HDROP, Drop> drops;
  HDROP next = 0x1000;
};

DropState& TheState() {
  static DropState s;
  return s;
}

}  // namespace

void DragAcceptFiles(HWND wnd, BOOL accept) {
  auto& s = TheState();
  std::lock_guard lock(s.mutex);
  if (accept)
    s.accepting.insert(wnd);
  else
    s.accepting.erase(wnd);
}

bool AcceptsDroppedFiles(HWND wnd) {
  auto& s = TheState();
  std::lock_guard lock(s.mutex);
  return s.accepting.count(wnd) != 0;
}

HDROP CreateDropHandle(const std::vector<String>& paths, POINT clientPoint) {
  return CreateDropHandle(paths, clientPoint, true);
}

HDROP CreateDropHandle(const std::vector<String>& paths, POINT clientPoint, bool inClientArea) {
  auto& s = TheState();
  std::lock_guard lock(s.mutex);
  HDROP h = s.next++;
  s.drops.emplace(h, Drop{paths, clientPoint, inClientArea});
  return h;
}

UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR buf, UINT cch) {
  auto& s = TheState();
  std::lock_guard lock(s.mutex);
  auto it = s.drops.find(drop);
  if (it == s.drops.end()) return 0;
  const auto& paths = it->second.paths;
  if (index == 0xFFFFFFFFu) return static_cast<UINT>(paths.size());
  if (index >= paths.size()) return 0;
  const String& path = paths[index];
  if (!buf) return static_cast<UINT>(path.size());
  if (cch == 0) return 0;
  // A 10-character path with cch 5 copies 4 characters, puts a zero in buf[4] and returns 4; cch 0
  // is turned away above because cch - 1 would wrap.
  size_t n = std::min<size_t>(path.size(), cch - 1);
  std::copy_n(path.data(), n, buf);
  buf[n] = 0;
  return static_cast<UINT>(n);
}

BOOL DragQueryPoint(HDROP drop, POINT* pt) {
  auto& s = TheState();
  std::lock_guard lock(s.mutex);
  auto it = s.drops.find(drop);
  if (it == s.drops.end()) return FALSE;
  if (pt) *pt = it->second.point;
  return it->second.inClientArea ? TRUE : FALSE;
}

void DragFinish(HDROP drop) {
  auto& s = TheState();
  std::lock_guard lock(s.mutex);
  s.drops.erase(drop);
}

int64_t LiveDropHandles() {
  auto& s = TheState();
  std::lock_guard lock(s.mutex);
  return static_cast<int64_t>(s.drops.size());
}
