/*
 * Implements a scripted download operation and the download-starting arguments that wrap it, both
 * driven by tests. The arguments log every call in `calls` and fail any method named in
 * `options.failing`. Their constructor hands itself to the operation through SetArgs, so the
 * operation's own calls land in the same log. Each successful add_ registration takes a token from
 * a counter shared by all instances, and each remove_ records the token it was given. The Raise
 * methods store the new value first and then call the handlers of that event that are still
 * registered.
 */
#include "support/ScriptedDownload.h"

#include <algorithm>

#include "support/ScriptedEventArgs.h"

using scripted::GiveText;
using scripted::GiveValue;

// Shared by every ScriptedDownload: the first successful add_ anywhere gets 1000, the next 1001,
// and so on.
INT64 ScriptedDownload::nextToken_ = 1000;

namespace {
bool Listed(const std::vector<std::string>& names, const char* name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}
// Keeps the recorded order and any duplicates, so a token removed twice appears twice.
std::vector<INT64> TokensOf(const std::vector<std::pair<std::string, INT64>>& list, const std::string& event) {
  std::vector<INT64> r;
  for (const auto& [name, token] : list)
    if (name == event) r.push_back(token);
  return r;
}
}  // namespace

// ---- arguments ----
ScriptedDownloadStartingArgs::ScriptedDownloadStartingArgs(ScriptedDownload* download, DownloadOptions options)
    : download_(download), options_(std::move(options)) {
  // The operation keeps only a raw pointer back; the arguments own the operation through
  // download_.
  download->SetArgs(this);
}

// The call is logged before the check, so a call made to fail still shows in `calls`.
bool ScriptedDownloadStartingArgs::Fails(const char* method) {
  calls.emplace_back(method);
  return Listed(options_.failing, method);
}

HRESULT ScriptedDownloadStartingArgs::get_DownloadOperation(ICoreWebView2DownloadOperation** op) {
  if (!op) return E_POINTER;
  *op = nullptr;
  // A null out pointer returns E_POINTER before Fails runs, so that call is not logged.
  if (Fails("get_DownloadOperation")) return E_FAIL;
  return OutRef<ICoreWebView2DownloadOperation>(download_.Get(), op);
}
HRESULT ScriptedDownloadStartingArgs::get_Cancel(BOOL* v) {
  // Reads FALSE until a put_Cancel succeeds.
  return GiveValue<BOOL>(v, cancel.value_or(FALSE), Fails("get_Cancel"));
}
HRESULT ScriptedDownloadStartingArgs::put_Cancel(BOOL v) {
  if (Fails("put_Cancel")) return E_FAIL;
  cancel = v;
  return S_OK;
}
HRESULT ScriptedDownloadStartingArgs::get_ResultFilePath(LPWSTR* path) {
  // Falls back to the options' path until put_ResultFilePath succeeds; a written path never
  // changes what the operation's own get_ResultFilePath reports.
  return GiveText(path, resultFilePath.value_or(options_.resultFilePath), Fails("get_ResultFilePath"));
}
HRESULT ScriptedDownloadStartingArgs::put_ResultFilePath(LPCWSTR path) {
  if (Fails("put_ResultFilePath")) return E_FAIL;
  // The failure check comes first, so a listed failure wins over E_INVALIDARG, and neither case
  // changes resultFilePath.
  if (!path) return E_INVALIDARG;
  resultFilePath = String(path);
  return S_OK;
}
HRESULT ScriptedDownloadStartingArgs::get_Handled(BOOL* v) {
  return GiveValue<BOOL>(v, handled.value_or(FALSE), Fails("get_Handled"));
}
HRESULT ScriptedDownloadStartingArgs::put_Handled(BOOL v) {
  if (Fails("put_Handled")) return E_FAIL;
  handled = v;
  return S_OK;
}
HRESULT ScriptedDownloadStartingArgs::GetDeferral(ICoreWebView2Deferral** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (Fails("GetDeferral")) return E_FAIL;
  // Repeated requests return the same Deferral, created at the first one.
  return scripted::GiveDeferral(deferral, out);
}

// ---- operation ----
ScriptedDownload::ScriptedDownload(DownloadOptions options) : options_(std::move(options)) {}

// Before SetArgs has run, operation calls go unlogged.
void ScriptedDownload::Note(const char* method) {
  if (args_) args_->calls.emplace_back(method);
}

bool ScriptedDownload::Fails(const char* method) const { return Listed(options_.failing, method); }

// Logs, then checks pointers, then the failure list; a token is used up only on success, so a
// failed add leaves nextToken_ unchanged.
HRESULT ScriptedDownload::Add(const std::string& event, const char* method, IUnknown* h, EventRegistrationToken* t) {
  Note(method);
  if (!h || !t) return E_POINTER;
  if (Fails(method)) return E_FAIL;
  t->value = nextToken_++;
  handlers_.push_back({event, {t->value, ComPtr<IUnknown>(h)}});
  given_.push_back({event, t->value});
  return S_OK;
}

// Always returns S_OK and records the token even when nothing matches; only an entry with both the
// same event and the same token is erased.
HRESULT ScriptedDownload::Remove(const std::string& event, const char* method, EventRegistrationToken t) {
  Note(method);
  removed_.push_back({event, t.value});
  std::erase_if(handlers_, [&](const auto& e) { return e.first == event && e.second.token == t.value; });
  return S_OK;
}

template <class H>
int ScriptedDownload::Invoke(const std::string& event) {
  // Iterates over a copy, so handlers that add or remove during the raise cannot invalidate the
  // loop; handlers added mid-raise are not called this time.
  auto snapshot = handlers_;
  int called = 0;
  for (const auto& [name, reg] : snapshot) {
    if (name != event) continue;
    // Skips a handler that an earlier handler in this same raise removed.
    bool still =
        std::any_of(handlers_.begin(), handlers_.end(), [&](const auto& e) { return e.second.token == reg.token; });
    if (!still) continue;
    // The cast depends on the event name: only handlers registered under this event are reached,
    // and add_ for that event stores its own handler type.
    static_cast<H*>(reg.handler.Get())->Invoke(this, nullptr);
    ++called;
  }
  return called;
}

int ScriptedDownload::RaiseBytesReceivedChanged(INT64 received) {
  // Set before the handlers run, so get_BytesReceived inside a handler reads the new value.
  received_ = received;
  return Invoke<ICoreWebView2BytesReceivedChangedEventHandler>("BytesReceivedChanged");
}

int ScriptedDownload::RaiseStateChanged(COREWEBVIEW2_DOWNLOAD_STATE state) {
  state_ = state;
  return Invoke<ICoreWebView2StateChangedEventHandler>("StateChanged");
}

int ScriptedDownload::HandlerCount(const std::string& event) const {
  return static_cast<int>(
      std::count_if(handlers_.begin(), handlers_.end(), [&](const auto& e) { return e.first == event; }));
}

std::vector<INT64> ScriptedDownload::TokensGiven(const std::string& event) const { return TokensOf(given_, event); }

std::vector<INT64> ScriptedDownload::TokensRemoved(const std::string& event) const { return TokensOf(removed_, event); }

#define SCRIPTED_DOWNLOAD_EVENT(Name, Handler)                                  \
  HRESULT ScriptedDownload::add_##Name(Handler* h, EventRegistrationToken* t) { \
    return Add(#Name, "add_" #Name, h, t);                                      \
  }                                                                             \
  HRESULT ScriptedDownload::remove_##Name(EventRegistrationToken t) { return Remove(#Name, "remove_" #Name, t); }
// Each event name, turned into a string, is the key that Invoke matches, so the Raise methods must
// pass exactly these names.
TARNWICK_DOWNLOAD_OPERATION_EVENTS(SCRIPTED_DOWNLOAD_EVENT)
#undef SCRIPTED_DOWNLOAD_EVENT

HRESULT ScriptedDownload::get_Uri(LPWSTR* uri) {
  Note("get_Uri");
  return GiveText(uri, options_.uri, Fails("get_Uri"));
}
HRESULT ScriptedDownload::get_MimeType(LPWSTR* mimeType) {
  Note("get_MimeType");
  return GiveText(mimeType, options_.mimeType, Fails("get_MimeType"));
}
HRESULT ScriptedDownload::get_TotalBytesToReceive(INT64* total) {
  Note("get_TotalBytesToReceive");
  return GiveValue<INT64>(total, options_.totalBytes, Fails("get_TotalBytesToReceive"));
}
HRESULT ScriptedDownload::get_BytesReceived(INT64* received) {
  Note("get_BytesReceived");
  return GiveValue<INT64>(received, received_, Fails("get_BytesReceived"));
}
HRESULT ScriptedDownload::get_ResultFilePath(LPWSTR* path) {
  // The "(op)" suffix tells this getter apart from the arguments' get_ResultFilePath in the shared
  // log.
  Note("get_ResultFilePath(op)");
  return GiveText(path, options_.resultFilePath, Fails("get_ResultFilePath(op)"));
}
HRESULT ScriptedDownload::get_State(COREWEBVIEW2_DOWNLOAD_STATE* state) {
  Note("get_State");
  return GiveValue(state, state_, Fails("get_State"));
}
HRESULT ScriptedDownload::Cancel() {
  Note("Cancel");
  // Changes the state without raising StateChanged and is never made to fail.
  state_ = COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED;
  return S_OK;
}
