/*
 * Holds a response the host builds, fixed at construction. The getters hand out the stored body,
 * status and reason; the raw header text is kept for the owner through Headers().
 */
#include "engine/EngineWebResourceResponse.h"

EngineWebResourceResponse::EngineWebResourceResponse(IStream* content, int statusCode, String reasonPhrase,
                                                     String headers)
    : content_(content),
      statusCode_(statusCode),
      reasonPhrase_(std::move(reasonPhrase)),
      headers_(std::move(headers)) {}

HRESULT EngineWebResourceResponse::get_Content(IStream** content) { return OutRef(content_.Get(), content); }

HRESULT EngineWebResourceResponse::get_StatusCode(int* statusCode) { return Out(statusCode_, statusCode); }

HRESULT EngineWebResourceResponse::get_ReasonPhrase(LPWSTR* reasonPhrase) {
  return OutText(reasonPhrase_, reasonPhrase);
}
