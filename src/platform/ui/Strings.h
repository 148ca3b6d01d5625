#pragma once
// The library's abstract list of lines (a memo's Lines).
#include "base/String.h"

class TStrings {
 public:
  virtual ~TStrings() = default;

  virtual int Count() const = 0;
  // Raises ERangeError for an index out of bounds.
  virtual String Strings(int index) const = 0;
  virtual void SetStrings(int index, const String& s) = 0;
  virtual void Insert(int index, const String& s) = 0;
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;
  // Appends a line; returns its index.
  virtual int Add(const String& s);

  // Every line followed by CR LF; SetText splits at CR LF, LF or CR.
  virtual String Text() const;
  virtual void SetText(const String& text);

  String operator[](int index) const { return Strings(index); }
  // So that both Lines().Add and Lines()->Add read like the library.
  TStrings* operator->() { return this; }
};
