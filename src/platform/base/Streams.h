#pragma once
// Byte streams: the memory stream the program fills and saves, and the
// counted IStream view over it that the runtime reads.
#include <cstdint>
#include <vector>

#include "String.h"

enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };

class TStream {
 public:
  virtual ~TStream() = default;
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual int64_t Size() const = 0;
  virtual void SetSize(int64_t size) = 0;
  int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(int64_t p) { Seek(p, soBeginning); }
  template <class T>
  int64_t WriteData(const T* data, int64_t count) { return Write(data, count); }
};

class TMemoryStream : public TStream {
 public:
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() const override { return static_cast<int64_t>(data_.size()); }
  void SetSize(int64_t size) override;
  void Clear();
  const uint8_t* Memory() const { return data_.data(); }
  const std::vector<uint8_t>& Bytes() const { return data_; }
  // Writes the whole content, replacing the file; raises EFCreateError
  // (with the class library's text) when it cannot be created or written.
  void SaveToFile(const String& fileName) const;
  void LoadFromFile(const String& fileName);

 private:
  std::vector<uint8_t> data_;
  int64_t pos_ = 0;
};
