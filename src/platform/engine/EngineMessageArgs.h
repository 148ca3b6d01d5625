#pragma once
// Arguments of the DevTools protocol event and of the page's web message;
// each lives for one raise.
#include <QString>

#include "engine/EngineOut.h"
#include "webview/WebView2.h"

class EngineDevToolsEventArgs : public RuntimeClass<ICoreWebView2DevToolsProtocolEventReceivedEventArgs> {
 public:
  explicit EngineDevToolsEventArgs(QString paramsJson) : params_(std::move(paramsJson)) {}
  HRESULT get_ParameterObjectAsJson(LPWSTR* json) override { return OutText(params_, json); }

 private:
  QString params_;
};

class EngineWebMessageArgs : public RuntimeClass<ICoreWebView2WebMessageReceivedEventArgs> {
 public:
  // text is the message itself when the page posted a string.
  EngineWebMessageArgs(QString source, QString json, bool isString, QString text)
      : source_(std::move(source)), json_(std::move(json)), isString_(isString), text_(std::move(text)) {}
  HRESULT get_Source(LPWSTR* source) override { return OutText(source_, source); }
  HRESULT get_WebMessageAsJson(LPWSTR* json) override { return OutText(json_, json); }
  HRESULT TryGetWebMessageAsString(LPWSTR* text) override {
    if (!text) return E_POINTER;
    if (!isString_) {
      *text = nullptr;
      return E_INVALIDARG;
    }
    return OutText(text_, text);
  }

 private:
  QString source_;
  QString json_;
  bool isString_;
  QString text_;
};
