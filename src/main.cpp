#include <QApplication>

#include <optional>

#include "program_start.h"
#include "window_system_guard.h"

int main(int argc, char** argv)
{
    std::optional<QApplication> app;
    {
        const WindowSystemGuard guard("brelkin", argc, argv);
        app.emplace(argc, argv);
    }
    return runBrelkin(*app);
}
