#pragma once

// Every test class of a folder is linked into one program: this header turns
// Qt Test's main macros into registrations, and TestRunner.cpp's main runs the
// one class named on the command line. It leads every batch of test sources
// the build compiles as one, so a test written with QTEST_MAIN,
// QTEST_GUILESS_MAIN or QTEST_APPLESS_MAIN needs no change. As several test
// sources share a batch, the names these macros make carry the test's own.

#include <QtTest/QtTest>

class IsolatedHome;

class TestRegistry
{
public:
    using Entry = int (*)(int argc, char** argv);

    // Registers the main of the test in sourceFile (…/tst_<Subject>.cpp) under
    // <Subject>. Called during static initialisation.
    static bool add(const char* sourceFile, Entry entry);

    // Runs the test named by argv[1], or, in a child process that a test
    // started from this program, the test that started it.
    static int run(int argc, char** argv);

    // The folders the running test class was given for its settings, made
    // before its application object.
    static const IsolatedHome& home();

private:
    static const IsolatedHome* home_;

    static int runRegistered_(const QByteArray& subject, Entry entry, int argc, char** argv);
    static int listSubjects_(const char* program);
};

#define VOLMIRAX_TEST_ENTRY(entry)                                                                             \
    namespace {                                                                                                \
    const bool entry##Registered = TestRegistry::add(__FILE__, &entry);                                        \
    }

// A Qt Quick Test program: the QML tests under QUICK_TEST_SOURCE_DIR, run with
// a SetupType object that prepares the engine (quick_test_main_with_setup).
#define VOLMIRAX_QUICK_TEST_ENTRY(name, SetupType)                                                             \
    static int volmiraxQuickTestMain##SetupType(int argc, char** argv)                                         \
    {                                                                                                          \
        QTEST_SET_MAIN_SOURCE_PATH                                                                             \
        SetupType setup;                                                                                       \
        return quick_test_main_with_setup(argc, argv, name, QUICK_TEST_SOURCE_DIR, &setup);                    \
    }                                                                                                          \
    VOLMIRAX_TEST_ENTRY(volmiraxQuickTestMain##SetupType)

#undef QTEST_MAIN
#define QTEST_MAIN(TestObject)                                                                                 \
    static int volmiraxTestMain##TestObject(int argc, char* argv[]) { QTEST_MAIN_IMPL(TestObject) }            \
    VOLMIRAX_TEST_ENTRY(volmiraxTestMain##TestObject)

#undef QTEST_GUILESS_MAIN
#define QTEST_GUILESS_MAIN(TestObject)                                                                         \
    static int volmiraxTestMain##TestObject(int argc, char* argv[])                                            \
    {                                                                                                          \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                     \
        QCoreApplication app(argc, argv);                                                                      \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                               \
        TestObject tc;                                                                                         \
        QTEST_SET_MAIN_SOURCE_PATH                                                                             \
        return QTest::qExec(&tc, argc, argv);                                                                  \
    }                                                                                                          \
    VOLMIRAX_TEST_ENTRY(volmiraxTestMain##TestObject)

#undef QTEST_APPLESS_MAIN
#define QTEST_APPLESS_MAIN(TestObject)                                                                         \
    static int volmiraxTestMain##TestObject(int argc, char* argv[])                                            \
    {                                                                                                          \
        TestObject tc;                                                                                         \
        QTEST_SET_MAIN_SOURCE_PATH                                                                             \
        return QTest::qExec(&tc, argc, argv);                                                                  \
    }                                                                                                          \
    VOLMIRAX_TEST_ENTRY(volmiraxTestMain##TestObject)
