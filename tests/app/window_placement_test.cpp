/*
 * Checks placeOnScreens, which turns a stored corner and a window size into a position on the
 * given screens. The screens are passed in as rectangles, so no display is involved and the
 * expected corners can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "window_placement.h"

namespace {

struct PlacementCase {
    const char* what;
    // 64 bits wide, so that a case can hold a corner no 32-bit int can.
    qint64 left;
    qint64 top;
    QPoint expected;
};

// Two side by side screens: 1280 x 1024 with a 24-px panel at the top, and
// 1920 x 1080 to its right.
const QList<QRect> kTwoScreens = {QRect(0, 24, 1280, 1000), QRect(1280, 0, 1920, 1080)};
const QSize kWindow(767, 130);

TEST(WindowPlacement, TheWindowEndsWhollyOnAScreenAndKeepsItsSize)
{
    // At left 1000 the window has 280 columns on the first screen and 487 on the second, so it
    // goes to 1280. Cut to 32 bits, 4294967296 + 100 would become 100 and land on the first
    // screen.
    const PlacementCase cases[] = {
        {"wholly on the first screen stays", 256, 385, QPoint(256, 385)},
        {"wholly on the second screen stays", 2000, 500, QPoint(2000, 500)},
        {"mostly on the second screen goes there", 1204, 1011, QPoint(1280, 950)},
        {"under the panel is moved down", 100, 0, QPoint(100, 24)},
        {"astride both screens goes to the one with more of it", 1000, 300, QPoint(1280, 300)},
        {"right of every screen goes to the nearest", 5000, 200, QPoint(3200 - 767, 200)},
        {"a screen gone on the left", -1900, 300, QPoint(0, 300)},
        {"far beyond", 2147483647, 2147483647, QPoint(3200 - 767, 1080 - 130)},
        {"far before", -2147483648LL, -2147483648LL, QPoint(0, 24)},
        {"sums beyond 32 bits", 4294967296LL + 100, 100, QPoint(3200 - 767, 100)},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QPoint placed = placeOnScreens(c.left, c.top, kWindow, kTwoScreens);
        EXPECT_EQ(placed, c.expected);
        const QRect window(placed, kWindow);
        EXPECT_TRUE(kTwoScreens[0].contains(window) || kTwoScreens[1].contains(window));
    }
}

TEST(WindowPlacement, ACornerLeftVisibleIsMovedIn)
{
    // Left=1400, Top=900 on one screen left 76 x 13 pixels in sight.
    const QList<QRect> one = {QRect(0, 0, 1476, 913)};
    EXPECT_EQ(placeOnScreens(1400, 900, kWindow, one), QPoint(1476 - 767, 913 - 130));
}

TEST(WindowPlacement, AWindowLargerThanTheScreenKeepsItsCaptionOnIt)
{
    const QList<QRect> small = {QRect(0, 0, 640, 480)};
    // Too wide, so left is 0; its 260 rows still fit, so top moves from 400 to 220. Below, 600
    // rows exceed 480, so top is 0.
    EXPECT_EQ(placeOnScreens(300, 400, QSize(1534, 260), small), QPoint(0, 480 - 260));
    EXPECT_EQ(placeOnScreens(-50, 100, QSize(600, 600), small), QPoint(0, 0));
}

TEST(WindowPlacement, WithoutScreensThePositionIsKept)
{
    EXPECT_EQ(placeOnScreens(1400, 900, kWindow, {}), QPoint(1400, 900));
}

} // namespace
