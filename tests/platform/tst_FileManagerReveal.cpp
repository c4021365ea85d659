#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "common/PatientWaits.h"
#include "platform/FileManagerReveal.h"

namespace {
// Qt keeps open connections in a registry by name, so the tests get the file manager's side back
// with QDBusConnection(kFileManagerBus) instead of storing it.
const char* const kRevealBus = "revealBus";
const char* const kFileManagerBus = "fileManagerBus";

// The desktop's file manager as the bus shows it.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // Appended to rather than assigned, so a second ShowItems call within one test would show as
    // extra entries.
    QStringList shown;

public slots:
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        Q_UNUSED(startupId);
        shown += uris;
    }
};

// Records the programs it is asked to start instead of starting them.
struct RecordingLauncher
{
    QString program;
    QStringList arguments;
    int starts = 0;
    bool result = true;
    // The returned function writes through this object's address, so the recorder must outlive it
    // and stay in place. The result is read at the time of the call.
    FileManagerReveal::Launcher launcher()
    {
        return [this](const QString& p, const QStringList& a) {
            program = p;
            arguments = a;
            ++starts;
            return result;
        };
    }
};
} // namespace

// Revealing a file: over a private session bus with a stand-in file manager,
// and the xdg-open fallback with a recording launcher.
class TestFileManagerReveal : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void fileManagerOnTheBusShowsTheFile();
    void withoutFileManagerTheFolderOpens_data();
    void withoutFileManagerTheFolderOpens();
    void withoutBusTheFolderOpens();
    void missingFileIsNotRevealed();
    void awkwardNameStaysOneArgument();

private:
    QString writeFile(const QString& name);

    QProcess bus;
    QTemporaryDir dir;
    FakeFileManager fileManager;
    RecordingLauncher recording;
};

void TestFileManagerReveal::initTestCase()
{
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    if (daemon.isEmpty())
        QSKIP("dbus-daemon is not installed");
    // Without forking, the daemon stays a child of this process and can be terminated at the end.
    // It prints its address on standard output, which is where the connections below get it from.
    bus.start(daemon, {"--session", "--nofork", "--print-address"});
    QVERIFY(bus.waitForStarted(kPatientWaitMs));
    QVERIFY(bus.waitForReadyRead(kPatientWaitMs));
    const QString address = QString::fromLocal8Bit(bus.readLine()).trimmed();
    QVERIFY(address.startsWith("unix:"));
    // The temporary object goes away here, but the named connection stays open until
    // disconnectFromBus().
    QVERIFY(QDBusConnection::connectToBus(address, kRevealBus).isConnected());
    QDBusConnection owner = QDBusConnection::connectToBus(address, kFileManagerBus);
    QVERIFY(owner.isConnected());
    // The slot is exported under the interface named in Q_CLASSINFO. The service name is not
    // claimed here but in init(), as some tests release it.
    QVERIFY(owner.registerObject(FileManagerReveal::objectPath, &fileManager, QDBusConnection::ExportAllSlots));
}

void TestFileManagerReveal::cleanupTestCase()
{
    // The bus thread closes a connection later and then still reads the
    // objects connected to it; the stand-in dies with this test object, so
    // it leaves the bus and drops its connections here first.
    QDBusConnection(kFileManagerBus).unregisterObject(FileManagerReveal::objectPath);
    fileManager.disconnect();
    QDBusConnection::disconnectFromBus(kRevealBus);
    QDBusConnection::disconnectFromBus(kFileManagerBus);
    // The daemon was never started when dbus-daemon is not installed.
    if (bus.state() != QProcess::NotRunning) {
        bus.terminate();
        bus.waitForFinished(kPatientWaitMs);
    }
}

void TestFileManagerReveal::init()
{
    fileManager.shown.clear();
    // Assigns into the same member, so its address stays valid for launchers made later.
    recording = RecordingLauncher();
    // Takes the name back after a test that released it. Asking again while this connection still
    // owns it changes nothing.
    QDBusConnection(kFileManagerBus).registerService(FileManagerReveal::serviceName);
}

// The file is closed on leaving the scope, so its byte is on disk when the path is returned. An
// existing file of that name is overwritten.
QString TestFileManagerReveal::writeFile(const QString& name)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("x");
    return path;
}

void TestFileManagerReveal::fileManagerOnTheBusShowsTheFile()
{
    const QString path = writeFile("my part.zip");
    const FileManagerReveal reveal(kRevealBus, recording.launcher());
    QVERIFY(reveal.reveal(path));
    // The bus call may arrive after reveal() has returned, so the event loop has to run until the
    // slot has been called.
    QTRY_COMPARE(fileManager.shown, QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)});
    // The argument is a URI, not a path, so the blank must travel as %20.
    QVERIFY(fileManager.shown.first().contains("my%20part.zip"));
    QCOMPARE(recording.starts, 0);
}

void TestFileManagerReveal::withoutFileManagerTheFolderOpens_data()
{
    QTest::addColumn<bool>("started");
    QTest::newRow("xdg-open starts") << true;
    QTest::newRow("xdg-open missing") << false;
}

void TestFileManagerReveal::withoutFileManagerTheFolderOpens()
{
    QFETCH(bool, started);
    QDBusConnection(kFileManagerBus).unregisterService(FileManagerReveal::serviceName);
    const QString path = writeFile("part.zip");
    recording.result = started;
    const FileManagerReveal reveal(kRevealBus, recording.launcher());
    // In the fallback the launcher's own result is passed on: a program that could not be started
    // makes reveal() fail.
    QCOMPARE(reveal.reveal(path), started);
    QCOMPARE(recording.program, QString("xdg-open"));
    // The folder that holds the file is handed over, not the file itself.
    QCOMPARE(recording.arguments, QStringList{dir.path()});
    // A stray ShowItems call would need the event loop to arrive. Without this wait the list would
    // be empty whether or not one was sent.
    QTest::qWait(20);
    QVERIFY(fileManager.shown.isEmpty());
}

void TestFileManagerReveal::withoutBusTheFolderOpens()
{
    const QString path = writeFile("part.zip");
    // No connection was opened under this name, so there is no bus to ask and the launcher is the
    // way left.
    const FileManagerReveal reveal("noSuchConnection", recording.launcher());
    QVERIFY(reveal.reveal(path));
    QCOMPARE(recording.arguments, QStringList{dir.path()});
}

void TestFileManagerReveal::missingFileIsNotRevealed()
{
    const FileManagerReveal reveal(kRevealBus, recording.launcher());
    // Refused even though the folder around the file exists and could have been opened.
    QVERIFY(!reveal.reveal(dir.filePath("never-written.zip")));
    QVERIFY(!reveal.reveal(dir.path()));
    QCOMPARE(recording.starts, 0);
    QTest::qWait(20);
    QVERIFY(fileManager.shown.isEmpty());
}

// Quotes, blanks and shell characters in a name are data, never syntax.
void TestFileManagerReveal::awkwardNameStaysOneArgument()
{
    // Only the fallback hands a plain path to a program, so the file manager has to be off the
    // bus.
    QDBusConnection(kFileManagerBus).unregisterService(FileManagerReveal::serviceName);
    QTemporaryDir parent;
    const QString folder = parent.filePath("out \"$(touch pwned)\"; x");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + "/a'b.zip";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const FileManagerReveal reveal(kRevealBus, recording.launcher());
    QVERIFY(reveal.reveal(path));
    // The folder name holds a blank, quotes, a command substitution and a semicolon. A list of
    // exactly one unchanged element shows that it was neither split nor escaped.
    QCOMPARE(recording.arguments, QStringList{folder});
}

QTEST_GUILESS_MAIN(TestFileManagerReveal)
#include "tst_FileManagerReveal.moc"
