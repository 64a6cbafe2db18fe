/*
 * Swaps in a Qt message handler for the guard's lifetime. The constructor composes the failure
 * line before installing it, since a fatal message prints that line and ends the process inside
 * the handler. Other messages gather in file-level state, which a plain function can reach, until
 * the destructor replays them in order.
 */
#include "window_system_guard.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The log context holds bare pointers that may not outlive the handler call, so the strings are
// copied.
struct HeldMessage {
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};

QtMessageHandler previousHandler = nullptr;
std::vector<HeldMessage> heldMessages;
QByteArray failureLine;

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        // abort() would follow this handler: end first, and cleanly.
        std::fputs(failureLine.constData(), stderr);
        // _Exit need not flush stdio, so the line is pushed out first.
        std::fflush(stderr);
        std::_Exit(1);
    }
    heldMessages.push_back(
        HeldMessage{type, context.file, context.line, context.function, context.category, text});
}

QByteArray described(const char* name, const QByteArray& value)
{
    // An empty value reads like an unset one: "DISPLAY not set", against "DISPLAY=:0".
    return QByteArray(name) + (value.isEmpty() ? QByteArray(" not set") : '=' + value);
}

} // namespace

WindowSystemGuard::WindowSystemGuard(const char* program, int argc, char** argv)
{
    QByteArray platform;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0)
            platform = argv[i + 1];
    }
    failureLine = QByteArray(program) + ": cannot start: no window system could be opened ("
        + (platform.isEmpty() ? QByteArray() : "-platform " + platform + ", ")
        + described("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM")) + ", " + described("DISPLAY", qgetenv("DISPLAY"))
        + ", " + described("WAYLAND_DISPLAY", qgetenv("WAYLAND_DISPLAY")) + ")\n";
    previousHandler = qInstallMessageHandler(holdMessage);
}

WindowSystemGuard::~WindowSystemGuard()
{
    // Restored before the replay, so a message raised meanwhile does not grow the vector being
    // walked.
    qInstallMessageHandler(previousHandler);
    for (const HeldMessage& m : heldMessages) {
        const QMessageLogContext context(m.file.constData(), m.line, m.function.constData(), m.category.constData());
        if (previousHandler)
            previousHandler(m.type, context, m.text);
        else
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(m.type, context, m.text)));
    }
    heldMessages.clear();
}
