/*
 * Holds the handlers of one protocol event and calls OnWantedChanged on each change between having
 * none and having some, so the channel can update what the script reports. After Detach, add and
 * remove return HRESULT_INVALID_STATE and Raise does nothing.
 */
#include "engine/EngineDevToolsEventReceiver.h"

#include "engine/EngineMessageArgs.h"

HRESULT EngineDevToolsEventReceiver::add_DevToolsProtocolEventReceived(
    ICoreWebView2DevToolsProtocolEventReceivedEventHandler* h, EventRegistrationToken* token) {
  if (!sender_) return HRESULT_INVALID_STATE;
  const bool was = Wanted();
  const HRESULT hr = handlers_.Add(h, token);
  // Only a successful add to an empty list counts as a change.
  if (SUCCEEDED(hr) && !was && OnWantedChanged) OnWantedChanged(this);
  return hr;
}

HRESULT EngineDevToolsEventReceiver::remove_DevToolsProtocolEventReceived(EventRegistrationToken token) {
  if (!sender_) return HRESULT_INVALID_STATE;
  const bool was = Wanted();
  const HRESULT hr = handlers_.Remove(token);
  if (was && !Wanted() && OnWantedChanged) OnWantedChanged(this);
  return hr;
}

void EngineDevToolsEventReceiver::Raise(const QString& paramsJson) {
  if (!sender_ || !Wanted()) return;
  auto args = Make<EngineDevToolsEventArgs>(paramsJson);
  // Handlers may drop the last reference to us while they run.
  ComPtr<EngineDevToolsEventReceiver> self(this);
  handlers_.Raise(sender_, static_cast<ICoreWebView2DevToolsProtocolEventReceivedEventArgs*>(args.Get()));
}

void EngineDevToolsEventReceiver::Detach() {
  sender_ = nullptr;
  OnWantedChanged = nullptr;
  handlers_.Clear();
}
