#pragma once
// Texts across the Qt boundary: the platform's UTF-16 String and QString
// hold the same code units, so the conversions copy them as they are.
#include <QString>

#include "base/String.h"

inline QString ToQString(StringView s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }
// A null text reads as an empty one.
inline QString ToQString(const char16_t* s) { return s ? QString::fromUtf16(s) : QString(); }
inline String FromQString(const QString& q) {
  return String(reinterpret_cast<const char16_t*>(q.utf16()), static_cast<size_t>(q.size()));
}
