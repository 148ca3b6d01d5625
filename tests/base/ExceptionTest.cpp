/*
 * Checks that system error codes map to fixed English texts, with a hex fallback for unknown
 * codes, and that OleCheck throws only for failure codes.
 */
#include <gtest/gtest.h>

#include "base/Exception.h"

TEST(SysErrorMessage, DescribesCommonCodes) {
  struct Row {
    uint32_t code;
    String text;
  };
  const Row rows[] = {
      {0x80004005u, u"Unspecified error"},
      {0x80004002u, u"No such interface supported"},
      {0x80070005u, u"Access is denied"},
      {0x80070002u, u"The system cannot find the file specified"},
      {0x80070057u, u"The parameter is incorrect"},
      {0x8007000Eu, u"Not enough memory resources are available to complete this operation"},
      {0x80004004u, u"Operation aborted"},
      {0x80004001u, u"Not implemented"},
      {0x80001234u, u"Error 0x80001234"},
      {0x8007139Fu, u"The group or resource is not in the correct state to perform the requested operation"},
  };
  // Codes are stored unsigned and cast to int32_t, so the set high bit makes them negative, as the
  // functions take them; the hex code is printed when a row fails.
  for (const auto& r : rows) EXPECT_EQ(SysErrorMessage(static_cast<int32_t>(r.code)), r.text) << std::hex << r.code;
}

TEST(OleCheck, RaisesForFailureCodesOnly) {
  EXPECT_NO_THROW(OleCheck(0));
  EXPECT_NO_THROW(OleCheck(1));  // S_FALSE is a success
  // A failure code whose message must equal the SysErrorMessage row for the same code.
  const auto code = static_cast<int32_t>(0x80070002u);
  try {
    OleCheck(code);
    FAIL() << "no exception";
  } catch (const EOleException& e) {
    EXPECT_EQ(e.ErrorCode(), code);
    EXPECT_EQ(e.Message(), u"The system cannot find the file specified");
  }
  // Of the class library's kind.
  EXPECT_THROW(OleCheck(static_cast<int32_t>(0x80004005u)), Exception);
}
