#pragma once
// The class library's counted objects: TInterfacedObject keeps a locked
// reference count and destroys itself when it falls to 0;
// TCppInterfacedObject<I> implements one interface (and the bases it names)
// on top of it. Objects start with a count of 0.
#include <atomic>

#include "webview/Com.h"

class TInterfacedObject {
 public:
  TInterfacedObject() = default;
  TInterfacedObject(const TInterfacedObject&) = delete;
  TInterfacedObject& operator=(const TInterfacedObject&) = delete;

 protected:
  virtual ~TInterfacedObject() = default;
  ULONG _AddRef() { return ++refCount_; }
  ULONG _Release() {
    const ULONG r = --refCount_;
    if (r == 0) delete this;
    return r;
  }

 private:
  std::atomic<ULONG> refCount_{0};
};

template <class Intf>
class TCppInterfacedObject : public TInterfacedObject, public Intf {
 public:
  ULONG AddRef() override { return _AddRef(); }
  ULONG Release() override { return _Release(); }
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid == IID_of<IUnknown>())
      *object = static_cast<IUnknown*>(static_cast<Intf*>(this));
    else
      Intf::template Answers<Intf>(iid, static_cast<Intf*>(this), object);
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
};
