// The Scenario menu; each scenario's commands are in a file of its own
// (ScenarioDownload.cpp, ScenarioDOMContentLoaded.cpp, ScenarioPost.cpp).
#include "app/MainFormComponents.h"

// Items added with a null handler, such as mniScenarioCustomDownload, serve as parents. The
// deferred-dialog item hangs under it, not directly under mniScenario.
void TEdgeBrowserMainForm::BuildScenarioMenu() {
  using Self = TEdgeBrowserMainForm;
  mniScenarioCustomDownload =
      AddMenuItem(mniScenario, u"mniScenarioCustomDownload", u"Custom Download Experience", nullptr);
  mniScenarioCustomDownloadDeferred =
      AddMenuItem(mniScenarioCustomDownload, u"mniScenarioCustomDownloadDeferred", u"Use Deferred Download Dialog",
                  &Self::mniScenarioCustomDownloadDeferredClick);
  // Each scenario's click handler is a form member defined in that scenario's own file.
  mniScenarioDOMContentLoaded = AddMenuItem(mniScenario, u"mniScenarioDOMContentLoaded", u"DOM Content Loaded",
                                            &Self::mniScenarioDOMContentLoadedClick);
  mniScenarioNavigateWithWebResourceRequest =
      AddMenuItem(mniScenario, u"mniScenarioNavigateWithWebResourceRequest", u"NavigateWithWebResourceRequest",
                  &Self::mniScenarioNavigateWithWebResourceRequestClick);
}
