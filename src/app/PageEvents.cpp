// The window kept in step with the page: title, zoom, full screen, the
// navigation hint, the page's close request, screenshots and DevTools events.
#include "app/MainFormU.h"
#include "ui/Application.h"
#include "ui/HintWindow.h"
#include "ui/Screen.h"

// Both outcomes use the information icon, so only the text tells success from failure.
void TEdgeBrowserMainForm::EdgeBrowserCapturePreviewCompleted(TCustomEdgeBrowser*, HRESULT AResult) {
  if (SUCCEEDED(AResult))
    Application->MessageBox(u"Preview captured successfully", u"Preview Capture", MB_OK | MB_ICONINFORMATION);
  else
    Application->MessageBox(u"Preview not captured successfully", u"Preview Capture", MB_OK | MB_ICONINFORMATION);
}

void TEdgeBrowserMainForm::EdgeBrowserContainsFullScreenElementChanged(TCustomEdgeBrowser*,
                                                                       bool ContainsFullScreenElement) {
  // Full screen is entered only when the Settings menu switch allows it and the page reports a
  // full-screen element. Any other report restores the normal sizeable window, including the page
  // asking while full screen is disallowed.
  if (FFullScreenAllowed && ContainsFullScreenElement) {
    // The border is removed before maximizing, so the maximized window has no frame. On the way
    // back the state is restored first, then the border.
    SetBorderStyle(bsNone);
    SetWindowState(wsMaximized);
  } else {
    SetWindowState(wsNormal);
    SetBorderStyle(bsSizeable);
  }
}

void TEdgeBrowserMainForm::EdgeBrowserContentLoading(TCustomEdgeBrowser*, bool, UINT64 NavigationID) {
  const String text = u"Navigation ID: " + UIntToStr(NavigationID);
  // x is half the window width and y is two caption heights above the client origin. For example,
  // width 1000 and caption 23 give (500, -46), which is then converted to screen coordinates.
  const POINT anchor{Width() / 2, -(2 * GetSystemMetrics(SM_CYCAPTION))};
  ShowHintAt(text, ClientToScreen(anchor));
}

void TEdgeBrowserMainForm::ShowHintAt(const String& Text, POINT Point) {
  // A failed construction of the newest window may leave no hint window.
  if (Text.empty() || !HintWindow) return;
  // The text is measured with the screen width as the widest allowed. Each edge is then shifted by
  // the anchor, so the size is kept and the hint lands at the point.
  RECT r = HintWindow->CalcHintRect(Screen()->Width(), Text, nullptr);
  r.left += Point.x;
  r.right += Point.x;
  r.top += Point.y;
  r.bottom += Point.y;
  HintWindow->ActivateHint(r, Text);
}

void TEdgeBrowserMainForm::EdgeBrowserDevToolsProtocolEventReceived(TCustomEdgeBrowser*, const String& CDPEventName,
                                                                    const String& AParameterObjectAsJson) {
  // The event's parameter object, as JSON, is the box text, and the event name goes into the
  // caption.
  Application->MessageBox(AParameterObjectAsJson, u"CDP Event Fired: " + CDPEventName, MB_OK);
}

void TEdgeBrowserMainForm::EdgeBrowserDocumentTitleChanged(TCustomEdgeBrowser*, const String& ADocumentTitle) {
  SetCaption(ADocumentTitle);
}

void TEdgeBrowserMainForm::EdgeBrowserZoomFactorChanged(TCustomEdgeBrowser*, double AZoomFactor) {
  // The cast truncates toward zero: 1.5 gives 150 and 0.333 gives 33. This caption replaces the
  // page title until the next title change.
  const auto percent = static_cast<int64_t>(AZoomFactor * 100);
  SetCaption(u"Glimmerdock (Zoom: " + IntToStr(percent) + u"%)");
}

// A close request from the page closes the whole form.
void TEdgeBrowserMainForm::EdgeBrowserWindowCloseRequested(TCustomEdgeBrowser*) { Close(); }

// Web messages are accepted and ignored.
void TEdgeBrowserMainForm::EdgeBrowserWebMessageReceived(TCustomEdgeBrowser*, TWebMessageReceivedEventArgs*) {}
