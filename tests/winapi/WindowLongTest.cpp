/*
 * Checks the per-window records kept by SetWindowLongPtrW and GetWindowLongPtrW, and by
 * DragAcceptFiles.
 */
#include <gtest/gtest.h>

#include "winapi/Windows.h"

TEST(WindowLong, RecordsPerWindowAndIndex) {
  const HWND a = 0x5001, b = 0x5002;
  EXPECT_EQ(GetWindowLongPtrW(a, GWLP_HWNDPARENT), 0);
  // An unset value reads as 0, and each set returns the value it replaces.
  EXPECT_EQ(SetWindowLongPtrW(a, GWLP_HWNDPARENT, 0x77), 0);
  EXPECT_EQ(SetWindowLongPtrW(a, GWLP_HWNDPARENT, 0x88), 0x77);  // the previous owner
  EXPECT_EQ(GetWindowLongPtrW(a, GWLP_HWNDPARENT), 0x88);
  EXPECT_EQ(GetWindowLongPtrW(b, GWLP_HWNDPARENT), 0);
  EXPECT_EQ(GetWindowLongPtrW(a, -21), 0);
}

TEST(DragAccept, RegistersAndUnregisters) {
  const HWND w = 0x6001;
  EXPECT_FALSE(AcceptsDroppedFiles(w));
  DragAcceptFiles(w, TRUE);
  EXPECT_TRUE(AcceptsDroppedFiles(w));
  // Registration is per window, so a neighbouring handle stays unregistered.
  EXPECT_FALSE(AcceptsDroppedFiles(0x6002));
  DragAcceptFiles(w, FALSE);
  EXPECT_FALSE(AcceptsDroppedFiles(w));
}
