// Per-window values (the owner above all): recorded, nothing else happens.
#include <map>
#include <mutex>

#include "winapi/Windows.h"

namespace {

struct WindowValues {
  std::mutex mutex;
  std::map<std::pair<HWND, int>, LONG_PTR> values;
};

WindowValues& TheValues() {
  static WindowValues v;
  return v;
}

}  // namespace

LONG_PTR SetWindowLongPtrW(HWND wnd, int index, LONG_PTR value) {
  auto& v = TheValues();
  std::lock_guard lock(v.mutex);
  // operator[] makes a zero slot for a new pair, so the first set of a pair returns 0.
  LONG_PTR& slot = v.values[{wnd, index}];
  LONG_PTR previous = slot;
  slot = value;
  return previous;
}

LONG_PTR GetWindowLongPtrW(HWND wnd, int index) {
  auto& v = TheValues();
  std::lock_guard lock(v.mutex);
  auto it = v.values.find({wnd, index});
  // A pair never set reads 0, which for the owner index means no window.
  return it == v.values.end() ? 0 : it->second;
}
