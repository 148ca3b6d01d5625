/*
 * Turns HRESULT codes into text. SysErrorMessage scans a fixed table for the exact code and falls
 * back to a hex form. OleCheck raises EOleException with that text and the code for any negative
 * value.
 */
#include "base/Exception.h"

#include <cstdio>

namespace {

struct KnownError {
  uint32_t code;
  const char16_t* text;
};

// The descriptions the system gives for the codes the runtime returns.
constexpr KnownError kKnownErrors[] = {
    {0x80004001u, u"Not implemented"},
    {0x80004002u, u"No such interface supported"},
    {0x80004003u, u"Invalid pointer"},
    {0x80004004u, u"Operation aborted"},
    {0x80004005u, u"Unspecified error"},
    {0x8000FFFFu, u"Catastrophic failure"},
    {0x80070002u, u"The system cannot find the file specified"},
    {0x80070003u, u"The system cannot find the path specified"},
    {0x80070005u, u"Access is denied"},
    {0x80070006u, u"The handle is invalid"},
    {0x8007000Eu, u"Not enough memory resources are available to complete this operation"},
    {0x80070057u, u"The parameter is incorrect"},
    {0x800700AAu, u"The requested resource is in use"},
    {0x800704C7u, u"The operation was canceled by the user"},
    {0x8007139Fu, u"The group or resource is not in the correct state to perform the requested operation"},
};

}  // namespace

String SysErrorMessage(int32_t hr) {
  // The cast keeps the bit pattern, so a negative HRESULT matches the unsigned entries of the
  // table.
  const auto code = static_cast<uint32_t>(hr);
  for (const auto& e : kKnownErrors) {
    if (e.code == code) return e.text;
  }
  char buf[32];
  // An unlisted code gives, for -1, "Error 0xFFFFFFFF": eight upper-case hex digits.
  std::snprintf(buf, sizeof buf, "Error 0x%08X", code);
  return FromUtf8(buf);
}

void OleCheck(int32_t hr) {
  // Zero and positive codes, the success codes among them, return without raising.
  if (hr < 0) throw EOleException(SysErrorMessage(hr), hr);
}
