#pragma once
// A settings file held in memory and written back whole on UpdateFile.
#include <vector>

#include "CustomIniFile.h"

class TMemIniFile : public TCustomIniFile {
 public:
  // How the file was read, and so how it is written back.
  enum class TFileEncoding { Ansi, Utf8Bom, Utf16LEBom, Utf16BEBom };

  // Reads the whole file when it exists, else starts empty (creating
  // nothing). A file that exists but cannot be read raises EFOpenError.
  explicit TMemIniFile(const String& fileName);

  // Section and key names are matched without regard to case.
  String ReadString(const String& section, const String& key, const String& def) const override;
  // An existing key keeps its place and its letter case; a new key goes to
  // the end of its section, a new section after the others.
  void WriteString(const String& section, const String& key, const String& value) override;
  bool SectionExists(const String& section) const override;
  bool ValueExists(const String& section, const String& key) const override;
  void DeleteKey(const String& section, const String& key) override;
  void EraseSection(const String& section) override;
  // Rewrites the whole file: "[name]", its lines, an empty line, for every
  // section; CR LF line ends; the encoding it was read in (a new file: the
  // system code page, no BOM). Raises EFCreateError.
  void UpdateFile() override;

  TFileEncoding FileEncoding() const { return encoding_; }
  // The section names in their order.
  std::vector<String> Sections() const;

 private:
  struct Line {
    String key;  // the whole line when it holds no "="
    String value;
    bool isKey = true;
  };
  struct Section {
    String name;
    std::vector<Line> lines;
  };

  void Parse(const String& text);
  Section* FindSection(const String& name);
  const Section* FindSection(const String& name) const;
  static const Line* FindKey(const Section& s, const String& key);

  std::vector<Section> sections_;
  TFileEncoding encoding_ = TFileEncoding::Ansi;
};
