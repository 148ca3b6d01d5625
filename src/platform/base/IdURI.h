#pragma once
// Splits an address into its parts the way the blocked-domain test relies
// on: only the host is offered, taken exactly as written.
#include "base/String.h"

class TIdURI {
 public:
  explicit TIdURI(const String& uri);
  const String& Host() const { return host_; }

 private:
  String host_;
};
