#pragma once
// The web-view control as a control of the class library: hosts the web view
// in its widget and keeps it at the widget's size.
#include "ui/WinControl.h"
#include "webview/CustomEdgeBrowser.h"

class TEdgeBrowser : public TWinControl, public TCustomEdgeBrowser {
 public:
  explicit TEdgeBrowser(TComponent* AOwner);
  ~TEdgeBrowser() override;

  void SetParent(TWinControl* parent) override;
  // Takes the window's focus and moves the web view's focus into the page.
  void SetFocus() override;

 protected:
  void Resized() override;
};
