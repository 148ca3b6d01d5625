/*
 * Keeps request headers as an ordered list of name/value pairs. Seed fills or replaces entries
 * quietly, while SetHeader, the host's path, does the same and also appends to a change log, so a
 * header set twice appears twice there but once in the list.
 */
#include "engine/EngineHttpRequestHeaders.h"

std::vector<std::pair<String, String>>::iterator EngineHttpRequestHeaders::Find(StringView name) {
  for (auto it = headers_.begin(); it != headers_.end(); ++it)
    if (SameText(it->first, name)) return it;
  return headers_.end();
}

void EngineHttpRequestHeaders::Seed(String name, String value) {
  auto it = Find(name);
  if (it != headers_.end())
    it->second = std::move(value);
  else
    headers_.emplace_back(std::move(name), std::move(value));
}

HRESULT EngineHttpRequestHeaders::GetHeader(LPCWSTR name, LPWSTR* value) {
  if (!name || !value) return E_POINTER;
  *value = nullptr;
  auto it = Find(name);
  // A missing header leaves the out value null and returns the file-not-found result.
  if (it == headers_.end()) return HRESULT_FILE_NOT_FOUND;
  return OutText(it->second, value);
}

HRESULT EngineHttpRequestHeaders::SetHeader(LPCWSTR name, LPCWSTR value) {
  if (!name || !*name) return E_INVALIDARG;
  String v = value ? String(value) : String();
  Seed(name, v);
  changed_.emplace_back(name, std::move(v));
  return S_OK;
}
