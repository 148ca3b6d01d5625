/*
 * Callback<H> finds the handler's argument types by turning a null H pointer into its
 * HandlerInterface base. It then wraps the callable in a counted object whose Invoke calls it with
 * those arguments.
 */
#pragma once
// Handler objects made from a callable, for one Invoke.
#include <utility>

#include "webview/WebView2.h"

namespace detail {
template <class H, class F, class... A>
class CallbackObject : public RuntimeClass<H> {
 public:
  explicit CallbackObject(F f) : f_(std::move(f)) {}
  HRESULT Invoke(A... args) override { return f_(args...); }

 private:
  F f_;
};
template <class H, class Self, class... A, class F>
ComPtr<H> MakeCallback(HandlerInterface<Self, A...>*, F f) {
  // The RuntimeClass count starts at zero, so this ComPtr takes the object's only reference.
  return ComPtr<H>(new CallbackObject<H, F, A...>(std::move(f)));
}
}  // namespace detail

template <class H, class F>
ComPtr<H> Callback(F f) {
  return detail::MakeCallback<H>(static_cast<H*>(nullptr), std::move(f));
}
