/*
 * Helpers that turn stream contents and exception text into byte strings that tests can compare.
 */
#pragma once
#include <string>

#include "base/Streams.h"
#include "base/String.h"

/* Copies all Size() bytes from the start of the memory, whatever the stream's position. */
inline std::string BytesOf(const TMemoryStream& s) {
  return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

inline std::string Narrow(const String& s) { return ToUtf8(s); }
