/*
 * Keeps the registered filters in the order they were added, duplicates included, and answers
 * whether a URL in a given resource context is handed to the host. A filter whose context is ALL
 * matches every context, and the pattern is matched against the whole URL.
 */
#include "engine/EngineResourceFilters.h"

namespace {

// A greedy scan that, on a mismatch, backtracks to the last '*' and lets it take one more
// character; e.g. "a*c" on "abbc": the star takes nothing, then "b", then "bb", and 'c' matches at
// index 3.
bool WildcardMatch(QStringView pattern, QStringView text) {
  qsizetype p = 0, t = 0, star = -1, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star >= 0) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

}  // namespace

void EngineResourceFilters::Add(const QString& pattern, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  filters_.push_back({pattern, context});
}

// Only the first filter equal in both pattern and context is removed, so a duplicate stays
// registered.
HRESULT EngineResourceFilters::Remove(const QString& pattern, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  for (auto it = filters_.begin(); it != filters_.end(); ++it) {
    if (it->pattern == pattern && it->context == context) {
      filters_.erase(it);
      return S_OK;
    }
  }
  return HRESULT_FILE_NOT_FOUND;
}

bool EngineResourceFilters::Matches(const QString& url, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) const {
  for (const auto& f : filters_) {
    if (f.context != COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL && f.context != context) continue;
    if (WildcardMatch(f.pattern, url)) return true;
  }
  return false;
}
