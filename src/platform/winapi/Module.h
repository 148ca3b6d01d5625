#pragma once
// The running executable's full path, as the system reports it. Tests point
// it elsewhere so each gets a settings file and data folder of its own.
#include "base/String.h"

String GetModuleFileName();
void SetModuleFileNameOverride(const String& path);  // empty: the real one again
