#pragma once
// The web resource filters the host registered: which requests the web view
// hands to it.
#include <QString>

#include <vector>

#include "webview/WebView2.h"

class EngineResourceFilters {
 public:
  void Add(const QString& pattern, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context);
  // HRESULT_FILE_NOT_FOUND when no such filter was registered.
  HRESULT Remove(const QString& pattern, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context);
  bool Empty() const { return filters_.empty(); }
  // '*' in a pattern stands for any run of characters, everything else for itself.
  bool Matches(const QString& url, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) const;

 private:
  struct Filter {
    QString pattern;
    COREWEBVIEW2_WEB_RESOURCE_CONTEXT context;
  };
  std::vector<Filter> filters_;
};
