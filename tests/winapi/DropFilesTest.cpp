/*
 * Checks drop handles end to end: CreateDropHandle builds one from paths, a point and a
 * client-area flag, DragQueryFileW and DragQueryPoint read it back, and DragFinish releases it.
 * Each test compares LiveDropHandles against the count it started with, so the checks hold
 * whatever count that is.
 */
#include <gtest/gtest.h>

#include "winapi/Windows.h"

TEST(DropHandle, CountsItemsAndCopiesPaths) {
  const int64_t before = LiveDropHandles();
  HDROP h = CreateDropHandle({u"/tmp/out", u"/tmp/ä日.png"}, POINT{10, 20});
  EXPECT_EQ(LiveDropHandles(), before + 1);
  // Index 0xFFFFFFFF asks for the number of items instead of a path.
  EXPECT_EQ(DragQueryFileW(h, 0xFFFFFFFFu, nullptr, 0), 2u);
  // With a null buffer the call returns the path length in characters without the terminator: 5
  // for "/tmp/", 2 for the two non-ASCII characters, 4 for ".png", giving 11.
  EXPECT_EQ(DragQueryFileW(h, 1, nullptr, 0), 11u);  // the length alone

  char16_t buf[261];
  EXPECT_EQ(DragQueryFileW(h, 0, buf, 261), 8u);
  EXPECT_EQ(String(buf), u"/tmp/out");
  EXPECT_EQ(DragQueryFileW(h, 1, buf, 261), 11u);
  EXPECT_EQ(String(buf), u"/tmp/ä日.png");
  EXPECT_EQ(DragQueryFileW(h, 2, buf, 261), 0u);  // no such item

  // A short buffer gets cch-1 characters and the zero.
  char16_t small[4] = {u'x', u'x', u'x', u'x'};
  EXPECT_EQ(DragQueryFileW(h, 0, small, 4), 3u);
  EXPECT_EQ(String(small), u"/tm");
  EXPECT_EQ(DragQueryFileW(h, 0, small, 1), 0u);
  EXPECT_EQ(small[0], u'\0');

  DragFinish(h);
  EXPECT_EQ(LiveDropHandles(), before);
  EXPECT_EQ(DragQueryFileW(h, 0xFFFFFFFFu, nullptr, 0), 0u);  // released
  DragFinish(h);                                              // twice: harmless
  EXPECT_EQ(LiveDropHandles(), before);
}

TEST(DropHandle, LongPathArrivesCutTo260) {
  String path = u"/tmp/";
  while (path.size() < 300) path += u"abcdefghij/";
  HDROP h = CreateDropHandle({path}, POINT{});
  char16_t buf[261];
  // A null query reports all 302 characters, but a copy into the buffer stops at 260 characters
  // plus the terminator.
  EXPECT_EQ(DragQueryFileW(h, 0, nullptr, 0), path.size());
  EXPECT_EQ(DragQueryFileW(h, 0, buf, 261), 260u);
  EXPECT_EQ(buf[260], u'\0');
  EXPECT_EQ(String(buf), path.substr(0, 260));
  DragFinish(h);

  // Exactly 260 fits whole.
  HDROP h2 = CreateDropHandle({path.substr(0, 260)}, POINT{});
  EXPECT_EQ(DragQueryFileW(h2, 0, buf, 261), 260u);
  EXPECT_EQ(String(buf), path.substr(0, 260));
  DragFinish(h2);
}

TEST(DropHandle, PointAndClientArea) {
  struct Row {
    POINT pt;
    bool inClient;
  };
  const Row rows[] = {{{5, 7}, true}, {{-3, 400}, true}, {{12, -20}, false}};
  for (const auto& r : rows) {
    HDROP h = CreateDropHandle({u"/x"}, r.pt, r.inClient);
    POINT pt{99, 99};
    // The return value follows only the client-area flag, and the point is copied out as given,
    // even when a coordinate is negative.
    EXPECT_EQ(DragQueryPoint(h, &pt), r.inClient ? TRUE : FALSE);
    EXPECT_EQ(pt.x, r.pt.x);
    EXPECT_EQ(pt.y, r.pt.y);
    DragFinish(h);
  }
  HDROP h = CreateDropHandle({}, POINT{1, 2});
  EXPECT_EQ(DragQueryFileW(h, 0xFFFFFFFFu, nullptr, 0), 0u);
  // A null point pointer is accepted, and the result is still the client-area flag.
  EXPECT_EQ(DragQueryPoint(h, nullptr), TRUE);
  DragFinish(h);
  POINT pt{4, 4};
  EXPECT_EQ(DragQueryPoint(h, &pt), FALSE);  // released
  EXPECT_EQ(pt.x, 4);
}

TEST(DropHandle, HandlesAreDistinct) {
  const int64_t before = LiveDropHandles();
  HDROP a = CreateDropHandle({u"/a"}, POINT{});
  HDROP b = CreateDropHandle({u"/b"}, POINT{});
  EXPECT_NE(a, b);
  EXPECT_NE(a, HDROP(0));
  DragFinish(a);
  char16_t buf[8];
  EXPECT_EQ(DragQueryFileW(b, 0, buf, 8), 2u);
  EXPECT_EQ(String(buf), u"/b");
  EXPECT_EQ(LiveDropHandles(), before + 1);
  DragFinish(b);
  EXPECT_EQ(LiveDropHandles(), before);
}
