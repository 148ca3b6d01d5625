// The Settings menu: two switches of the window and three of the web view.
#include "app/MainFormComponents.h"

namespace {
const String kSettingsCaption = u"Settings change";

// A failed read counts as false.
bool DefaultScriptDialogsEnabled(ICoreWebView2Settings* settings) {
  BOOL enabled = FALSE;
  return SUCCEEDED(settings->get_AreDefaultScriptDialogsEnabled(&enabled)) && enabled;
}
}  // namespace

void TEdgeBrowserMainForm::BuildSettingsMenu() {
  using Self = TEdgeBrowserMainForm;
  // The first two switches act on form state or the control's property; the rest change the web
  // view's settings interface.
  mniSettingsToggleFullscreen = AddMenuItem(mniSettings, u"mniSettingsToggleFullscreen", u"Toggle Fullscreen allowed",
                                            &Self::mniSettingsToggleFullscreenClick);
  mniSettingsToggleStatusBar = AddMenuItem(mniSettings, u"mniSettingsToggleStatusBar", u"Toggle Status Bar enabled",
                                           &Self::mniSettingsToggleStatusBarClick);
  mniSettingsToggleDevTools = AddMenuItem(mniSettings, u"mniSettingsToggleDevTools", u"Toggle Dev Tools enabled",
                                          &Self::mniSettingsToggleDevToolsClick);
  mniSettingsToggleBlockImages = AddMenuItem(mniSettings, u"mniSettingsToggleBlockImages", u"Toggle Block images",
                                             &Self::mniSettingsToggleBlockImagesClick);
  mniSettingsJavaScriptDialogs =
      AddMenuItem(mniSettings, u"mniSettingsJavaScriptDialogs", u"JavaScript Dialogs", nullptr);
  mniSettingsJavaScriptDialogsDefault =
      AddMenuItem(mniSettingsJavaScriptDialogs, u"mniSettingsJavaScriptDialogsDefault", u"Use Default Script Dialogs",
                  &Self::mniSettingsJavaScriptDialogsDefaultClick);
  mniSettingsJavaScriptDialogsCustom =
      AddMenuItem(mniSettingsJavaScriptDialogs, u"mniSettingsJavaScriptDialogsCustom", u"Use Custom Script Dialogs",
                  &Self::mniSettingsJavaScriptDialogsCustomClick);
}

void TEdgeBrowserMainForm::mniSettingsToggleFullscreenClick(TObject*) {
  // EdgeBrowserContainsFullScreenElementChanged reads this flag. Turning it off while in full
  // screen leaves the window as it is until the page next reports a change.
  FFullScreenAllowed = !FFullScreenAllowed;
  Application->MessageBox(Format(u"Full screen is now %s.", {FFullScreenAllowed ? u"allowed" : u"disallowed"}),
                          kSettingsCaption, MB_ICONINFORMATION);
}

void TEdgeBrowserMainForm::mniSettingsToggleStatusBarClick(TObject*) {
  // Raises before the first web view: the error box, no settings box.
  EdgeBrowser->SetStatusBarEnabled(!EdgeBrowser->StatusBarEnabled());
  // The box reads the property back after setting it, instead of assuming the toggle took effect.
  Application->MessageBox(Format(u"Status bar will be %s after the next navigation.",
                                 {EdgeBrowser->StatusBarEnabled() ? u"enabled" : u"disabled"}),
                          kSettingsCaption, MB_ICONINFORMATION);
}

void TEdgeBrowserMainForm::mniSettingsToggleDevToolsClick(TObject*) {
  ICoreWebView2Settings* settings = EdgeBrowser->SettingsInterface();
  // With no settings interface yet, the click does nothing and shows no box.
  if (!settings) return;
  BOOL enabled = FALSE;
  // A failed read leaves enabled FALSE, so the toggle then turns dev tools on.
  settings->get_AreDevToolsEnabled(&enabled);
  const BOOL wanted = enabled ? FALSE : TRUE;
  settings->put_AreDevToolsEnabled(wanted);
  Application->MessageBox(Format(u"Dev tools will be %s after the next navigation.",
                                 {wanted ? u"enabled" : u"disabled"}),
                          kSettingsCaption, MB_OK);
}

void TEdgeBrowserMainForm::mniSettingsToggleBlockImagesClick(TObject*) {
  // Only the form's flag changes here; this handler sets nothing on the web view.
  FBlockImages = !FBlockImages;
  Application->MessageBox(Format(u"Image blocking has been %s.", {FBlockImages ? u"enabled" : u"disabled"}),
                          kSettingsCaption, MB_ICONINFORMATION);
}

void TEdgeBrowserMainForm::mniSettingsJavaScriptDialogsDefaultClick(TObject*) {
  ICoreWebView2Settings* settings = EdgeBrowser->SettingsInterface();
  if (!settings) return;
  // When default dialogs are already on, it returns without a box, so repeated clicks are silent.
  if (DefaultScriptDialogsEnabled(settings)) return;
  settings->put_AreDefaultScriptDialogsEnabled(TRUE);
  Application->MessageBox(u"Default script dialogs will be used after the next navigation.", kSettingsCaption, MB_OK);
}

void TEdgeBrowserMainForm::mniSettingsJavaScriptDialogsCustomClick(TObject*) {
  ICoreWebView2Settings* settings = EdgeBrowser->SettingsInterface();
  if (!settings) return;
  // It acts only when default dialogs are currently on. A failed read counts as off, so nothing is
  // changed then.
  if (!DefaultScriptDialogsEnabled(settings)) return;
  settings->put_AreDefaultScriptDialogsEnabled(FALSE);
  Application->MessageBox(u"Custom script dialogs without deferral will be used after the next navigation.",
                          kSettingsCaption, MB_OK);
}
