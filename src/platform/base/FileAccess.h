#pragma once
// Whole-file reads and writes with the class library's error texts.
#include <cstdint>
#include <string>
#include <vector>

#include "String.h"

// File names reach the system as UTF-8, whatever the narrow code page is.
std::string ToFileName(StringView name);

// Whether anything (file, folder, ...) stands at the name, links followed.
bool PathEntryExists(const String& name);
// Reads the whole file into bytes and returns true; returns false when
// nothing stands at the name (or its folder is missing). Anything else that
// stops the read (a folder of that name, no access) raises EFOpenError.
bool ReadFileIfExists(const String& name, std::vector<uint8_t>& bytes);
// Reads the whole file; raises EFOpenError with the system's reason.
std::vector<uint8_t> ReadWholeFile(const String& name);
// Creates or replaces the file with the bytes; raises EFCreateError with the
// system's reason. The bytes go to a new file in the same folder that is
// renamed (or, where no file stood, linked) into place once whole, so after
// a failure the old file (or no file) stands there. A link is followed and
// what it names is replaced.
void WriteWholeFile(const String& name, const void* data, size_t size);
// Moves the file to the name, replacing a file that stands there; raises
// EFCreateError with the system's reason (EFOpenError when the file cannot
// be read). Across file systems the content is copied into a new file in
// the target's folder and renamed into place once whole, and only then is
// the source removed: after a failure the source is as it was, and the old
// file (or no file) stands at the name. A folder at the name is refused.
void MoveWholeFile(const String& from, const String& to);
