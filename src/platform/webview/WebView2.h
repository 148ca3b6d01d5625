/*
 * Declares the interface surface of an embedded browser runtime as abstract classes returning
 * HRESULT: enumerations, event-argument objects, one-method handler objects, settings, and the web
 * view, controller and environment, each with numbered successors that extend the one before.
 * Creation is asynchronous throughout: CreateCoreWebView2EnvironmentWithOptions hands the options
 * and a completion handler to the installed factory, the environment's
 * CreateCoreWebView2Controller reports its controller through another handler, and the
 * controller's get_CoreWebView2 yields the web view. Events are kept as X-macro lists, expanded
 * with TARNWICK_EVENT into pure add_/remove_ pairs here and with TARNWICK_EVENT_OVERRIDE in
 * implementations. Each handler's Invoke gets exactly the argument list given to TARNWICK_HANDLER.
 */
#pragma once
// The web-view runtime API: environment, controller, web view, settings,
// event arguments and handler interfaces, in the shape the program calls.
// The engine implements it on Qt WebEngine; tests use a scripted runtime.
#include <functional>

#include "webview/Com.h"

#include "webview/Stream.h"

// The runtime's enumerations are 32-bit values: it may hand out values this
// program has no name for, and they must stay valid values of the type.
enum COREWEBVIEW2_PROCESS_FAILED_KIND : int32_t {
  // Because a value outside the named ones can arrive, any switch over this or the other runtime
  // enumerations needs a default branch rather than assuming the named cases are exhaustive.
  COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED = 0,
  COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED = 1,
  COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE = 2,
  COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED = 3,
  COREWEBVIEW2_PROCESS_FAILED_KIND_UTILITY_PROCESS_EXITED = 4,
  COREWEBVIEW2_PROCESS_FAILED_KIND_SANDBOX_HELPER_PROCESS_EXITED = 5,
  COREWEBVIEW2_PROCESS_FAILED_KIND_GPU_PROCESS_EXITED = 6,
};
// UNKNOWN_PERMISSION is 0, so a zero-initialized kind reads as unknown rather than as any real
// permission.
enum COREWEBVIEW2_PERMISSION_KIND : int32_t {
  COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION = 0,
  COREWEBVIEW2_PERMISSION_KIND_MICROPHONE = 1,
  COREWEBVIEW2_PERMISSION_KIND_CAMERA = 2,
  COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION = 3,
  COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS = 4,
  COREWEBVIEW2_PERMISSION_KIND_OTHER_SENSORS = 5,
  COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ = 6,
};
// DEFAULT is 0, so a zero-initialized state is DEFAULT; ALLOW and DENY are the two values a
// handler can set through put_State.
enum COREWEBVIEW2_PERMISSION_STATE : int32_t {
  COREWEBVIEW2_PERMISSION_STATE_DEFAULT = 0,
  COREWEBVIEW2_PERMISSION_STATE_ALLOW = 1,
  COREWEBVIEW2_PERMISSION_STATE_DENY = 2,
};
enum COREWEBVIEW2_SCRIPT_DIALOG_KIND : int32_t {
  COREWEBVIEW2_SCRIPT_DIALOG_KIND_ALERT = 0,
  COREWEBVIEW2_SCRIPT_DIALOG_KIND_CONFIRM = 1,
  COREWEBVIEW2_SCRIPT_DIALOG_KIND_PROMPT = 2,
  COREWEBVIEW2_SCRIPT_DIALOG_KIND_BEFOREUNLOAD = 3,
};
// The numbering is not contiguous: OTHER is 16 and 9 through 15 have no name here, so code must
// not loop over or range-check these values as one block.
enum COREWEBVIEW2_WEB_RESOURCE_CONTEXT : int32_t {
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL = 0,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT = 1,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_STYLESHEET = 2,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE = 3,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_MEDIA = 4,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FONT = 5,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_SCRIPT = 6,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_XML_HTTP_REQUEST = 7,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FETCH = 8,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_OTHER = 16,
};
// Values 1 through 4 have no name here; a status from get_WebErrorStatus may be one of them or any
// other 32-bit value, which is why the type is pinned to int32_t.
enum COREWEBVIEW2_WEB_ERROR_STATUS : int32_t {
  COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN = 0,
  COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_IS_INVALID = 5,
  COREWEBVIEW2_WEB_ERROR_STATUS_SERVER_UNREACHABLE = 6,
  COREWEBVIEW2_WEB_ERROR_STATUS_TIMEOUT = 7,
  COREWEBVIEW2_WEB_ERROR_STATUS_ERROR_HTTP_INVALID_SERVER_RESPONSE = 8,
  COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED = 9,
  COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_RESET = 10,
  COREWEBVIEW2_WEB_ERROR_STATUS_DISCONNECTED = 11,
  COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT = 12,
  COREWEBVIEW2_WEB_ERROR_STATUS_HOST_NAME_NOT_RESOLVED = 13,
  COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED = 14,
  COREWEBVIEW2_WEB_ERROR_STATUS_REDIRECT_FAILED = 15,
  COREWEBVIEW2_WEB_ERROR_STATUS_UNEXPECTED_ERROR = 16,
};
// The reason passed to the controller's MoveFocus.
enum COREWEBVIEW2_MOVE_FOCUS_REASON : int32_t {
  COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC = 0,
  COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT = 1,
  COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS = 2,
};
// Chooses the encoding CapturePreview writes into its stream; PNG is 0, so a zero-initialized
// format means PNG.
enum COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT : int32_t {
  COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT_PNG = 0,
  COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT_JPEG = 1,
};

// add_ fills a token through its pointer and remove_ takes it back by value, so a caller must keep
// the token add_ filled in order to unregister that handler; a default-constructed token holds 0.
struct EventRegistrationToken {
  INT64 value = 0;
};

// Forward declarations let the handler types below name these interfaces as parameters before the
// interfaces themselves are defined.
struct ICoreWebView2;
struct ICoreWebView2Controller;
struct ICoreWebView2Environment;

// Handler interfaces: one Invoke each.
template <class Self, class... A>
struct HandlerInterface : Interface<Self> {
  // A is the whole argument list, so TARNWICK_HANDLER(X, HRESULT, LPCWSTR) yields a pure virtual
  // Invoke(HRESULT, LPCWSTR) and no other member.
  virtual HRESULT Invoke(A... args) = 0;
};
// Name is passed both as the struct and as the Self argument, so Interface receives the concrete
// handler type; the expansion ends with its own semicolon, which is why the uses below have none.
#define TARNWICK_HANDLER(Name, ...)                   \
  struct Name : HandlerInterface<Name, __VA_ARGS__> { \
    TARNWICK_INTERFACE_ID(Name)                       \
  };

// ---- event arguments ----
struct ICoreWebView2NavigationStartingEventArgs : Interface<ICoreWebView2NavigationStartingEventArgs> {
  // Every args interface follows one convention: getters write through an out pointer and return
  // an HRESULT, setters take the value directly.
  TARNWICK_INTERFACE_ID(ICoreWebView2NavigationStartingEventArgs)
  virtual HRESULT get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT get_IsUserInitiated(BOOL* isUserInitiated) = 0;
  virtual HRESULT get_IsRedirected(BOOL* isRedirected) = 0;
  virtual HRESULT get_Cancel(BOOL* cancel) = 0;
  // put_Cancel is the handler's only way to act on the navigation; get_Cancel lets it read what
  // has been set so far.
  virtual HRESULT put_Cancel(BOOL cancel) = 0;
  // The same get_NavigationId getter appears on the ContentLoading, NavigationCompleted and
  // DOMContentLoaded args, and it is the one value they share with these args.
  virtual HRESULT get_NavigationId(UINT64* id) = 0;
};
struct ICoreWebView2NavigationCompletedEventArgs : Interface<ICoreWebView2NavigationCompletedEventArgs> {
  TARNWICK_INTERFACE_ID(ICoreWebView2NavigationCompletedEventArgs)
  virtual HRESULT get_IsSuccess(BOOL* isSuccess) = 0;
  // Read together with get_IsSuccess; the status may be outside the named values.
  virtual HRESULT get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* status) = 0;
  virtual HRESULT get_NavigationId(UINT64* id) = 0;
};
struct ICoreWebView2ContentLoadingEventArgs : Interface<ICoreWebView2ContentLoadingEventArgs> {
  TARNWICK_INTERFACE_ID(ICoreWebView2ContentLoadingEventArgs)
  virtual HRESULT get_IsErrorPage(BOOL* isErrorPage) = 0;
  virtual HRESULT get_NavigationId(UINT64* id) = 0;
};
struct ICoreWebView2SourceChangedEventArgs : Interface<ICoreWebView2SourceChangedEventArgs> {
  TARNWICK_INTERFACE_ID(ICoreWebView2SourceChangedEventArgs)
  virtual HRESULT get_IsNewDocument(BOOL* isNewDocument) = 0;
};
struct ICoreWebView2NewWindowRequestedEventArgs : Interface<ICoreWebView2NewWindowRequestedEventArgs> {
  TARNWICK_INTERFACE_ID(ICoreWebView2NewWindowRequestedEventArgs)
  virtual HRESULT get_Uri(LPWSTR* uri) = 0;
  // put_NewWindow takes a web view the handler supplies, and put_Handled is a separate flag, so a
  // handler can set either one without the other.
  virtual HRESULT put_NewWindow(ICoreWebView2* newWindow) = 0;
  virtual HRESULT get_NewWindow(ICoreWebView2** newWindow) = 0;
  virtual HRESULT put_Handled(BOOL handled) = 0;
  virtual HRESULT get_Handled(BOOL* handled) = 0;
  virtual HRESULT get_IsUserInitiated(BOOL* isUserInitiated) = 0;
};
struct ICoreWebView2PermissionRequestedEventArgs : Interface<ICoreWebView2PermissionRequestedEventArgs> {
  TARNWICK_INTERFACE_ID(ICoreWebView2PermissionRequestedEventArgs)
  virtual HRESULT get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* kind) = 0;
  virtual HRESULT get_IsUserInitiated(BOOL* isUserInitiated) = 0;
  virtual HRESULT get_State(COREWEBVIEW2_PERMISSION_STATE* state) = 0;
  // The handler's answer is written back into the args; leaving the state at DEFAULT makes no
  // decision.
  virtual HRESULT put_State(COREWEBVIEW2_PERMISSION_STATE state) = 0;
};
struct ICoreWebView2ProcessFailedEventArgs : Interface<ICoreWebView2ProcessFailedEventArgs> {
  TARNWICK_INTERFACE_ID(ICoreWebView2ProcessFailedEventArgs)
  virtual HRESULT get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* kind) = 0;
};
// Returned by GetDeferral on the ScriptDialogOpening, WebResourceRequested and DownloadStarting
// args; Complete is its only member.
struct ICoreWebView2Deferral : Interface<ICoreWebView2Deferral> {
  TARNWICK_INTERFACE_ID(ICoreWebView2Deferral)
  virtual HRESULT Complete() = 0;
};
struct ICoreWebView2ScriptDialogOpeningEventArgs : Interface<ICoreWebView2ScriptDialogOpeningEventArgs> {
  TARNWICK_INTERFACE_ID(ICoreWebView2ScriptDialogOpeningEventArgs)
  virtual HRESULT get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT get_Kind(COREWEBVIEW2_SCRIPT_DIALOG_KIND* kind) = 0;
  virtual HRESULT get_Message(LPWSTR* message) = 0;
  // Accept takes no argument; for a prompt, the text to return is set separately through
  // put_ResultText.
  virtual HRESULT Accept() = 0;
  virtual HRESULT get_DefaultText(LPWSTR* defaultText) = 0;
  virtual HRESULT get_ResultText(LPWSTR* resultText) = 0;
  virtual HRESULT put_ResultText(LPCWSTR resultText) = 0;
  // A deferral lets the handler answer the dialog after Invoke has returned, ending with the
  // deferral's Complete.
  virtual HRESULT GetDeferral(ICoreWebView2Deferral** deferral) = 0;
};
struct ICoreWebView2HttpRequestHeaders : Interface<ICoreWebView2HttpRequestHeaders> {
  TARNWICK_INTERFACE_ID(ICoreWebView2HttpRequestHeaders)
  virtual HRESULT GetHeader(LPCWSTR name, LPWSTR* value) = 0;
  virtual HRESULT SetHeader(LPCWSTR name, LPCWSTR value) = 0;
};
struct ICoreWebView2WebResourceRequest : Interface<ICoreWebView2WebResourceRequest> {
  TARNWICK_INTERFACE_ID(ICoreWebView2WebResourceRequest)
  virtual HRESULT get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT put_Uri(LPCWSTR uri) = 0;
  virtual HRESULT get_Method(LPWSTR* method) = 0;
  virtual HRESULT put_Method(LPCWSTR method) = 0;
  // The body is an IStream as declared in Stream.h, so a TStreamAdapter over a TStream can supply
  // or wrap it; its Read returns S_FALSE when fewer bytes than asked were read.
  virtual HRESULT get_Content(IStream** content) = 0;
  virtual HRESULT put_Content(IStream* content) = 0;
  virtual HRESULT get_Headers(ICoreWebView2HttpRequestHeaders** headers) = 0;
};
struct ICoreWebView2WebResourceResponse : Interface<ICoreWebView2WebResourceResponse> {
  TARNWICK_INTERFACE_ID(ICoreWebView2WebResourceResponse)
  virtual HRESULT get_Content(IStream** content) = 0;
  virtual HRESULT get_StatusCode(int* statusCode) = 0;
  virtual HRESULT get_ReasonPhrase(LPWSTR* reasonPhrase) = 0;
};
struct ICoreWebView2WebResourceRequestedEventArgs : Interface<ICoreWebView2WebResourceRequestedEventArgs> {
  TARNWICK_INTERFACE_ID(ICoreWebView2WebResourceRequestedEventArgs)
  virtual HRESULT get_Request(ICoreWebView2WebResourceRequest** request) = 0;
  virtual HRESULT get_Response(ICoreWebView2WebResourceResponse** response) = 0;
  // A response to set here can be built with the environment's CreateWebResourceResponse from a
  // content stream, status code, reason phrase and header string.
  virtual HRESULT put_Response(ICoreWebView2WebResourceResponse* response) = 0;
  virtual HRESULT GetDeferral(ICoreWebView2Deferral** deferral) = 0;
  virtual HRESULT get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) = 0;
};
// Delivered through a receiver obtained from GetDevToolsProtocolEventReceiver; the payload is one
// JSON string.
struct ICoreWebView2DevToolsProtocolEventReceivedEventArgs
    : Interface<ICoreWebView2DevToolsProtocolEventReceivedEventArgs> {
  TARNWICK_INTERFACE_ID(ICoreWebView2DevToolsProtocolEventReceivedEventArgs)
  virtual HRESULT get_ParameterObjectAsJson(LPWSTR* json) = 0;
};
struct ICoreWebView2WebMessageReceivedEventArgs : Interface<ICoreWebView2WebMessageReceivedEventArgs> {
  TARNWICK_INTERFACE_ID(ICoreWebView2WebMessageReceivedEventArgs)
  virtual HRESULT get_Source(LPWSTR* source) = 0;
  virtual HRESULT get_WebMessageAsJson(LPWSTR* json) = 0;
  // Two readings of one message: get_WebMessageAsJson gives it as JSON, while
  // TryGetWebMessageAsString reports through its HRESULT whether a plain string could be had.
  virtual HRESULT TryGetWebMessageAsString(LPWSTR* text) = 0;
};

// ---- handlers ----
TARNWICK_HANDLER(ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*)
TARNWICK_HANDLER(ICoreWebView2NavigationCompletedEventHandler, ICoreWebView2*,
                 ICoreWebView2NavigationCompletedEventArgs*)
TARNWICK_HANDLER(ICoreWebView2ContentLoadingEventHandler, ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*)
TARNWICK_HANDLER(ICoreWebView2SourceChangedEventHandler, ICoreWebView2*, ICoreWebView2SourceChangedEventArgs*)
TARNWICK_HANDLER(ICoreWebView2HistoryChangedEventHandler, ICoreWebView2*, IUnknown*)
TARNWICK_HANDLER(ICoreWebView2DocumentTitleChangedEventHandler, ICoreWebView2*, IUnknown*)
TARNWICK_HANDLER(ICoreWebView2ContainsFullScreenElementChangedEventHandler, ICoreWebView2*, IUnknown*)
TARNWICK_HANDLER(ICoreWebView2WindowCloseRequestedEventHandler, ICoreWebView2*, IUnknown*)
TARNWICK_HANDLER(ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs*)
TARNWICK_HANDLER(ICoreWebView2PermissionRequestedEventHandler, ICoreWebView2*,
                 ICoreWebView2PermissionRequestedEventArgs*)
TARNWICK_HANDLER(ICoreWebView2ProcessFailedEventHandler, ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs*)
TARNWICK_HANDLER(ICoreWebView2ScriptDialogOpeningEventHandler, ICoreWebView2*,
                 ICoreWebView2ScriptDialogOpeningEventArgs*)
TARNWICK_HANDLER(ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2*,
                 ICoreWebView2WebResourceRequestedEventArgs*)
TARNWICK_HANDLER(ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs*)
TARNWICK_HANDLER(ICoreWebView2DevToolsProtocolEventReceivedEventHandler, ICoreWebView2*,
                 ICoreWebView2DevToolsProtocolEventReceivedEventArgs*)
TARNWICK_HANDLER(ICoreWebView2ZoomFactorChangedEventHandler, ICoreWebView2Controller*, IUnknown*)
TARNWICK_HANDLER(ICoreWebView2ExecuteScriptCompletedHandler, HRESULT, LPCWSTR)
TARNWICK_HANDLER(ICoreWebView2CapturePreviewCompletedHandler, HRESULT)
TARNWICK_HANDLER(ICoreWebView2CallDevToolsProtocolMethodCompletedHandler, HRESULT, LPCWSTR)
TARNWICK_HANDLER(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT, ICoreWebView2Controller*)
TARNWICK_HANDLER(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT, ICoreWebView2Environment*)

// ---- settings, DevTools receiver ----
struct ICoreWebView2Settings : Interface<ICoreWebView2Settings> {
  // Each setting is a get_/put_ pair over one BOOL.
  TARNWICK_INTERFACE_ID(ICoreWebView2Settings)
  virtual HRESULT get_IsScriptEnabled(BOOL* v) = 0;
  virtual HRESULT put_IsScriptEnabled(BOOL v) = 0;
  virtual HRESULT get_IsWebMessageEnabled(BOOL* v) = 0;
  virtual HRESULT put_IsWebMessageEnabled(BOOL v) = 0;
  virtual HRESULT get_AreDefaultScriptDialogsEnabled(BOOL* v) = 0;
  virtual HRESULT put_AreDefaultScriptDialogsEnabled(BOOL v) = 0;
  virtual HRESULT get_IsStatusBarEnabled(BOOL* v) = 0;
  virtual HRESULT put_IsStatusBarEnabled(BOOL v) = 0;
  virtual HRESULT get_AreDevToolsEnabled(BOOL* v) = 0;
  virtual HRESULT put_AreDevToolsEnabled(BOOL v) = 0;
  virtual HRESULT get_IsZoomControlEnabled(BOOL* v) = 0;
  virtual HRESULT put_IsZoomControlEnabled(BOOL v) = 0;
};

// ---- the events, one list per interface that raises them ----
// Each entry is X(Name, Handler): the interface declares add_Name and
// remove_Name from it, and its implementations (the engine, the scripted
// runtime) take their handler lists, registrations and clearing from the same
// list through webview/EventList.h. A new event is one line here and its
// raise. A numbered successor (ICoreWebView2_2's DOMContentLoaded,
// ICoreWebView2_4's DownloadStarting) gets a list of its own, joined into
// TARNWICK_WEBVIEW_ALL_EVENTS; a download operation's events are a list of
// the operation.
#define TARNWICK_WEBVIEW_EVENTS(X)                                                               \
  X(NavigationStarting, ICoreWebView2NavigationStartingEventHandler)                             \
  X(ContentLoading, ICoreWebView2ContentLoadingEventHandler)                                     \
  X(SourceChanged, ICoreWebView2SourceChangedEventHandler)                                       \
  X(HistoryChanged, ICoreWebView2HistoryChangedEventHandler)                                     \
  X(NavigationCompleted, ICoreWebView2NavigationCompletedEventHandler)                           \
  X(FrameNavigationStarting, ICoreWebView2NavigationStartingEventHandler)                        \
  X(FrameNavigationCompleted, ICoreWebView2NavigationCompletedEventHandler)                      \
  X(ScriptDialogOpening, ICoreWebView2ScriptDialogOpeningEventHandler)                           \
  X(PermissionRequested, ICoreWebView2PermissionRequestedEventHandler)                           \
  X(ProcessFailed, ICoreWebView2ProcessFailedEventHandler)                                       \
  X(WebMessageReceived, ICoreWebView2WebMessageReceivedEventHandler)                             \
  X(NewWindowRequested, ICoreWebView2NewWindowRequestedEventHandler)                             \
  X(DocumentTitleChanged, ICoreWebView2DocumentTitleChangedEventHandler)                         \
  X(ContainsFullScreenElementChanged, ICoreWebView2ContainsFullScreenElementChangedEventHandler) \
  X(WebResourceRequested, ICoreWebView2WebResourceRequestedEventHandler)                         \
  X(WindowCloseRequested, ICoreWebView2WindowCloseRequestedEventHandler)
// Every event a web-view object raises, its successors' included.
#define TARNWICK_WEBVIEW_ALL_EVENTS(X) \
  TARNWICK_WEBVIEW_EVENTS(X) TARNWICK_WEBVIEW2_EVENTS(X) TARNWICK_WEBVIEW4_EVENTS(X)
// A macro body is expanded only where the macro is used, so these lists may be defined after
// TARNWICK_WEBVIEW_ALL_EVENTS names them, as long as they come before its first use.
#define TARNWICK_WEBVIEW2_EVENTS(X) X(DOMContentLoaded, ICoreWebView2DOMContentLoadedEventHandler)
#define TARNWICK_WEBVIEW4_EVENTS(X) X(DownloadStarting, ICoreWebView2DownloadStartingEventHandler)
// Events raised by a download operation, expanded inside ICoreWebView2DownloadOperation, whose
// handlers receive the operation itself.
#define TARNWICK_DOWNLOAD_OPERATION_EVENTS(X)                            \
  X(BytesReceivedChanged, ICoreWebView2BytesReceivedChangedEventHandler) \
  X(StateChanged, ICoreWebView2StateChangedEventHandler)
// The controller's only event; its handler receives the controller rather than the web view.
#define TARNWICK_CONTROLLER_EVENTS(X) X(ZoomFactorChanged, ICoreWebView2ZoomFactorChangedEventHandler)
#define TARNWICK_DEVTOOLS_RECEIVER_EVENTS(X) \
  X(DevToolsProtocolEventReceived, ICoreWebView2DevToolsProtocolEventReceivedEventHandler)

// Each list entry becomes two pure virtuals; for example X(ZoomFactorChanged,
// ICoreWebView2ZoomFactorChangedEventHandler) becomes
// add_ZoomFactorChanged(ICoreWebView2ZoomFactorChangedEventHandler*, EventRegistrationToken*) and
// remove_ZoomFactorChanged(EventRegistrationToken).
#define TARNWICK_EVENT(Name, Handler)                                              \
  virtual HRESULT add_##Name(Handler* handler, EventRegistrationToken* token) = 0; \
  virtual HRESULT remove_##Name(EventRegistrationToken token) = 0;
// The same pair, as an implementation declares it.
#define TARNWICK_EVENT_OVERRIDE(Name, Handler)                                  \
  HRESULT add_##Name(Handler* handler, EventRegistrationToken* token) override; \
  HRESULT remove_##Name(EventRegistrationToken token) override;

// The events of one named protocol event, obtained from the web view's
// GetDevToolsProtocolEventReceiver.
struct ICoreWebView2DevToolsProtocolEventReceiver : Interface<ICoreWebView2DevToolsProtocolEventReceiver> {
  TARNWICK_INTERFACE_ID(ICoreWebView2DevToolsProtocolEventReceiver)
  TARNWICK_DEVTOOLS_RECEIVER_EVENTS(TARNWICK_EVENT)
};

// ---- the web view ----
struct ICoreWebView2 : Interface<ICoreWebView2> {
  // The event pairs expand here, ahead of get_Settings, in list order; inserting or reordering
  // entries in TARNWICK_WEBVIEW_EVENTS shifts every later virtual slot, so implementations and
  // callers must be built against the same list.
  TARNWICK_INTERFACE_ID(ICoreWebView2)
  TARNWICK_WEBVIEW_EVENTS(TARNWICK_EVENT)
  virtual HRESULT get_Settings(ICoreWebView2Settings** settings) = 0;
  virtual HRESULT get_Source(LPWSTR* uri) = 0;
  virtual HRESULT Navigate(LPCWSTR uri) = 0;
  virtual HRESULT NavigateToString(LPCWSTR html) = 0;
  // The completion handler receives the HRESULT and the result as a wide string.
  virtual HRESULT ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) = 0;
  // The image is written into the caller's stream and the handler then gets an HRESULT; with a
  // TStreamAdapter, a short write makes Write return E_FAIL.
  virtual HRESULT CapturePreview(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT format, IStream* stream,
                                 ICoreWebView2CapturePreviewCompletedHandler* handler) = 0;
  virtual HRESULT Reload() = 0;
  virtual HRESULT PostWebMessageAsJson(LPCWSTR json) = 0;
  // Takes the method name and its parameters as JSON; the reply reaches the handler as an HRESULT
  // and a wide string.
  virtual HRESULT CallDevToolsProtocolMethod(LPCWSTR method, LPCWSTR paramsJson,
                                             ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* h) = 0;
  virtual HRESULT get_BrowserProcessId(UINT* pid) = 0;
  virtual HRESULT get_CanGoBack(BOOL* v) = 0;
  virtual HRESULT get_CanGoForward(BOOL* v) = 0;
  virtual HRESULT GoBack() = 0;
  virtual HRESULT GoForward() = 0;
  // One receiver per event name; its own list adds the DevToolsProtocolEventReceived pair.
  virtual HRESULT GetDevToolsProtocolEventReceiver(LPCWSTR eventName,
                                                   ICoreWebView2DevToolsProtocolEventReceiver** receiver) = 0;
  virtual HRESULT Stop() = 0;
  virtual HRESULT get_DocumentTitle(LPWSTR* title) = 0;
  virtual HRESULT get_ContainsFullScreenElement(BOOL* v) = 0;
  // Filters are keyed by URI and resource context together, and the remove call takes the same
  // pair.
  virtual HRESULT AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) = 0;
  virtual HRESULT RemoveWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) = 0;
  virtual HRESULT OpenDevToolsWindow() = 0;
};

// ---- controller ----
struct ICoreWebView2Controller : Interface<ICoreWebView2Controller> {
  // Visibility, bounds and zoom come first in the table, then the controller's event pair, then
  // focus, parent window, Close and the web view getter.
  TARNWICK_INTERFACE_ID(ICoreWebView2Controller)
  virtual HRESULT get_IsVisible(BOOL* v) = 0;
  virtual HRESULT put_IsVisible(BOOL v) = 0;
  virtual HRESULT get_Bounds(RECT* bounds) = 0;
  virtual HRESULT put_Bounds(RECT bounds) = 0;
  virtual HRESULT get_ZoomFactor(double* z) = 0;
  virtual HRESULT put_ZoomFactor(double z) = 0;
  TARNWICK_CONTROLLER_EVENTS(TARNWICK_EVENT)
  virtual HRESULT MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) = 0;
  virtual HRESULT get_ParentWindow(HWND* parent) = 0;
  virtual HRESULT put_ParentWindow(HWND parent) = 0;
  virtual HRESULT Close() = 0;
  // The path from a controller, as delivered by CreateCoreWebView2Controller's handler, to its web
  // view.
  virtual HRESULT get_CoreWebView2(ICoreWebView2** webView) = 0;
};

// ---- environment ----
struct ICoreWebView2Environment : Interface<ICoreWebView2Environment> {
  // The controller is not returned; it reaches the handler's Invoke together with an HRESULT.
  TARNWICK_INTERFACE_ID(ICoreWebView2Environment)
  virtual HRESULT CreateCoreWebView2Controller(HWND parent,
                                               ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* h) = 0;
  // Unlike the other creators here, the response is returned synchronously through an out pointer.
  virtual HRESULT CreateWebResourceResponse(IStream* content, int statusCode, LPCWSTR reasonPhrase, LPCWSTR headers,
                                            ICoreWebView2WebResourceResponse** response) = 0;
  virtual HRESULT get_BrowserVersionString(LPWSTR* version) = 0;
};

// The second and fourth successors of the web view and the second of the
// environment, with the download and DOMContentLoaded types they use; the
// later successors below build on them, one chain each.

enum COREWEBVIEW2_DOWNLOAD_STATE : int32_t {
  // The values read through the download operation's get_State; StateChanged is its event for
  // changes.
  COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS = 0,
  COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED = 1,
  COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED = 2,
};

// Needed because the two handlers below name the operation as their sender before it is defined.
struct ICoreWebView2DownloadOperation;

TARNWICK_HANDLER(ICoreWebView2BytesReceivedChangedEventHandler, ICoreWebView2DownloadOperation*, IUnknown*)
TARNWICK_HANDLER(ICoreWebView2StateChangedEventHandler, ICoreWebView2DownloadOperation*, IUnknown*)

struct ICoreWebView2DownloadOperation : Interface<ICoreWebView2DownloadOperation> {
  TARNWICK_INTERFACE_ID(ICoreWebView2DownloadOperation)
  TARNWICK_DOWNLOAD_OPERATION_EVENTS(TARNWICK_EVENT)
  virtual HRESULT get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT get_MimeType(LPWSTR* mimeType) = 0;
  // Below 1 while the size is not known.
  virtual HRESULT get_TotalBytesToReceive(INT64* totalBytesToReceive) = 0;
  // Reads against get_TotalBytesToReceive only while that total is at least 1.
  virtual HRESULT get_BytesReceived(INT64* bytesReceived) = 0;
  virtual HRESULT get_ResultFilePath(LPWSTR* resultFilePath) = 0;
  virtual HRESULT get_State(COREWEBVIEW2_DOWNLOAD_STATE* state) = 0;
  virtual HRESULT Cancel() = 0;
};

// Besides canceling, a handler may choose the result file path and mark the event handled, or
// defer its answer.
struct ICoreWebView2DownloadStartingEventArgs : Interface<ICoreWebView2DownloadStartingEventArgs> {
  TARNWICK_INTERFACE_ID(ICoreWebView2DownloadStartingEventArgs)
  virtual HRESULT get_DownloadOperation(ICoreWebView2DownloadOperation** downloadOperation) = 0;
  virtual HRESULT get_Cancel(BOOL* cancel) = 0;
  virtual HRESULT put_Cancel(BOOL cancel) = 0;
  virtual HRESULT get_ResultFilePath(LPWSTR* resultFilePath) = 0;
  virtual HRESULT put_ResultFilePath(LPCWSTR resultFilePath) = 0;
  virtual HRESULT get_Handled(BOOL* handled) = 0;
  virtual HRESULT put_Handled(BOOL handled) = 0;
  virtual HRESULT GetDeferral(ICoreWebView2Deferral** deferral) = 0;
};

struct ICoreWebView2DOMContentLoadedEventArgs : Interface<ICoreWebView2DOMContentLoadedEventArgs> {
  TARNWICK_INTERFACE_ID(ICoreWebView2DOMContentLoadedEventArgs)
  virtual HRESULT get_NavigationId(UINT64* id) = 0;
};

// Declared before ICoreWebView2_2 and ICoreWebView2_4 because their event lists expand to add_
// methods that take these handler types.
TARNWICK_HANDLER(ICoreWebView2DownloadStartingEventHandler, ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs*)
TARNWICK_HANDLER(ICoreWebView2DOMContentLoadedEventHandler, ICoreWebView2*, ICoreWebView2DOMContentLoadedEventArgs*)

struct ICoreWebView2_2 : Derives<ICoreWebView2_2, ICoreWebView2> {
  // Built with Derives from the previous interface in its chain; its own members follow all of
  // ICoreWebView2's.
  TARNWICK_INTERFACE_ID(ICoreWebView2_2)
  // The request's body is read whole, from the start of its stream, when
  // the navigation starts; the stream is never read again.
  virtual HRESULT NavigateWithWebResourceRequest(ICoreWebView2WebResourceRequest* request) = 0;
  // The DOMContentLoaded pair is added only at this level, so code holding just an ICoreWebView2
  // cannot register it.
  TARNWICK_WEBVIEW2_EVENTS(TARNWICK_EVENT)
};

// The third successor (suspension, virtual host mappings) is not offered
// here, so the fourth builds directly on the second.
struct ICoreWebView2_4 : Derives<ICoreWebView2_4, ICoreWebView2_2> {
  // Adds only the DownloadStarting pair.
  TARNWICK_INTERFACE_ID(ICoreWebView2_4)
  TARNWICK_WEBVIEW4_EVENTS(TARNWICK_EVENT)
};

// Adds request creation; the resulting request is what ICoreWebView2_2's
// NavigateWithWebResourceRequest takes.
struct ICoreWebView2Environment2 : Derives<ICoreWebView2Environment2, ICoreWebView2Environment> {
  TARNWICK_INTERFACE_ID(ICoreWebView2Environment2)
  // headers: "Name: value" lines separated by CR LF.
  virtual HRESULT CreateWebResourceRequest(LPCWSTR uri, LPCWSTR method, IStream* postData, LPCWSTR headers,
                                           ICoreWebView2WebResourceRequest** request) = 0;
};

// What the control hands over when it creates an environment.
struct TWebViewEnvironmentOptions {
  // Every field is a String, with only the single-sign-on flag given an explicit default of false.
  String BrowserExecutableFolder;
  String UserDataFolder;
  String AdditionalBrowserArguments;
  String Language;
  String TargetCompatibleBrowserVersion;
  // Starts false, so single sign-on is off unless the control asks for it.
  bool AllowSingleSignOnUsingOSPrimaryAccount = false;
};

// The runtime's entry point. The program installs the real engine in main;
// tests install the scripted runtime. One injection point for the whole
// process.
using TWebViewEnvironmentFactory =
    std::function<HRESULT(const TWebViewEnvironmentOptions& options,
                          ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler)>;
// Installs the single process-wide factory.
void SetWebViewEnvironmentFactory(TWebViewEnvironmentFactory factory);
// Hands the options and handler on to the installed factory; the environment reaches the handler's
// Invoke with an HRESULT.
HRESULT CreateCoreWebView2EnvironmentWithOptions(const TWebViewEnvironmentOptions& options,
                                                 ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);
// The runtime's version without creating anything ("" when none is installed).
using TWebViewVersionQuery = std::function<String(const String& browserExecutableFolder)>;
// Installs the single process-wide version query, used like the factory but answering only with a
// version string.
void SetWebViewVersionQuery(TWebViewVersionQuery query);
// Synchronous, unlike environment creation; the version comes back through the out pointer.
HRESULT GetAvailableCoreWebView2BrowserVersionString(LPCWSTR browserExecutableFolder, LPWSTR* version);

// ---- printing ----
enum COREWEBVIEW2_PRINT_DIALOG_KIND : int32_t {
  // The choice given to ICoreWebView2_16's ShowPrintUI.
  COREWEBVIEW2_PRINT_DIALOG_KIND_BROWSER = 0,
  COREWEBVIEW2_PRINT_DIALOG_KIND_SYSTEM = 1,
};
enum COREWEBVIEW2_PRINT_ORIENTATION : int32_t {
  COREWEBVIEW2_PRINT_ORIENTATION_PORTRAIT = 0,
  COREWEBVIEW2_PRINT_ORIENTATION_LANDSCAPE = 1,
};

// Page sizes and margins are in inches; a new object holds the runtime's
// defaults (portrait, 8.5 x 11, 0.4 margins, no backgrounds).
struct ICoreWebView2PrintSettings : Interface<ICoreWebView2PrintSettings> {
  // Objects of this type come from ICoreWebView2Environment6's CreatePrintSettings and are passed
  // to ICoreWebView2_7's PrintToPdf.
  TARNWICK_INTERFACE_ID(ICoreWebView2PrintSettings)
  virtual HRESULT get_Orientation(COREWEBVIEW2_PRINT_ORIENTATION* v) = 0;
  virtual HRESULT put_Orientation(COREWEBVIEW2_PRINT_ORIENTATION v) = 0;
  virtual HRESULT get_PageWidth(double* v) = 0;
  virtual HRESULT put_PageWidth(double v) = 0;
  virtual HRESULT get_PageHeight(double* v) = 0;
  virtual HRESULT put_PageHeight(double v) = 0;
  virtual HRESULT get_MarginTop(double* v) = 0;
  virtual HRESULT put_MarginTop(double v) = 0;
  virtual HRESULT get_MarginBottom(double* v) = 0;
  virtual HRESULT put_MarginBottom(double v) = 0;
  virtual HRESULT get_MarginLeft(double* v) = 0;
  virtual HRESULT put_MarginLeft(double v) = 0;
  virtual HRESULT get_MarginRight(double* v) = 0;
  virtual HRESULT put_MarginRight(double v) = 0;
  virtual HRESULT get_ShouldPrintBackgrounds(BOOL* v) = 0;
  virtual HRESULT put_ShouldPrintBackgrounds(BOOL v) = 0;
};

// Invoked with the HRESULT and a BOOL for the printed result.
TARNWICK_HANDLER(ICoreWebView2PrintToPdfCompletedHandler, HRESULT, BOOL)

// ---- numbered successors of the web view and the environment ----
struct ICoreWebView2_6 : Derives<ICoreWebView2_6, ICoreWebView2_4> {
  // The chain runs ICoreWebView2, _2, _4, _6, _7, _16, each deriving from the one before, so an
  // ICoreWebView2_16 pointer reaches every method down to ICoreWebView2.
  TARNWICK_INTERFACE_ID(ICoreWebView2_6)
  virtual HRESULT OpenTaskManagerWindow() = 0;
};
struct ICoreWebView2_7 : Derives<ICoreWebView2_7, ICoreWebView2_6> {
  TARNWICK_INTERFACE_ID(ICoreWebView2_7)
  virtual HRESULT PrintToPdf(LPCWSTR resultFilePath, ICoreWebView2PrintSettings* printSettings,
                             ICoreWebView2PrintToPdfCompletedHandler* handler) = 0;
};
struct ICoreWebView2_16 : Derives<ICoreWebView2_16, ICoreWebView2_7> {
  TARNWICK_INTERFACE_ID(ICoreWebView2_16)
  virtual HRESULT ShowPrintUI(COREWEBVIEW2_PRINT_DIALOG_KIND printDialogKind) = 0;
};
// Derives from ICoreWebView2Environment2, so it also offers CreateWebResourceRequest and
// everything on ICoreWebView2Environment.
struct ICoreWebView2Environment6 : Derives<ICoreWebView2Environment6, ICoreWebView2Environment2> {
  TARNWICK_INTERFACE_ID(ICoreWebView2Environment6)
  virtual HRESULT CreatePrintSettings(ICoreWebView2PrintSettings** printSettings) = 0;
};
