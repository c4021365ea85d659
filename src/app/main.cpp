// The program's entry point: the application object, start-up, the event
// loop and shutdown.
#include "app/AppLog.h"
#include "core/HugePages.h"
#include "startup/ProgramStart.h"

#include <QApplication>
#include <QScreen>

#include <exception>
#include <iostream>

namespace {

int runProgram(int argc, char** argv)
{
    // Before the application object: what start-up builds comes out of the
    // advised heap too.
    HugePages::adviseThreadHeap();
    ProgramStart::installLog();
    // Qt sees only the program path: the file arguments are decoded by the
    // start-up, in every code page a file name may come in.
    static char* qtArgv[] = {argv[0], nullptr};
    static int qtArgc = 1;
    QApplication application(qtArgc, qtArgv);
    const float devicePixelRatio = float(QGuiApplication::primaryScreen()->devicePixelRatio());
    qCDebug(appLog) << "main" << 556;

    ProgramStart program;
    if (!program.start(argc, argv, devicePixelRatio))
        return -1;
    application.exec();
    program.shutdown();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return runProgram(argc, argv);
    } catch (const std::exception& error) {
        std::cout << "ex " << error.what() << std::endl;
    } catch (...) {
        std::cout << "eeeee xxxx " << std::endl;
    }
    // A run that ended in an exception did not succeed.
    return 1;
}
