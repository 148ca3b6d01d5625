#pragma once
// Plain records of the scripted runtime: what was called, what a raise was
// given and what the handlers did with the arguments.
#include <optional>
#include <string>
#include <vector>

#include "webview/WebView2.h"

// One call into a scripted object, with its outcome.
struct ScriptedCall {
  std::string method;
  String argument;
  HRESULT result = S_OK;
};

struct ScriptedSettingsValues {
  BOOL IsScriptEnabled = TRUE;
  BOOL IsWebMessageEnabled = TRUE;
  BOOL AreDefaultScriptDialogsEnabled = TRUE;
  BOOL IsStatusBarEnabled = TRUE;
  BOOL AreDevToolsEnabled = TRUE;
  BOOL IsZoomControlEnabled = TRUE;
};

// A web resource response as the runtime received it.
struct ScriptedResponseRecord {
  int statusCode = 0;
  String reasonPhrase;
  String headers;
  bool hasContent = false;
  // False when a handler put a response object that this runtime did not make.
  bool createdByRuntime = false;
};

struct ScriptedFilter {
  String uri;
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT context = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL;
};

struct ScriptedScript {
  String script;
  bool hasHandler = false;
};

struct ScriptedCapture {
  COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT format = COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT_PNG;
  ComPtr<IStream> stream;
  bool hasHandler = false;
  bool completed = false;
};

// One PrintToPdf call, with the settings as they were at the call.
struct ScriptedPdfPrint {
  String path;
  bool hasSettings = false;
  BOOL backgrounds = FALSE;
  bool hasHandler = false;
};

struct ScriptedDevToolsCall {
  String method;
  String parametersJson;
};

// What every raise reports: how many handlers ran and, in order, the calls
// they made on the arguments object ("get_Uri", "put_Cancel", ...).
struct ScriptedRaise {
  int handlersCalled = 0;
  std::vector<std::string> calls;
};

struct NavOptions {
  bool failGetUri = false;
  bool failGetIsUserInitiated = false;
  bool failPutCancel = false;
  // 0: the web view numbers the navigation itself.
  UINT64 id = 0;
  bool frame = false;
  bool redirected = false;
};
struct NavStartResult : ScriptedRaise {
  // The last value written with put_Cancel; empty when never written.
  std::optional<BOOL> cancel;
  // Every value handed to put_Cancel (refused ones included), in order.
  std::vector<BOOL> cancelWrites;
  UINT64 navigationId = 0;
  // The handlers' calls on the arguments and on the web view, in the order made.
  std::vector<std::string> order;
};

struct NewWindowOptions {
  bool failGetUri = false;
  bool failGetIsUserInitiated = false;
  bool failPutHandled = false;
};
struct NewWindowResult : ScriptedRaise {
  std::optional<BOOL> handled;
  ComPtr<ICoreWebView2> newWindow;
};

struct PermissionOptions {
  bool failGetUri = false;
  bool failGetPermissionKind = false;
  bool failGetIsUserInitiated = false;
  bool failPutState = false;
};
struct PermissionResult : ScriptedRaise {
  std::optional<COREWEBVIEW2_PERMISSION_STATE> state;
};

struct ScriptDialogOptions {
  bool failGetUri = false;
  bool failGetKind = false;
  bool failGetMessage = false;
  bool failGetDefaultText = false;
  bool failPutResultText = false;
  bool failAccept = false;
};
struct ScriptDialogResult : ScriptedRaise {
  bool accepted = false;
  // The last text written with put_ResultText; empty when never written.
  std::optional<String> resultText;
  bool deferralTaken = false;
  bool deferralCompleted = false;
};

struct WebResourceOptions {
  bool failGetResourceContext = false;
  bool failPutResponse = false;
  String method = u"GET";
};
struct WebResourceResult : ScriptedRaise {
  std::optional<ScriptedResponseRecord> response;
};
