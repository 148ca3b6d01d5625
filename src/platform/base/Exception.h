#pragma once
// Exceptions of the class library's kind: everything deriving from Exception.
#include <cstdint>
#include <exception>
#include <string>

#include "String.h"

class Exception : public std::exception {
 public:
  explicit Exception(String message = String()) : message_(std::move(message)), what_(ToUtf8(message_)) {}
  const String& Message() const { return message_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  String message_;
  std::string what_;
};

#define TARNWICK_EXCEPTION(Name, Base) \
  class Name : public Base {           \
   public:                             \
    using Base::Base;                  \
  };

TARNWICK_EXCEPTION(EConvertError, Exception)
TARNWICK_EXCEPTION(ERangeError, Exception)
TARNWICK_EXCEPTION(EEdgeError, Exception)
TARNWICK_EXCEPTION(EArgumentException, Exception)
TARNWICK_EXCEPTION(EInOutError, Exception)
TARNWICK_EXCEPTION(EStreamError, Exception)
TARNWICK_EXCEPTION(EFileStreamError, EStreamError)
TARNWICK_EXCEPTION(EFCreateError, EFileStreamError)
TARNWICK_EXCEPTION(EFOpenError, EFileStreamError)
TARNWICK_EXCEPTION(EDirectoryNotFoundException, EInOutError)
TARNWICK_EXCEPTION(EHTTPProtocolException, Exception)
TARNWICK_EXCEPTION(ENetHTTPClientException, Exception)
TARNWICK_EXCEPTION(ENetHTTPRequestException, Exception)

// The OLE error: a failed HRESULT with the platform's description of it.
class EOleException : public Exception {
 public:
  EOleException(String message, int32_t code) : Exception(std::move(message)), code_(code) {}
  int32_t ErrorCode() const { return code_; }

 private:
  int32_t code_;
};

// Raises EOleException for a failure code (negative), with a description.
void OleCheck(int32_t hr);
String SysErrorMessage(int32_t hr);
