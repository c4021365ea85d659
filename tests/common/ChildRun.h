#pragma once

#include "common/PatientWaits.h"
#include "common/TestRegistry.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QtGlobal>

// Runs this test program again as a child that does one thing and ends, for
// behaviour that ends the process (abort) or needs a process of its own (the
// first message of a run). The child's main calls the test's child function
// when VOLMIRAX_TEST_CHILD names a mode.
namespace ChildRun {

struct Result
{
    bool started = false;
    bool crashed = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline const char* modeVariable()
{
    return "VOLMIRAX_TEST_CHILD";
}

inline QString mode()
{
    return qEnvironmentVariable(modeVariable());
}

inline Result run(const QString& childMode, const QString& configHome)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(modeVariable()), childMode);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    Result result;
    result.started = child.waitForStarted(kPatientWaitMs);
    if (!result.started || !child.waitForFinished(kPatientWaitMs)) {
        child.kill();
        child.waitForFinished();
        return result;
    }
    result.crashed = child.exitStatus() == QProcess::CrashExit;
    result.exitCode = child.exitCode();
    result.out = child.readAllStandardOutput();
    result.err = child.readAllStandardError();
    return result;
}

} // namespace ChildRun

// main of a test with child modes: a child runs `child` (mode) and returns
// its result; otherwise the tests run as usual.
#define VOLMIRAX_TEST_MAIN_WITH_CHILD(TestClass, child)    \
    static int testMain##TestClass(int argc, char* argv[]) \
    {                                                      \
        QApplication app(argc, argv);                      \
        if (!ChildRun::mode().isEmpty())                   \
            return child(ChildRun::mode());                \
        QTEST_SET_MAIN_SOURCE_PATH                         \
        TestClass test;                                    \
        return QTest::qExec(&test, argc, argv);            \
    }                                                      \
    VOLMIRAX_TEST_ENTRY(testMain##TestClass)
