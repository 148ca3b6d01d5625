/*
 * Checks that CoTaskMemAlloc, CoTaskMemDup and CoTaskMemFree keep CoTaskMemLiveBlocks in step,
 * counting each block until it is freed, including zero-size blocks.
 */
#include <gtest/gtest.h>

#include "winapi/Windows.h"

TEST(TaskMemory, CountsLiveBlocks) {
  const int64_t before = CoTaskMemLiveBlocks();
  void* a = CoTaskMemAlloc(16);
  void* empty = CoTaskMemAlloc(0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(CoTaskMemLiveBlocks(), before + 2);
  CoTaskMemFree(a);
  CoTaskMemFree(empty);
  EXPECT_EQ(CoTaskMemLiveBlocks(), before);
  CoTaskMemFree(nullptr);
  CoTaskMemFree(a);  // twice: ignored, the count stays right
  EXPECT_EQ(CoTaskMemLiveBlocks(), before);
}

TEST(TaskMemory, DupCopiesWithTerminator) {
  const int64_t before = CoTaskMemLiveBlocks();
  for (StringView s : {StringView(u"http://127.0.0.1/ä日😀"), StringView(u"")}) {
    // Each copy is one live block that holds every UTF-16 unit of s plus a terminating zero, even
    // when s is empty.
    LPWSTR p = CoTaskMemDup(s);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(String(p), String(s));
    EXPECT_EQ(p[s.size()], u'\0');
    EXPECT_EQ(CoTaskMemLiveBlocks(), before + 1);
    CoTaskMemFree(p);
  }
  EXPECT_EQ(CoTaskMemLiveBlocks(), before);
}
