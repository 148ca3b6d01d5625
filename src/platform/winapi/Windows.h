#pragma once
// The handful of Windows calls and types the program uses, emulated.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/String.h"

using HRESULT = int32_t;
using BOOL = int32_t;
using UINT = uint32_t;
using ULONG = uint32_t;
using DWORD = uint32_t;
using INT64 = int64_t;
using UINT64 = uint64_t;
using LONG_PTR = intptr_t;
using MMRESULT = uint32_t;
using LPWSTR = char16_t*;
using LPCWSTR = const char16_t*;
using HWND = uintptr_t;  // a window handle; 0 is none
using HDROP = uintptr_t;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT HRESULT_FILE_NOT_FOUND = static_cast<HRESULT>(0x80070002u);
constexpr HRESULT HRESULT_INVALID_STATE = static_cast<HRESULT>(0x8007139Fu);
inline bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline bool FAILED(HRESULT hr) { return hr < 0; }

struct POINT {
  int32_t x = 0;
  int32_t y = 0;
};
struct RECT {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};
inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Task memory: texts handed out by the runtime, freed by the caller.
void* CoTaskMemAlloc(size_t n);
void CoTaskMemFree(void* p);
// A copy of s in task memory, zero-terminated.
LPWSTR CoTaskMemDup(StringView s);
// Blocks alive right now (for leak checks in tests).
int64_t CoTaskMemLiveBlocks();

// Timer resolution.
constexpr MMRESULT TIMERR_NOERROR = 0;
constexpr MMRESULT TIMERR_NOCANDO = 97;
MMRESULT timeBeginPeriod(UINT period);
// The periods granted so far, in order (never released).
std::vector<UINT> TimerPeriodsGranted();
// Tests may make every period below `minimum` refused; 0 refuses all.
void SetTimerMinimumPeriod(UINT minimum);

// Message boxes.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// System metrics.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CYCAPTION = 4;

// Window ownership: recorded only; the window stays top-level.
constexpr int GWLP_HWNDPARENT = -8;
LONG_PTR SetWindowLongPtrW(HWND wnd, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtrW(HWND wnd, int index);

// Dropped files.
constexpr UINT WM_DROPFILES = 0x0233;
void DragAcceptFiles(HWND wnd, BOOL accept);
bool AcceptsDroppedFiles(HWND wnd);
// Makes the handle a drop hands to the window (the class library's side).
HDROP CreateDropHandle(const std::vector<String>& paths, POINT clientPoint);
// The same, for a drop that may have landed outside the client area (on the
// title bar or frame); DragQueryPoint then answers FALSE.
HDROP CreateDropHandle(const std::vector<String>& paths, POINT clientPoint, bool inClientArea);
// index 0xFFFFFFFF: the number of items. Otherwise copies at most cch-1
// characters and a terminating zero into buf; returns the characters copied
// (or, with buf null, the length of the whole path).
UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR buf, UINT cch);
BOOL DragQueryPoint(HDROP drop, POINT* pt);
void DragFinish(HDROP drop);
// Drop handles not yet released.
int64_t LiveDropHandles();

// A message record as the form's Dispatch sees it: the number first.
struct TMessage {
  UINT Msg = 0;
  uintptr_t WParam = 0;
  intptr_t LParam = 0;
  intptr_t Result = 0;
};
struct TWMDropFiles {
  UINT Msg = WM_DROPFILES;
  HDROP Drop = 0;
  intptr_t Unused = 0;
  intptr_t Result = 0;
};
