#pragma once
// A COM-style object model of our own: interface ids, IUnknown, counted
// references and a base for reference-counted implementations.
#include <atomic>
#include <cstring>
#include <memory>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "winapi/Windows.h"

using IID = std::string_view;
using REFIID = IID;

#define TARNWICK_INTERFACE_ID(name) static constexpr IID kIID = #name;

template <class T>
constexpr IID IID_of() {
  return T::kIID;
}

struct IUnknown {
  TARNWICK_INTERFACE_ID(IUnknown)
  virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};

// A counted reference, as the program's code holds WebView2 interfaces.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  ComPtr(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  ComPtr(const ComPtr& o) : p_(o.p_) {
    if (p_) p_->AddRef();
  }
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  ComPtr(const ComPtr<U>& o) : p_(o.Get()) {
    if (p_) p_->AddRef();
  }
  ~ComPtr() { Reset(); }
  ComPtr& operator=(const ComPtr& o) {
    ComPtr(o).Swap(*this);
    return *this;
  }
  ComPtr& operator=(ComPtr&& o) noexcept {
    ComPtr(std::move(o)).Swap(*this);
    return *this;
  }
  ComPtr& operator=(T* p) {
    ComPtr(p).Swap(*this);
    return *this;
  }
  ComPtr& operator=(std::nullptr_t) {
    Reset();
    return *this;
  }

  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For out-parameters: releases what is held, then hands out the slot.
  T** operator&() {
    Reset();
    return &p_;
  }
  T** ReleaseAndGetAddressOf() {
    Reset();
    return &p_;
  }
  void Reset() {
    if (p_) std::exchange(p_, nullptr)->Release();
  }
  T* Detach() { return std::exchange(p_, nullptr); }
  void Swap(ComPtr& o) noexcept { std::swap(p_, o.p_); }

  template <class U>
  HRESULT As(ComPtr<U>* out) const {
    if (!p_) return E_POINTER;
    return p_->QueryInterface(IID_of<U>(), reinterpret_cast<void**>(out->ReleaseAndGetAddressOf()));
  }
  template <class U>
  ComPtr<U> Query() const {
    ComPtr<U> r;
    As(std::addressof(r));  // not &r: that is the out-parameter slot
    return r;
  }
  // Takes over a reference that was already counted for us.

 private:
  T* p_ = nullptr;
};

// A base for reference-counted implementations of one or more interfaces.
// Every interface in Is... (and the bases it names through its kBases list)
// answers QueryInterface.
template <class... Is>
class RuntimeClass : public Is... {
 public:
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG r = --refs_;
    if (r == 0) delete this;
    return r;
  }
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid == IID_of<IUnknown>()) {
      *object = static_cast<IUnknown*>(static_cast<First*>(this));
    } else {
      (TryCast<Is>(iid, object) || ...);
    }
    if (!*object) return QueryExtra(iid, object);
    AddRef();
    return S_OK;
  }

 protected:
  virtual ~RuntimeClass() = default;
  // An implementation may answer further ids (e.g. numbered successors).
  virtual HRESULT QueryExtra(REFIID, void**) { return E_NOINTERFACE; }

 private:
  using First = std::tuple_element_t<0, std::tuple<Is...>>;
  template <class I>
  bool TryCast(REFIID iid, void** object) {
    return I::template Answers<I>(iid, static_cast<I*>(this), object);
  }
  std::atomic<ULONG> refs_{0};
};

// Interfaces derive through this so that a query for any base answers with
// the derived object: struct ICoreWebView2_2 : Derives<ICoreWebView2_2, ICoreWebView2>.
template <class Self, class Base>
struct Derives : Base {
  template <class I>
  static bool Answers(REFIID iid, I* self, void** object) {
    if (iid == Self::kIID) {
      *object = static_cast<Self*>(self);
      return true;
    }
    return Base::template Answers<I>(iid, self, object);
  }
};
// The root of every interface hierarchy below IUnknown.
struct InterfaceRoot : IUnknown {
  template <class I>
  static bool Answers(REFIID, I*, void**) {
    return false;
  }
};
template <class Self>
using Interface = Derives<Self, InterfaceRoot>;

// Makes a new object with its first reference held by the result.
template <class T, class... A>
ComPtr<T> Make(A&&... a) {
  return ComPtr<T>(new T(std::forward<A>(a)...));
}

// Frees a runtime text when it goes out of scope: the one way a text that the
// runtime hands out is taken.
class CoTaskMemText {
 public:
  CoTaskMemText() = default;
  // Takes over a text already handed out.
  explicit CoTaskMemText(LPWSTR adopted) : p_(adopted) {}
  CoTaskMemText(const CoTaskMemText&) = delete;
  CoTaskMemText& operator=(const CoTaskMemText&) = delete;
  ~CoTaskMemText() { CoTaskMemFree(p_); }
  LPWSTR* operator&() {
    CoTaskMemFree(p_);
    p_ = nullptr;
    return &p_;
  }
  LPWSTR Get() const { return p_; }
  String Str() const { return p_ ? String(p_) : String(); }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  LPWSTR p_ = nullptr;
};

// Returns from the calling function with a failure of expr.
#define RETURN_IF_FAILED(expr)                                     \
  do {                                                             \
    if (HRESULT failed_ = (expr); FAILED(failed_)) return failed_; \
  } while (0)

// ---- out-parameters, as every getter of the runtime API fills them ----
// A null slot is E_POINTER; otherwise the slot gets the value.
template <class T>
HRESULT Out(std::type_identity_t<T> value, T* out) {
  if (!out) return E_POINTER;
  *out = value;
  return S_OK;
}
inline HRESULT OutBool(bool value, BOOL* out) { return Out<BOOL>(value ? TRUE : FALSE, out); }
// Hands a copy of the text to the caller, who frees it with CoTaskMemFree.
inline HRESULT OutText(StringView text, LPWSTR* out) {
  if (!out) return E_POINTER;
  *out = CoTaskMemDup(text);
  return *out ? S_OK : E_OUTOFMEMORY;
}
// Hands out a counted reference (null stays null).
template <class I>
HRESULT OutRef(I* object, I** out) {
  if (!out) return E_POINTER;
  *out = object;
  if (object) object->AddRef();
  return S_OK;
}
