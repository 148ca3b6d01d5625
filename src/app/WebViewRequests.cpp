// The answers to what the web view asks of its host: new windows,
// permissions, a dead browser process, script dialogs and blocked images.
#include "app/MainFormU.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/EdgeBrowser.h"
#include "webview/Com.h"

namespace {
// Turns the permission kind into the text of the prompt. Any kind not listed, the
// unknown-permission kind included, reads "Unknown resources".
String PermissionKindName(COREWEBVIEW2_PERMISSION_KIND kind) {
  switch (kind) {
    case COREWEBVIEW2_PERMISSION_KIND_MICROPHONE: return u"Microphone";
    case COREWEBVIEW2_PERMISSION_KIND_CAMERA: return u"Camera";
    case COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION: return u"Geolocation";
    case COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS: return u"Notifications";
    case COREWEBVIEW2_PERMISSION_KIND_OTHER_SENSORS: return u"Generic Sensors";
    case COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ: return u"Clipboard Read";
    default: return u"Unknown resources";
  }
}
}  // namespace

// Only Yes leaves the request to its default handling. No, or a closed dialog, marks it handled
// with no window supplied, so no new window opens.
void TEdgeBrowserMainForm::EdgeBrowserNewWindowRequested(TCustomEdgeBrowser*, TNewWindowRequestedEventArgs* Args) {
  if (MessageDlg(u"Allow new window", mtConfirmation, {mbYes, mbNo}, 0) != mrYes)
    Args->ArgsInterface()->put_Handled(TRUE);
}

void TEdgeBrowserMainForm::EdgeBrowserPermissionRequested(TCustomEdgeBrowser*, TPermissionRequestedEventArgs* Args) {
  ICoreWebView2PermissionRequestedEventArgs* args = Args->ArgsInterface();
  CoTaskMemText uri;
  COREWEBVIEW2_PERMISSION_KIND kind = COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION;
  BOOL userInitiated = FALSE;
  // If any of the three reads fails, the handler returns without asking and sets no state, so the
  // runtime's own handling applies.
  if (FAILED(args->get_Uri(&uri))) return;
  if (FAILED(args->get_PermissionKind(&kind))) return;
  if (FAILED(args->get_IsUserInitiated(&userInitiated))) return;

  // For a camera request that follows a click, the text reads "Do you want to grant permission for
  // Camera to the website at <uri>?", a blank line, then "This request came from a user gesture."
  const String message =
      u"Do you want to grant permission for " + PermissionKindName(kind) + u" to the website at " + uri.Str() +
      u"?\n\n" +
      (userInitiated ? u"This request came from a user gesture." : u"This request did not come from a user gesture.");
  const int answer = Application->MessageBox(message, u"Permission Request", MB_YESNO | MB_ICONWARNING);
  // Only Yes allows. No, or any other result of the box, denies, so the request never stays
  // undecided once the box has shown.
  args->put_State(answer == IDYES ? COREWEBVIEW2_PERMISSION_STATE_ALLOW : COREWEBVIEW2_PERMISSION_STATE_DENY);
}

void TEdgeBrowserMainForm::EdgeBrowserProcessFailed(TCustomEdgeBrowser*,
                                                    COREWEBVIEW2_PROCESS_FAILED_KIND ProcessFailedKind) {
  // Other failure kinds, such as a renderer failure, are ignored here. Only the exit of the
  // browser process offers to recreate the web view.
  if (ProcessFailedKind != COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) return;
  if (Application->MessageBox(u"Browser process exited unexpectedly. Recreate webview?", u"Browser process exited",
                              MB_YESNO | MB_ICONQUESTION) == IDYES)
    EdgeBrowser->ReinitializeWebView();
}

// Shows the page's alert, confirm or prompt as a host dialog and calls Accept only when the user
// agrees. Returning without Accept counts as cancelling the script dialog.
void TEdgeBrowserMainForm::EdgeBrowserScriptDialogOpening(TCustomEdgeBrowser*, TScriptDialogOpeningEventArgs* Args) {
  ICoreWebView2ScriptDialogOpeningEventArgs* args = Args->ArgsInterface();
  CoTaskMemText uri;
  CoTaskMemText message;
  CoTaskMemText defaultText;
  COREWEBVIEW2_SCRIPT_DIALOG_KIND kind = COREWEBVIEW2_SCRIPT_DIALOG_KIND_ALERT;
  // A failed read returns before any dialog shows, which leaves the script dialog unaccepted.
  if (FAILED(args->get_Uri(&uri))) return;
  if (FAILED(args->get_Kind(&kind))) return;
  if (FAILED(args->get_Message(&message))) return;
  if (FAILED(args->get_DefaultText(&defaultText))) return;

  // A page whose message is "Hi" gives "The page at '<uri>' says:", a blank line, then "Hi". The
  // prompt's default text is not part of it.
  const String text = Format(u"The page at '%s' says:\n\n%s", {uri.Str(), message.Str()});
  switch (kind) {
    case COREWEBVIEW2_SCRIPT_DIALOG_KIND_ALERT:
      Application->MessageBox(text, u"Script Dialog", MB_OK | MB_ICONWARNING);
      break;
    case COREWEBVIEW2_SCRIPT_DIALOG_KIND_CONFIRM:
      // A No answer skips Accept, so the page's confirm() gets false.
      if (Application->MessageBox(text, u"Script Dialog", MB_YESNO | MB_ICONQUESTION) == IDYES) args->Accept();
      break;
    case COREWEBVIEW2_SCRIPT_DIALOG_KIND_PROMPT: {
      String value = defaultText.Str();
      // The input starts as the page's default text, so OK without editing returns that text.
      // Cancel, or a failed put of the result, leaves the prompt unaccepted and the page gets no
      // answer.
      if (InputQuery(u"Script dialog", text, value) && SUCCEEDED(args->put_ResultText(value.c_str()))) args->Accept();
      break;
    }
    default:
      // The before-unload dialog and kinds unknown to us are left alone.
      break;
  }
}

void TEdgeBrowserMainForm::EdgeBrowserWebResourceRequested(TCustomEdgeBrowser*, TWebResourceRequestedEventArgs* Args) {
  // While image blocking is off, every resource goes through untouched.
  if (!FBlockImages) return;
  ICoreWebView2WebResourceRequestedEventArgs* args = Args->ArgsInterface();
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT context = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL;
  // A failed read of the context counts as "not an image", so that request still loads.
  if (FAILED(args->get_ResourceContext(&context)) || context != COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE) return;
  ICoreWebView2Environment* environment = EdgeBrowser->EnvironmentInterface();
  // With no environment, no response can be built, so the image loads as usual.
  if (!environment) return;
  ComPtr<ICoreWebView2WebResourceResponse> response;
  // The response has no content stream, status 403, reason "Blocked" and no headers. Putting it
  // answers the request locally, so the image is never fetched. If creation fails, nothing is put
  // and the image loads.
  if (SUCCEEDED(environment->CreateWebResourceResponse(nullptr, 403, u"Blocked", u"", &response)) && response)
    args->put_Response(response.Get());
}
