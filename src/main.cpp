#include <QApplication>

#include <optional>

#include "program_start.h"
#include "window_system_guard.h"

int main(int argc, char** argv)
{
    // A command that needs no window runs before any window system is
    // looked for.
    if (const auto status = runCommandLine(argc, argv))
        return *status;
    std::optional<QApplication> app;
    {
        const WindowSystemGuard guard("brelkin", argc, argv);
        app.emplace(argc, argv);
    }
    return runBrelkin(*app);
}
