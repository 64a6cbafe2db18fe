/*
 * Checks the splash text as a string split on carriage returns, then a built window's size,
 * stay-on-top flag and label.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "splash_screen.h"

TEST(Splash, SixLinesWithTheNameInTheMiddle)
{
    const QStringList lines = SplashScreen::splashText().split(QLatin1Char('\r'));
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral(" "));
    EXPECT_EQ(lines[1], QStringLiteral("Brelkin"));
    EXPECT_EQ(lines[2], QStringLiteral("~ One-click to MAXIMISING your Arbitrage Trade ~"));
    EXPECT_EQ(lines[3], QStringLiteral("Developed by: Tavrel"));
    EXPECT_EQ(lines[4], QStringLiteral(" "));
    EXPECT_EQ(lines[5], QStringLiteral(" "));

    SplashScreen splash;
    EXPECT_EQ(splash.size(), QSize(591, 128));
    EXPECT_TRUE(splash.windowFlags() & Qt::WindowStaysOnTopHint);
    // The label separates its lines with newlines, not carriage returns; six pieces mean the blank
    // lines survive too.
    EXPECT_EQ(splash.findChild<QLabel*>(QStringLiteral("Label1"))->text().split(QLatin1Char('\n')).size(), 6);
}
