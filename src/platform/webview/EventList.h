#pragma once
// The handlers registered for one event, with the 64-bit tokens that remove
// them; the tables that give every event of an interface its list; and each
// event as a type for code that subscribes generically.
#include <string_view>
#include <vector>

#include "webview/WebView2.h"

// Tokens are unique across every event of the process, never 0.
inline INT64 NextEventToken() {
  static INT64 next = 0;
  return ++next;
}

template <class H>
class EventList {
 public:
  using Handler = H;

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
  int Count() const { return static_cast<int>(entries_.size()); }
  void Clear() { entries_.clear(); }

  // A handler may add or remove handlers while it runs; one removed during the
  // raise is not called any more. Answers how many were called.
  template <class... A>
  int Raise(A... args) {
    auto snapshot = entries_;
    int called = 0;
    for (auto& e : snapshot) {
      if (!Contains(e.token)) continue;
      e.handler->Invoke(args...);
      ++called;
    }
    return called;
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

#define TARNWICK_EVENT_LIST_MEMBER(Name, Handler) EventList<Handler> Name;
#define TARNWICK_EVENT_LIST_CLEAR(Name, Handler) Name.Clear();
#define TARNWICK_EVENT_LIST_COUNT(Name, Handler) \
  if (name == #Name) return Name.Count();
// A struct with one EventList per event of an event list (WebView2.h),
// each member named as its event.
#define TARNWICK_EVENT_LISTS(Type, LIST)                                                 \
  struct Type {                                                                          \
    LIST(TARNWICK_EVENT_LIST_MEMBER)                                                     \
    void Clear() { LIST(TARNWICK_EVENT_LIST_CLEAR) }                                     \
    /* Handlers of the event named as in add_<Name>; -1 for an event not in the list. */ \
    int Count(std::string_view name) const {                                             \
      LIST(TARNWICK_EVENT_LIST_COUNT)                                                    \
      return -1;                                                                         \
    }                                                                                    \
  };

TARNWICK_EVENT_LISTS(WebViewEventLists, TARNWICK_WEBVIEW_ALL_EVENTS)
TARNWICK_EVENT_LISTS(ControllerEventLists, TARNWICK_CONTROLLER_EVENTS)
TARNWICK_EVENT_LISTS(DownloadOperationEventLists, TARNWICK_DOWNLOAD_OPERATION_EVENTS)

// Each event as a type: its handler and how to register on and leave a
// source that raises it.
#define TARNWICK_EVENT_TYPE(Name, H)                                           \
  struct Name {                                                                \
    using Handler = H;                                                         \
    template <class S>                                                         \
    static HRESULT Add(S* source, H* handler, EventRegistrationToken* token) { \
      return source->add_##Name(handler, token);                               \
    }                                                                          \
    template <class S>                                                         \
    static HRESULT Remove(S* source, EventRegistrationToken token) {           \
      return source->remove_##Name(token);                                     \
    }                                                                          \
  };
namespace WebViewEvent {
TARNWICK_WEBVIEW_ALL_EVENTS(TARNWICK_EVENT_TYPE)
TARNWICK_CONTROLLER_EVENTS(TARNWICK_EVENT_TYPE)
TARNWICK_DEVTOOLS_RECEIVER_EVENTS(TARNWICK_EVENT_TYPE)
TARNWICK_DOWNLOAD_OPERATION_EVENTS(TARNWICK_EVENT_TYPE)
}  // namespace WebViewEvent
