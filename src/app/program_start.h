#pragma once

#include <optional>

class QApplication;

// The program title: the caption of the message boxes, the text of the
// task-bar button and the tip of the tray icon.
inline constexpr const char* kApplicationTitle = "Brelkin";

// Everything both programs set up on the application before the first
// window: the title and the look.
void prepareApplication(QApplication& app);

// The whole life of brelkin: start, message loop, end.
int runBrelkin(QApplication& app);

// `brelkin --export-trades FILE`: the trade database as CSV, without a
// window or a window system. The status for exit, or nothing when the
// arguments ask for no export.
std::optional<int> runCommandLine(int argc, char** argv);
