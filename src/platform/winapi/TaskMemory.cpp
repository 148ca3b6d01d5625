// Task memory: plain heap blocks, counted so tests can find leaks.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "winapi/Windows.h"

namespace {

struct Blocks {
  std::mutex mutex;
  std::unordered_set<void*> live;
};

Blocks& TheBlocks() {
  static Blocks b;
  return b;
}

}  // namespace

void* CoTaskMemAlloc(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) return nullptr;
  auto& b = TheBlocks();
  std::lock_guard lock(b.mutex);
  b.live.insert(p);
  return p;
}

void CoTaskMemFree(void* p) {
  if (!p) return;
  auto& b = TheBlocks();
  {
    std::lock_guard lock(b.mutex);
    // A block we never handed out (or one freed twice) is left alone rather
    // than corrupting the heap.
    if (b.live.erase(p) == 0) return;
  }
  std::free(p);
}

LPWSTR CoTaskMemDup(StringView s) {
  auto* p = static_cast<LPWSTR>(CoTaskMemAlloc((s.size() + 1) * sizeof(char16_t)));
  if (!p) return nullptr;
  if (!s.empty()) std::memcpy(p, s.data(), s.size() * sizeof(char16_t));
  p[s.size()] = 0;
  return p;
}

int64_t CoTaskMemLiveBlocks() {
  auto& b = TheBlocks();
  std::lock_guard lock(b.mutex);
  return static_cast<int64_t>(b.live.size());
}
