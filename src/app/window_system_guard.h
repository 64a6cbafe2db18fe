#pragma once

// Qt ends the program with abort() when it cannot open a window system: no
// display, a dead one, or an unknown platform. While a guard lives, such a
// failure ends the program with status 1 and one line on standard error
// instead; Qt's other messages are held back until the guard goes, so that
// the one line is all a failed start prints. Made around the construction
// of the application object.
class WindowSystemGuard {
public:
    WindowSystemGuard(const char* program, int argc, char** argv);
    ~WindowSystemGuard();
    WindowSystemGuard(const WindowSystemGuard&) = delete;
    WindowSystemGuard& operator=(const WindowSystemGuard&) = delete;
};
