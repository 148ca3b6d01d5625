// The View menu: the web view's bounds, the share of the control it covers,
// its zoom, and the keyboard focus into it or past it.
#include "app/MainFormComponents.h"

namespace {
// Each value squared gives the menu's percentage: 0.5² = 0.25, 0.7071² ≈ 0.50, 0.866² ≈ 0.75, 1² =
// 1. They suit a ratio applied to both width and height.
constexpr double kArea25 = 0.5;
constexpr double kArea50 = 0.7071;
constexpr double kArea75 = 0.866;
constexpr double kArea100 = 1.0;
}  // namespace

void TEdgeBrowserMainForm::BuildViewMenu() {
  using Self = TEdgeBrowserMainForm;
  mniViewGetBounds = AddMenuItem(mniView, u"mniViewGetBounds", u"Get WebView Bounds", &Self::mniViewGetBoundsClick);
  // Area and zoom are parent items with no handler, each holding its own choices.
  mniViewWebViewArea = AddMenuItem(mniView, u"mniViewWebViewArea", u"WebView Area", nullptr);
  mniViewWebViewArea25Percent =
      AddMenuItem(mniViewWebViewArea, u"mniViewWebViewArea25Percent", u"25%", &Self::mniViewWebViewArea25PercentClick);
  mniViewWebViewArea50Percent =
      AddMenuItem(mniViewWebViewArea, u"mniViewWebViewArea50Percent", u"50%", &Self::mniViewWebViewArea50PercentClick);
  mniViewWebViewArea75Percent =
      AddMenuItem(mniViewWebViewArea, u"mniViewWebViewArea75Percent", u"75%", &Self::mniViewWebViewArea75PercentClick);
  mniViewWebViewArea100Percent = AddMenuItem(mniViewWebViewArea, u"mniViewWebViewArea100Percent", u"100%",
                                             &Self::mniViewWebViewArea100PercentClick);
  mniViewWebViewZoom = AddMenuItem(mniView, u"mniViewWebViewZoom", u"WebView Zoom", nullptr);
  mniViewWebViewZoom50Percent =
      AddMenuItem(mniViewWebViewZoom, u"mniViewWebViewZoom50Percent", u"0.5x", &Self::mniViewWebViewZoom50PercentClick);
  mniViewWebViewZoom100Percent = AddMenuItem(mniViewWebViewZoom, u"mniViewWebViewZoom100Percent", u"1.0x",
                                             &Self::mniViewWebViewZoom100PercentClick);
  mniViewWebViewZoom200Percent = AddMenuItem(mniViewWebViewZoom, u"mniViewWebViewZoom200Percent", u"2.0x",
                                             &Self::mniViewWebViewZoom200PercentClick);
  mniViewSetFocus = AddMenuItem(mniView, u"mniViewSetFocus", u"Set Focus", &Self::mniViewSetFocusClick);
  mniViewTabIn = AddMenuItem(mniView, u"mniViewTabIn", u"Tab In", &Self::mniViewTabInClick);
  mniViewReverseTabIn =
      AddMenuItem(mniView, u"mniViewReverseTabIn", u"Reverse Tab In", &Self::mniViewReverseTabInClick);
}

void TEdgeBrowserMainForm::mniViewGetBoundsClick(TObject*) {
  ICoreWebView2Controller* controller = EdgeBrowser->ControllerInterface();
  if (!controller) return;
  // The rectangle is zeroed first, so a failed read shows all zeros.
  RECT bounds{0, 0, 0, 0};
  controller->get_Bounds(&bounds);
  // The box shows the controller's raw edges, not the width and height.
  Application->MessageBox(Format(u"Left:\t%d\nTop:\t%d\nRight:\t%d\nBottom:\t%d\n",
                                 {IntToStr(bounds.left), IntToStr(bounds.top), IntToStr(bounds.right),
                                  IntToStr(bounds.bottom)}),
                          u"WebView Bounds", MB_ICONINFORMATION);
}

// Each area item passes its fixed ratio, so clicking the same item again changes nothing.
void TEdgeBrowserMainForm::mniViewWebViewArea25PercentClick(TObject*) { EdgeBrowser->SetSizeRatio(kArea25); }
void TEdgeBrowserMainForm::mniViewWebViewArea50PercentClick(TObject*) { EdgeBrowser->SetSizeRatio(kArea50); }
void TEdgeBrowserMainForm::mniViewWebViewArea75PercentClick(TObject*) { EdgeBrowser->SetSizeRatio(kArea75); }
void TEdgeBrowserMainForm::mniViewWebViewArea100PercentClick(TObject*) { EdgeBrowser->SetSizeRatio(kArea100); }

// The zoom factors are absolute, so repeated clicks do not compound; 2.0x is always twice the
// normal size.
void TEdgeBrowserMainForm::mniViewWebViewZoom50PercentClick(TObject*) { EdgeBrowser->SetZoomFactor(0.5); }
void TEdgeBrowserMainForm::mniViewWebViewZoom100PercentClick(TObject*) { EdgeBrowser->SetZoomFactor(1.0); }
void TEdgeBrowserMainForm::mniViewWebViewZoom200PercentClick(TObject*) { EdgeBrowser->SetZoomFactor(2.0); }

// Set Focus gives the keyboard focus to the web view control itself.
void TEdgeBrowserMainForm::mniViewSetFocusClick(TObject*) { EdgeBrowser->SetFocus(); }

// Focus moves to the next tab stop after EdgeBrowser in the form's tab order. The reverse item
// moves to the one before it.
void TEdgeBrowserMainForm::mniViewTabInClick(TObject*) { SelectNext(EdgeBrowser, true, true); }
void TEdgeBrowserMainForm::mniViewReverseTabInClick(TObject*) { SelectNext(EdgeBrowser, false, true); }
