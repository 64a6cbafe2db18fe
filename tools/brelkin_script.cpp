/*
 * Plays a script of commands against the program's real main window and hands back the runner's
 * result as the exit code. Arguments are checked and the whole script is read before Qt starts.
 * The window then works in the folder after --dir, or in a temporary one.
 */
#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "script_runner.h"

int main(int argc, char** argv)
{
    // The windows never reach a screen unless the caller asks for one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    std::string folderArg;
    std::string scriptArg;
    bool usageError = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--dir" && i + 1 < argc)
            folderArg = argv[++i];
        else if (scriptArg.empty())
            scriptArg = arg;
        else
            usageError = true;
    }
    if (scriptArg.empty() || usageError) {
        std::cerr << "usage: brelkin-script [--dir FOLDER] SCRIPT\n";
        return 2;
    }

    std::stringstream script;
    if (scriptArg == "-") {
        script << std::cin.rdbuf();
    } else {
        std::ifstream file(scriptArg, std::ios::binary);
        if (!file) {
            std::cerr << "cannot read " << scriptArg << "\n";
            return 2;
        }
        script << file.rdbuf();
    }

    QApplication app(argc, argv);
    // Declared before the runner, so it is destroyed after it: the runner's destructor can still
    // close a window working in this folder before the folder is removed.
    QTemporaryDir temporary;
    QString folder = QString::fromStdString(folderArg);
    if (folder.isEmpty()) {
        if (!temporary.isValid()) {
            std::cerr << "cannot create a temporary folder\n";
            return 2;
        }
        folder = temporary.path();
    }
    ScriptRunner runner(app, folder, std::cout, std::cerr);
    return runner.run(script.str());
}
