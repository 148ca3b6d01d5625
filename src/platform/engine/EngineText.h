#pragma once
// Text at the boundary between the runtime API (UTF-16 String, task-memory
// out-parameters) and Qt.
#include <QString>
#include <QUrl>

#include "webview/WebView2.h"

inline QString ToQString(StringView s) {
  return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}
inline QString ToQString(LPCWSTR s) { return s ? QString::fromUtf16(s) : QString(); }
inline String FromQString(const QString& s) {
  return String(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size()));
}
// The runtime API's OutText for a Qt text.
inline HRESULT OutText(const QString& s, LPWSTR* out) { return OutText(FromQString(s), out); }
