#pragma once
// The handlers registered for one event, with the 64-bit tokens that remove
// them.
#include <vector>

#include "webview/WebView2.h"

// Tokens are unique across every event of the process, never 0.
inline INT64 NextEventToken() {
  static INT64 next = 0;
  return ++next;
}

template <class H>
class EngineEventList {
 public:
  HRESULT Add(H* handler, EventRegistrationToken* token) {
    if (!handler || !token) return E_POINTER;
    token->value = NextEventToken();
    entries_.push_back({token->value, ComPtr<H>(handler)});
    return S_OK;
  }
  // An unknown token is not an error: it may have been removed already.
  HRESULT Remove(EventRegistrationToken token) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->token == token.value) {
        entries_.erase(it);
        break;
      }
    }
    return S_OK;
  }
  bool Empty() const { return entries_.empty(); }
  void Clear() { entries_.clear(); }

  // A handler may add or remove handlers while it runs; one removed during the
  // raise is not called any more.
  template <class... A>
  void Raise(A... args) {
    auto snapshot = entries_;
    for (auto& e : snapshot) {
      if (!Contains(e.token)) continue;
      e.handler->Invoke(args...);
    }
  }

 private:
  struct Entry {
    INT64 token;
    ComPtr<H> handler;
  };
  bool Contains(INT64 token) const {
    for (auto& e : entries_)
      if (e.token == token) return true;
    return false;
  }
  std::vector<Entry> entries_;
};
