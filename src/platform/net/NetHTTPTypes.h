#pragma once
// Small value types shared by the HTTP client and request components.
#include <cstdint>
#include <vector>

#include "base/String.h"

struct TNameValuePair {
  String Name;
  String Value;
};

using TNetHeaders = std::vector<TNameValuePair>;

// Milliseconds; zero or less means no limit of our own.
struct TNetHTTPTimeouts {
  int32_t ConnectionTimeout = 60000;
  int32_t SendTimeout = 60000;
  int32_t ResponseTimeout = 60000;
};
