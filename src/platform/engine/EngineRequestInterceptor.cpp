/*
 * Forwards each intercepted request to the callback until Detach clears it.
 */
#include "engine/EngineRequestInterceptor.h"

void EngineRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info) {
  if (callback_) callback_(info);
}
