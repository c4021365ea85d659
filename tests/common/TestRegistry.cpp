#include "common/TestRegistry.h"

#include "common/IsolatedHome.h"

#include <QByteArray>
#include <QMap>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Set for the run of one test class; a child process that the test starts
// from this program inherits it and so runs the same test's main.
const char kSubjectVariable[] = "VOLMIRAX_TEST_SUBJECT";

QMap<QByteArray, TestRegistry::Entry>& entries()
{
    static QMap<QByteArray, TestRegistry::Entry> registered;
    return registered;
}

QByteArray subjectOf(const char* sourceFile)
{
    QByteArray name(sourceFile);
    name = name.mid(name.lastIndexOf('/') + 1);
    if (name.startsWith("tst_"))
        name = name.mid(4);
    const int dot = name.lastIndexOf('.');
    return dot < 0 ? name : name.left(dot);
}

// The program's name as the test class's own program had it (<folder>_<Subject>),
// so that what a test derives from it is unchanged.
QByteArray programNameFor(const char* program, const QByteArray& subject)
{
    QByteArray path(program);
    const int slash = path.lastIndexOf('/');
    QByteArray name = path.mid(slash + 1);
    if (name.endsWith("_tests"))
        name.chop(int(std::strlen("tests")));
    return path.left(slash + 1) + name + subject;
}

} // namespace

const IsolatedHome* TestRegistry::home_ = nullptr;

const IsolatedHome& TestRegistry::home()
{
    // A child process that a test started has no home of the registry's.
    static const IsolatedHome ownHome;
    return home_ ? *home_ : ownHome;
}

bool TestRegistry::add(const char* sourceFile, Entry entry)
{
    const QByteArray subject = subjectOf(sourceFile);
    if (entries().contains(subject)) {
        std::fprintf(stderr, "Two test mains for %s\n", subject.constData());
        std::abort();
    }
    entries().insert(subject, entry);
    return true;
}

int TestRegistry::run(int argc, char** argv)
{
    const QByteArray inherited = qgetenv(kSubjectVariable);
    if (!inherited.isEmpty() && entries().contains(inherited))
        return entries().value(inherited)(argc, argv);

    if (argc < 2 || !entries().contains(argv[1]))
        return listSubjects_(argv[0]);
    return runRegistered_(argv[1], entries().value(argv[1]), argc, argv);
}

int TestRegistry::runRegistered_(const QByteArray& subject, Entry entry, int argc, char** argv)
{
    // A fresh configuration, data, cache and runtime folder for every test
    // class, whatever the user running the tests has configured.
    IsolatedHome home;
    if (!home.isValid()) {
        std::fprintf(stderr, "Cannot make a temporary home for %s\n", subject.constData());
        return 2;
    }
    home_ = &home;
    qputenv(kSubjectVariable, subject);

    QByteArray programName = programNameFor(argv[0], subject);
    std::vector<char*> arguments{programName.data()};
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    arguments.push_back(nullptr);
    return entry(argc - 1, arguments.data());
}

int TestRegistry::listSubjects_(const char* program)
{
    std::fprintf(stderr, "Usage: %s SUBJECT [Qt Test arguments]\nSubjects:\n", program);
    for (const QByteArray& subject : entries().keys())
        std::fprintf(stderr, "  %s\n", subject.constData());
    return 2;
}
