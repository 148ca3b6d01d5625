#pragma once
// The run-time library's URL encoding (form data).
#include "String.h"

class TNetEncoding {
 public:
  virtual ~TNetEncoding() = default;
  virtual String Encode(const String& s) const = 0;
  virtual String Decode(const String& s) const = 0;
  // The shared URL encoder; never freed by the caller.
  static const TNetEncoding* URL();
};

class TURLEncoding : public TNetEncoding {
 public:
  // UTF-8 bytes (a surrogate pair is one character); A-Z a-z 0-9 and
  // ! $ ' ( ) * - . @ _ kept, a blank as "+", every other byte as "%XX"
  // (capital hex digits), "~" and control characters included.
  String Encode(const String& s) const override;
  // "+" gives a blank, "%XX" a byte; the bytes are read as UTF-8. A "%" not
  // followed by two hex digits stays as it is.
  String Decode(const String& s) const override;
};
