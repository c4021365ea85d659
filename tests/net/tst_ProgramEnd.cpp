#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include "common/PatientWaits.h"
#include "net/support/NetTestSupport.h"

using namespace NetTestSupport;

// The real program as a child process: stopped by SIGTERM the way a session
// or service manager stops it, it ends normally and leaves no served folder
// behind; and its start prints no complaint about timers on foreign threads.
class TestProgramEnd : public QObject
{
    Q_OBJECT
private slots:
    void terminatedProgramCleansUp();
};

void TestProgramEnd::terminatedProgramCleansUp()
{
#ifndef VOLMIRAX_PROGRAM_PATH
    QSKIP("This build makes no program to run.");
#else
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString temp = home.filePath("tmp");
    QVERIFY(QDir().mkpath(temp));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        environment.insert(name, home.filePath(name));
    environment.insert("TMPDIR", temp);
    // Qt complains of this while the application object is being made: a
    // message that early must not create the settings store before its
    // timers can run.
    environment.remove("XDG_RUNTIME_DIR");
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray output;
    connect(&program, &QProcess::readyRead, this, [&] { output += program.readAll(); });
    program.start(QStringLiteral(VOLMIRAX_PROGRAM_PATH), QStringList());
    QVERIFY(program.waitForStarted(kPatientWaitMs));

    const auto servedFolders = [&] { return QDir(temp).entryList({"volmirax-netsend-*"}, QDir::Dirs | QDir::Hidden); };
    QVERIFY2(waitUntil([&] { return !servedFolders().isEmpty(); }), output.right(2000).constData());
    program.terminate();
    QVERIFY(program.waitForFinished(180000));
    output += program.readAll();
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(servedFolders(), QStringList());
    QVERIFY2(!output.contains("Timers can only be used with threads started with QThread"),
             output.left(4000).constData());
#endif
}

QTEST_GUILESS_MAIN(TestProgramEnd)
#include "tst_ProgramEnd.moc"
