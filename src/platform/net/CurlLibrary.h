#pragma once
// libcurl, opened on the first request rather than by the dynamic linker:
// it drags in a TLS stack, Kerberos, LDAP, SSH and more, which would
// otherwise all be mapped and relocated before the program's first line.
#include <curl/curl.h>

#include <string>

class TCurlLibrary {
 public:
  static constexpr char kDefaultName[] = "libcurl.so.4";

  // Opens the library once per process (any thread) and returns its entry
  // points. When it cannot be opened, or lacks one of them, every call
  // raises the same ENetHTTPClientException.
  static const TCurlLibrary& Instance();
  // Whether the library is open; never opens it.
  static bool Loaded();
  // Another file to open instead; only effective before the first Instance().
  static void SetCurlLibraryNameForTests(const char* name);

  decltype(&::curl_global_init) global_init = nullptr;
  decltype(&::curl_easy_init) easy_init = nullptr;
  decltype(&::curl_easy_setopt) easy_setopt = nullptr;
  decltype(&::curl_easy_perform) easy_perform = nullptr;
  decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&::curl_easy_strerror) easy_strerror = nullptr;
  decltype(&::curl_share_init) share_init = nullptr;
  decltype(&::curl_share_setopt) share_setopt = nullptr;
  decltype(&::curl_share_cleanup) share_cleanup = nullptr;
  decltype(&::curl_slist_append) slist_append = nullptr;
  decltype(&::curl_slist_free_all) slist_free_all = nullptr;
  decltype(&::curl_url) url = nullptr;
  decltype(&::curl_url_set) url_set = nullptr;
  decltype(&::curl_url_cleanup) url_cleanup = nullptr;
  decltype(&::curl_url_strerror) url_strerror = nullptr;

 private:
  TCurlLibrary() = default;
  // nullptr with the reason in error when the library is unusable.
  static const TCurlLibrary* Open(std::string& error);
};
