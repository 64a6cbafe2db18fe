#pragma once

#include <QPixmap>

// The multi-way window with the three-way football example (home 2.60,
// draw 3.60 with 5 % commission, away 3.40, $1000 in best whole stakes of
// $1), drawn off screen for the manual. Needs a QApplication.
QPixmap multiwayWindowPicture();
// A matched bet's qualifying bet: $10 on Arsenal at 3.0, laid at 3.1 with
// 2 % commission.
QPixmap multiwayMatchedBetPicture();
// A quarter-line arbitrage: home -0.75 at 2.20 against away +0.75 at 1.95,
// $1000, with the score classes in the outcome panel.
QPixmap multiwayLinesPicture();
