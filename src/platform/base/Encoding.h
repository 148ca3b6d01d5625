#pragma once
// Text encodings of the run-time library: bytes <-> String.
#include <cstdint>
#include <vector>

#include "String.h"

class TEncoding {
 public:
  virtual ~TEncoding() = default;
  virtual std::vector<uint8_t> GetBytes(StringView s) const = 0;
  virtual String GetString(const std::vector<uint8_t>& bytes) const = 0;
  // The signature that marks the encoding at the start of a file (may be empty).
  virtual std::vector<uint8_t> GetPreamble() const = 0;

  // Shared instances; never freed by the caller.
  static const TEncoding* UTF8();
  static const TEncoding* Unicode();           // UTF-16 little-endian
  static const TEncoding* BigEndianUnicode();  // UTF-16 big-endian
  static const TEncoding* ANSI();              // the system code page, no signature
};

class TUTF8Encoding : public TEncoding {
 public:
  std::vector<uint8_t> GetBytes(StringView s) const override;
  String GetString(const std::vector<uint8_t>& bytes) const override;
  std::vector<uint8_t> GetPreamble() const override { return {0xEF, 0xBB, 0xBF}; }
};

class TUnicodeEncoding : public TEncoding {
 public:
  explicit TUnicodeEncoding(bool bigEndian = false) : bigEndian_(bigEndian) {}
  std::vector<uint8_t> GetBytes(StringView s) const override;
  String GetString(const std::vector<uint8_t>& bytes) const override;
  std::vector<uint8_t> GetPreamble() const override;

 private:
  bool bigEndian_;
};

class TANSIEncoding : public TEncoding {
 public:
  std::vector<uint8_t> GetBytes(StringView s) const override;
  String GetString(const std::vector<uint8_t>& bytes) const override;
  std::vector<uint8_t> GetPreamble() const override { return {}; }
};
