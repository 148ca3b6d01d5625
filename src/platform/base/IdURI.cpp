/*
 * Extracts the host after "://" or a leading "//". Backslashes count as slashes, user info up to
 * the last "@" and any port are dropped, and an IPv6 literal loses its brackets. Without an
 * authority the host stays empty.
 */
#include "base/IdURI.h"

#include <algorithm>

TIdURI::TIdURI(const String& uri) {
  // Query and fragment go first, so a "/" or "@" inside them cannot count.
  String rest = uri.substr(0, std::min(uri.find(u'?'), uri.find(u'#')));
  size_t start;
  if (size_t scheme = rest.find(u"://"); scheme != String::npos) {
    start = scheme + 3;
  } else if (rest.rfind(u"//", 0) == 0) {
    start = 2;
  } else {
    return;  // no authority, no host
  }
  String authority = rest.substr(start);
  std::replace(authority.begin(), authority.end(), u'\\', u'/');
  authority = authority.substr(0, authority.find(u'/'));
  if (size_t at = authority.rfind(u'@'); at != String::npos) authority.erase(0, at + 1);
  if (!authority.empty() && authority[0] == u'[') {
    size_t close = authority.find(u']');
    // With no closing "]", everything after "[" becomes the host.
    host_ = authority.substr(1, close == String::npos ? String::npos : close - 1);
    return;
  }
  host_ = authority.substr(0, authority.find(u':'));
}
