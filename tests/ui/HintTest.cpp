/*
 * Tests the hint window. CalcHintRect only measures: it returns a rectangle at the origin that
 * fits the text, wraps when the maximum width is narrow, and leaves the window hidden.
 * ActivateHint then shows the given text at a screen rectangle, and each later call replaces the
 * text and geometry.
 */
#include <QLabel>

#include "UiFixture.h"
#include "ui/Form.h"
#include "ui/HintWindow.h"
#include "ui/Screen.h"

class HintTest : public UiTest {};

TEST_F(HintTest, CalcHintRectFitsTheTextFromTheOrigin) {
  auto* form = new TForm(Application);
  auto* hint = new THintWindow(form);
  RECT one = hint->CalcHintRect(Screen()->Width(), u"Navigation ID: 1", nullptr);
  EXPECT_EQ(one.left, 0);
  EXPECT_EQ(one.top, 0);
  EXPECT_GT(one.right, 0);
  EXPECT_GT(one.bottom, 0);
  RECT longer = hint->CalcHintRect(Screen()->Width(), u"Navigation ID: 18446744073709551615", nullptr);
  EXPECT_GT(longer.right, one.right);
  // Both texts fit the screen width, so only the width grows.
  EXPECT_EQ(longer.bottom, one.bottom) << "one line either way";
  // A narrow maximum wraps the text into more lines.
  RECT narrow = hint->CalcHintRect(120, u"Navigation ID: 1 and a few more short words to wrap", nullptr);
  EXPECT_LE(narrow.right, 120);
  EXPECT_GT(narrow.bottom, one.bottom);
  EXPECT_FALSE(hint->IsVisible());
}

TEST_F(HintTest, ActivateHintShowsTheTextAtTheScreenRectangle) {
  auto* form = new TForm(Application);
  form->Show();
  auto* hint = new THintWindow(form);
  RECT r = hint->CalcHintRect(Screen()->Width(), u"Navigation ID: 7", nullptr);
  // Two caption heights above the client origin, so the hint sits over the title bar area.
  POINT at = form->ClientToScreen(POINT{form->Width() / 2, -2 * form->GetSystemMetrics(SM_CYCAPTION)});
  RECT placed{r.left + at.x, r.top + at.y, r.right + at.x, r.bottom + at.y};
  hint->ActivateHint(placed, u"Navigation ID: 7");
  EXPECT_TRUE(hint->IsVisible());
  EXPECT_EQ(hint->Caption(), u"Navigation ID: 7");
  // The bounds are taken as given, and the widget's geometry matches them as a width/height
  // rectangle.
  EXPECT_EQ(hint->BoundsRect(), placed);
  QRect g = hint->Widget()->geometry();
  EXPECT_EQ(g, QRect(placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top));
  // The next hint replaces the text and moves the box.
  RECT moved{10, 20, 10 + r.right, 20 + r.bottom};
  hint->ActivateHint(moved, u"Navigation ID: 8");
  EXPECT_EQ(hint->Caption(), u"Navigation ID: 8");
  EXPECT_EQ(hint->BoundsRect(), moved);
  EXPECT_GT(Screen()->Width(), 0);
}
