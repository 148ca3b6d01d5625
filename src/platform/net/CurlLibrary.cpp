/*
 * Loads libcurl at run time with dlopen and fills one static table of entry points. Instance runs
 * Open once per process under call_once and caches either the table or an error text. On every
 * call after a failure it throws again from that text. Loaded reads an atomic flag that is set on
 * success, without opening anything. The name to open can be replaced only before the first
 * Instance call.
 */
#include "net/CurlLibrary.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <string>

#include "base/Exception.h"

namespace {

std::string& LibraryName() {
  // A function-local static, set up on first use, so the test hook can change it.
  static std::string name = TCurlLibrary::kDefaultName;
  return name;
}

std::atomic<bool> loaded{false};

template <typename F>
bool Resolve(void* handle, const char* symbol, F& slot, std::string& error) {
  // Clears any stale error, so the dlerror after dlsym reports only this lookup.
  dlerror();
  void* p = dlsym(handle, symbol);
  if (!p) {
    const char* why = dlerror();
    // A symbol found with a null value also lands here with no dlerror text, so the fallback
    // message names the symbol.
    error = why ? why : std::string("undefined symbol: ") + symbol;
    return false;
  }
  slot = reinterpret_cast<F>(p);
  return true;
}

}  // namespace

const TCurlLibrary* TCurlLibrary::Open(std::string& error) {
  static TCurlLibrary lib;
  const std::string& name = LibraryName();
  // RTLD_NOW resolves every symbol at once, so a broken library fails here; RTLD_LOCAL keeps its
  // symbols out of later lookups.
  void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    error = why ? why : "unknown error";
    return nullptr;
  }
  // Stops at the first missing symbol and leaves its reason in error.
  const bool ok = Resolve(handle, "curl_global_init", lib.global_init, error) &&
                  Resolve(handle, "curl_easy_init", lib.easy_init, error) &&
                  Resolve(handle, "curl_easy_setopt", lib.easy_setopt, error) &&
                  Resolve(handle, "curl_easy_perform", lib.easy_perform, error) &&
                  Resolve(handle, "curl_easy_cleanup", lib.easy_cleanup, error) &&
                  Resolve(handle, "curl_easy_strerror", lib.easy_strerror, error) &&
                  Resolve(handle, "curl_share_init", lib.share_init, error) &&
                  Resolve(handle, "curl_share_setopt", lib.share_setopt, error) &&
                  Resolve(handle, "curl_share_cleanup", lib.share_cleanup, error) &&
                  Resolve(handle, "curl_slist_append", lib.slist_append, error) &&
                  Resolve(handle, "curl_slist_free_all", lib.slist_free_all, error) &&
                  Resolve(handle, "curl_url", lib.url, error) && Resolve(handle, "curl_url_set", lib.url_set, error) &&
                  Resolve(handle, "curl_url_cleanup", lib.url_cleanup, error) &&
                  Resolve(handle, "curl_url_strerror", lib.url_strerror, error);
  if (ok) {
    const CURLcode rc = lib.global_init(CURL_GLOBAL_DEFAULT);
    if (rc == CURLE_OK) return &lib;
    error = std::string("curl_global_init failed: ") + lib.easy_strerror(rc);
  }
  // Half a library is no library: nothing of it stays reachable.
  lib = TCurlLibrary();
  // The handle is closed only on failure; on success it stays open for the process.
  dlclose(handle);
  return nullptr;
}

const TCurlLibrary& TCurlLibrary::Instance() {
  static std::once_flag once;
  static const TCurlLibrary* lib = nullptr;
  static std::string failure;
  // Runs once even under concurrent calls; a failure is cached too, so the library is never tried
  // again.
  std::call_once(once, [] {
    std::string error;
    lib = Open(error);
    if (lib)
      loaded.store(true, std::memory_order_release);
    else
      failure = "Error sending data: the HTTP library (" + LibraryName() + ") could not be loaded: " + error;
  });
  // Each call throws a new exception built from the cached text.
  if (!lib) throw ENetHTTPClientException(FromUtf8(failure));
  return *lib;
}

bool TCurlLibrary::Loaded() { return loaded.load(std::memory_order_acquire); }

void TCurlLibrary::SetCurlLibraryNameForTests(const char* name) { LibraryName() = name; }
