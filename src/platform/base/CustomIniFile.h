#pragma once
// The settings-file interface of the run-time library: typed reads and
// writes on top of text values.
#include "String.h"

class TCustomIniFile {
 public:
  explicit TCustomIniFile(String fileName) : fileName_(std::move(fileName)) {}
  virtual ~TCustomIniFile() = default;
  TCustomIniFile(const TCustomIniFile&) = delete;
  TCustomIniFile& operator=(const TCustomIniFile&) = delete;

  const String& FileName() const { return fileName_; }

  virtual String ReadString(const String& section, const String& key, const String& def) const = 0;
  virtual void WriteString(const String& section, const String& key, const String& value) = 0;
  virtual bool SectionExists(const String& section) const = 0;
  virtual bool ValueExists(const String& section, const String& key) const = 0;
  virtual void DeleteKey(const String& section, const String& key) = 0;
  virtual void EraseSection(const String& section) = 0;
  virtual void UpdateFile() = 0;

  // A decimal or hex ("0x", "$") number in the 32-bit signed range; any other
  // text, an empty one included, gives def.
  int32_t ReadInteger(const String& section, const String& key, int32_t def) const;
  // Written in decimal.
  void WriteInteger(const String& section, const String& key, int32_t value);
  // A number: 0 is false, anything else true; other text gives def.
  bool ReadBool(const String& section, const String& key, bool def) const;
  void WriteBool(const String& section, const String& key, bool value);

 private:
  String fileName_;
};
