// Conditions the mesh store cannot go on from end the process with a fatal
// message and a failure status. Each runs in a child process: this
// executable started again with the name of the condition.
#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include "common/PatientWaits.h"
#include "core/Hash.h"

#include <cstring>
#include <sys/resource.h>

namespace {

int runCondition(const char* name)
{
    const rlimit noCoreFile{0, 0}; // the abort is expected: leave no core file behind
    setrlimit(RLIMIT_CORE, &noCoreFile);
    if (std::strcmp(name, "tableTooLarge") == 0) {
        Hash<HashKeyKinds::Position> table(HashKeyKinds::Position::emptyMarker(), 4);
        table.reserve(-5); // no storage can be had for this
    }
    return 0; // reached only when the condition did not end the process
}

} // namespace

class TestFatalPaths : public QObject
{
    Q_OBJECT
private slots:
    void endsWithFailure_data();
    void endsWithFailure();
};

void TestFatalPaths::endsWithFailure_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("message");
    QTest::newRow("table storage") << "tableTooLarge" << "!!!!!Hash reserve() error!";
}

void TestFatalPaths::endsWithFailure()
{
    QFETCH(QString, condition);
    QFETCH(QString, message);
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {"--condition", condition});
    QVERIFY(child.waitForFinished(kPatientWaitMs));
    const bool failed = child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0;
    QVERIFY2(failed, "a fatal condition must not end the process as a success");
    QVERIFY(QString::fromLocal8Bit(child.readAllStandardError()).contains(message));
}

static int fatalPathsMain(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--condition") == 0)
        return runCondition(argv[2]);
    QCoreApplication app(argc, argv);
    TestFatalPaths test;
    return QTest::qExec(&test, argc, argv);
}
VOLMIRAX_TEST_ENTRY(fatalPathsMain)

#include "tst_FatalPaths.moc"
