/*
 * Builds the integer and boolean reads and writes on top of the text ones. Integers are stored as
 * decimal text and booleans as "1" or "0".
 */
#include "base/CustomIniFile.h"

int32_t TCustomIniFile::ReadInteger(const String& section, const String& key, int32_t def) const {
  return StrToIntDef(ReadString(section, key, String()), def);
}

void TCustomIniFile::WriteInteger(const String& section, const String& key, int32_t value) {
  WriteString(section, key, IntToStr(value));
}

bool TCustomIniFile::ReadBool(const String& section, const String& key, bool def) const {
  // def is passed on as 1 or 0, so a missing or non-numeric value comes back as def itself.
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const String& section, const String& key, bool value) {
  WriteString(section, key, value ? u"1" : u"0");
}
