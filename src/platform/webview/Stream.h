#pragma once
// IStream: the counted stream view the runtime reads and writes, and the
// adapter that puts it over one of our TStream objects.
#include "base/Streams.h"
#include "webview/Com.h"

struct IStream : Interface<IStream> {
  TARNWICK_INTERFACE_ID(IStream)
  virtual HRESULT Read(void* buffer, ULONG count, ULONG* read) = 0;
  virtual HRESULT Write(const void* buffer, ULONG count, ULONG* written) = 0;
  virtual HRESULT Seek(INT64 offset, DWORD origin, UINT64* newPosition) = 0;
  virtual HRESULT Stat(UINT64* size) = 0;
};

enum TStreamOwnership { soReference, soOwned };

// soReference leaves the TStream to its owner; soOwned deletes it with the
// last reference.
class TStreamAdapter : public RuntimeClass<IStream> {
 public:
  TStreamAdapter(TStream* stream, TStreamOwnership ownership) : stream_(stream), ownership_(ownership) {}
  HRESULT Read(void* buffer, ULONG count, ULONG* read) override {
    int64_t n = stream_->Read(buffer, count);
    if (read) *read = static_cast<ULONG>(n);
    return n < static_cast<int64_t>(count) ? S_FALSE : S_OK;
  }
  HRESULT Write(const void* buffer, ULONG count, ULONG* written) override {
    int64_t n = stream_->Write(buffer, count);
    if (written) *written = static_cast<ULONG>(n);
    return n == static_cast<int64_t>(count) ? S_OK : E_FAIL;
  }
  HRESULT Seek(INT64 offset, DWORD origin, UINT64* newPosition) override {
    int64_t p = stream_->Seek(offset, static_cast<TSeekOrigin>(origin));
    if (newPosition) *newPosition = static_cast<UINT64>(p);
    return S_OK;
  }
  HRESULT Stat(UINT64* size) override {
    if (!size) return E_POINTER;
    *size = static_cast<UINT64>(stream_->Size());
    return S_OK;
  }
  TStream* Stream() const { return stream_; }

 protected:
  ~TStreamAdapter() override {
    if (ownership_ == soOwned) delete stream_;
  }

 private:
  TStream* stream_;
  TStreamOwnership ownership_;
};
