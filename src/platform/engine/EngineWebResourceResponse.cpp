#include "engine/EngineWebResourceResponse.h"

EngineWebResourceResponse::EngineWebResourceResponse(IStream* content, int statusCode, String reasonPhrase,
                                                     String headers)
    : content_(content), statusCode_(statusCode), reasonPhrase_(std::move(reasonPhrase)), headers_(std::move(headers)) {}

HRESULT EngineWebResourceResponse::get_Content(IStream** content) {
  if (!content) return E_POINTER;
  *content = content_.Get();
  if (*content) (*content)->AddRef();
  return S_OK;
}

HRESULT EngineWebResourceResponse::get_StatusCode(int* statusCode) {
  if (!statusCode) return E_POINTER;
  *statusCode = statusCode_;
  return S_OK;
}

HRESULT EngineWebResourceResponse::get_ReasonPhrase(LPWSTR* reasonPhrase) {
  if (!reasonPhrase) return E_POINTER;
  *reasonPhrase = CoTaskMemDup(reasonPhrase_);
  return *reasonPhrase ? S_OK : E_OUTOFMEMORY;
}
