#pragma once
// A stream over a file on disk.
#include "base/Streams.h"

enum TFileMode : unsigned { fmCreate = 0xFF00, fmOpenRead = 0, fmOpenWrite = 1, fmOpenReadWrite = 2 };

class TFileStream : public TStream {
 public:
  // fmCreate creates or empties the file for reading and writing and raises
  // EFCreateError when it cannot; the other modes open an existing file and
  // raise EFOpenError.
  TFileStream(const String& fileName, unsigned mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() const override;
  void SetSize(int64_t size) override;
  const String& FileName() const { return fileName_; }

 private:
  String fileName_;
  int fd_ = -1;
};
