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
  int64_t WriteData(const T* data, int64_t count) {
    return Write(data, count);
  }
};

// One block of memory that grows in place where it can: large blocks are
// moved by remapping their pages rather than copied, so a body is held once
// while it grows.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  ~TMemoryStream() override;
  TMemoryStream(TMemoryStream&& other) noexcept;
  TMemoryStream& operator=(TMemoryStream&& other) noexcept;
  TMemoryStream(const TMemoryStream&) = delete;
  TMemoryStream& operator=(const TMemoryStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() const override { return size_; }
  void SetSize(int64_t size) override;
  // The bytes the block can take before it must grow; raising it ahead of
  // a write of known length spares every step of growth. Raises
  // std::bad_alloc when the memory cannot be had.
  int64_t Capacity() const { return capacity_; }
  void SetCapacity(int64_t capacity);
  void Clear();
  const uint8_t* Memory() const { return data_; }
  // A copy of the content.
  std::vector<uint8_t> Bytes() const { return std::vector<uint8_t>(data_, data_ + size_); }
  // Writes the whole content from where it lies, replacing the file; raises
  // EFCreateError (with the class library's text) when it cannot be
  // created or written.
  void SaveToFile(const String& fileName) const;
  void LoadFromFile(const String& fileName);

 private:
  void Grow(int64_t needed);

  uint8_t* data_ = nullptr;
  int64_t size_ = 0;
  int64_t capacity_ = 0;
  int64_t pos_ = 0;
};
