/*
 * Checks that messages sent through Qt's logging calls reach the settings store's log file as
 * whole lines in the right layout. Some cases install messageHandler in this process, log
 * something, put the former handler back and then read the file. Others start a child process that
 * runs childMain with a config home of its own, because they look at start-up, hand-over or a
 * fatal end. The cases in this process share one store and one log file, so each reads just the
 * last lines or replaces or removes the file first.
 */
#include "app/MessageLog.h"
#include "common/PatientWaits.h"
#include "settings/ConfigSet.h"
#include "startup/EarlyMessageLog.h"
#include "common/ChildRun.h"
#include "../settings/support/SettingsFixture.h"

#include <QApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

QString logPathUnder(const QString& configHome)
{
    return configHome + "/Volmirax/volmirax.log";
}

// Runs in the child process, where mode picks the case. The exit code is 0 after a finished case
// and 2 for a mode not known here; the fatal mode returns no code, since qFatal ends the process.
int childMain(const QString& mode)
{
    // The settings store's start-up lines are its debug trace; the tests
    // below follow them.
    QLoggingCategory::setFilterRules(QStringLiteral("volmirax.settings.debug=true"));
    qInstallMessageHandler(messageHandler);
    if (mode == "first") {
        qDebug() << "first message";
        return 0;
    }
    if (mode == "held") {
        // Takes the place of the handler set above, so the next message has to wait until
        // handOver() names messageHandler as its receiver.
        EarlyMessageLog::install();
        qDebug() << "held message";
        EarlyMessageLog::handOver(messageHandler);
        qDebug() << "later message";
        return 0;
    }
    if (mode == "fatal")
        qFatal("fatal message");
    return 2;
}

} // namespace

class tst_MessageLog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void lineFormats_data();
    void lineFormats();
    void messageGoesToTheLogFile();
    void longLogIsCutBeforeTheNextLine();
    void threadsWriteWholeLines();
    void storeStartupMessagesStayOutOfTheLog();
    void heldMessagesReachTheLogAtHandOver();
    void fatalMessageIsLoggedThenEndsTheProcess();

private:
    QStringList logLines_() const;

    SettingsFixture fixture;
    ConfigSet* store = nullptr;
    // Set only while a test has messageHandler installed; null means there is nothing to restore.
    QtMessageHandler previous = nullptr;
};

void tst_MessageLog::initTestCase()
{
    store = fixture.freshStore();
}

// Qt Test calls this after each test, so the handler is put back even when a check fails midway.
// Tests also call it themselves before they compare, to keep later output out of the log; setting
// previous to null makes the second call do nothing.
void tst_MessageLog::cleanup()
{
    if (previous) {
        qInstallMessageHandler(previous);
        previous = nullptr;
    }
}

// Flushes the store's stream first, as text still in its buffer would be missing from the file. A
// file that can't be opened gives an empty list, and skipping empty parts drops the one after the
// final newline.
QStringList tst_MessageLog::logLines_() const
{
    store->logStream.flush();
    QFile file(store->getPath(4, "volmirax.log"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

void tst_MessageLog::lineFormats_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("withContext");
    QTest::addColumn<QString>("line");
    QTest::newRow("debug") << int(QtDebugMsg) << false << "2025/02/03-09:05:07:  the text";
    QTest::newRow("debug ignores context") << int(QtDebugMsg) << true << "2025/02/03-09:05:07:  the text";
    QTest::newRow("warning without context") << int(QtWarningMsg) << false << "Warning: the text    0  ";
    QTest::newRow("warning") << int(QtWarningMsg) << true << "Warning: the text  a.cpp  12  f()";
    QTest::newRow("critical") << int(QtCriticalMsg) << true << "Critical: the text  a.cpp  12  f()";
    QTest::newRow("fatal") << int(QtFatalMsg) << true << "Fatal: the text  a.cpp  12  f()";
    QTest::newRow("info") << int(QtInfoMsg) << false << "Info: the text    0  ";
    QTest::newRow("unknown type") << 99 << true << "";
}

void tst_MessageLog::lineFormats()
{
    QFETCH(int, type);
    QFETCH(bool, withContext);
    QFETCH(QString, line);
    const QMessageLogContext none;
    const QMessageLogContext context("a.cpp", 12, "f()", "default");
    // Single-digit month, day, hour, minute and second show that the stamp is padded with zeros:
    // 2025/02/03-09:05:07.
    const QDateTime moment(QDate(2025, 2, 3), QTime(9, 5, 7));
    QCOMPARE(MessageLog::formatLine(QtMsgType(type), withContext ? context : none, "the text", moment), line);
}

void tst_MessageLog::messageGoesToTheLogFile()
{
    previous = qInstallMessageHandler(messageHandler);
    qDebug() << "a 100% plain message";
    // Debug builds record where a message comes from; the line carries it.
    qWarning("warned"); const QMessageLogContext where(QT_MESSAGELOG_FILE, QT_MESSAGELOG_LINE, QT_MESSAGELOG_FUNC, nullptr);
    cleanup();
    const QStringList lines = logLines_();
    // The shared log may already hold lines of other tests, so only the last two are compared.
    QVERIFY(lines.size() >= 2);
    QVERIFY2(lines.at(lines.size() - 2).endsWith(":  a 100% plain message"), qPrintable(lines.at(lines.size() - 2)));
    QCOMPARE(lines.last(), QString("Warning: warned  %1  %2  %3")
                               .arg(QString::fromUtf8(where.file), QString::number(where.line),
                                    QString::fromUtf8(where.function)));
}

// A log of 10000001 bytes is cut to its last 1000000 before the new line is added. The marker sits
// at offset 10000001 - 1000000 = 9000001, so it must be the very start of the file afterwards.
void tst_MessageLog::longLogIsCutBeforeTheNextLine()
{
    // Flushed and closed before the file is overwritten, so that no buffered text lands in the
    // prepared content.
    store->logStream.flush();
    store->logFile.close();
    const QString path = store->getPath(4, "volmirax.log");
    QByteArray big(10000001, 'x');
    big.replace(10000001 - 1000000, 5, "TAIL:");
    SettingsFixture::writeFile(path, big);
    previous = qInstallMessageHandler(messageHandler);
    qDebug() << "after the cut";
    cleanup();
    store->logStream.flush();
    const QByteArray content = SettingsFixture::readFile(path);
    QVERIFY(content.startsWith("TAIL:"));
    // Whatever follows the kept 1000000 bytes must be the new message alone, hence exactly one
    // newline.
    const QByteArray last = content.mid(1000000);
    QVERIFY2(last.endsWith(":  after the cut\n"), last.constData());
    QCOMPARE(last.count('\n'), 1);
}

void tst_MessageLog::threadsWriteWholeLines()
{
    store->logStream.flush();
    store->logFile.close();
    // Starting without a file makes the count exact: two threads with 200 messages each give 400
    // lines.
    QFile::remove(store->getPath(4, "volmirax.log"));
    previous = qInstallMessageHandler(messageHandler);
    const QString longText = QString(300, 'a');
    auto writer = [longText](char tag) {
        return QThread::create([longText, tag] {
            for (int i = 0; i < 200; ++i)
                qDebug().noquote() << QString(1, QLatin1Char(tag)) + longText;
        });
    };
    QScopedPointer<QThread> one(writer('1')), two(writer('2'));
    one->start();
    two->start();
    // Both threads must have ended before the handler is swapped back and before the scoped
    // pointers delete them; destroying a running QThread aborts the program.
    QVERIFY(one->wait(kPatientWaitMs));
    QVERIFY(two->wait(kPatientWaitMs));
    cleanup();
    const QStringList lines = logLines_();
    QCOMPARE(lines.size(), 400);
    // One tag followed by exactly 300 letters: a line mixed from both threads, or cut short, can't
    // match.
    const QRegularExpression whole("^\\d{4}/\\d\\d/\\d\\d-\\d\\d:\\d\\d:\\d\\d:  [12]a{300}$");
    for (const QString& line : lines)
        QVERIFY2(whole.match(line).hasMatch(), qPrintable(line.left(60)));
}

// The child turns the store's debug trace on, so "config path:" is really written. It must show up
// on the error stream and not in the log, while an ordinary debug message goes to both the log and
// standard output.
void tst_MessageLog::storeStartupMessagesStayOutOfTheLog()
{
    QTemporaryDir home;
    const ChildRun::Result child = ChildRun::run("first", home.path());
    QVERIFY(child.started);
    QCOMPARE(child.exitCode, 0);
    const QByteArray log = SettingsFixture::readFile(logPathUnder(home.path()));
    QVERIFY2(log.endsWith(":  first message\n"), log.constData());
    QVERIFY(!log.contains("config path:"));
    QVERIFY(child.err.contains("config path:"));
    QVERIFY(child.out.contains("first message\n"));
}

// The first held message creates the settings store, which writes messages
// of its own while the log is being written: the start must not hang there.
void tst_MessageLog::heldMessagesReachTheLogAtHandOver()
{
    QTemporaryDir home;
    const ChildRun::Result child = ChildRun::run("held", home.path());
    QVERIFY(child.started);
    QCOMPARE(child.exitCode, 0);
    const QByteArray log = SettingsFixture::readFile(logPathUnder(home.path()));
    QVERIFY2(log.contains(":  held message\n"), log.constData());
    // The later message has to be the last line, which also proves that the held one was written
    // before it.
    QVERIFY2(log.endsWith(":  later message\n"), log.constData());
    QVERIFY(child.err.contains("config path:"));
}

// Checks for a crash instead of an exit code, because qFatal aborts. The line must already be in
// the file by then, as nothing can be flushed after the abort.
void tst_MessageLog::fatalMessageIsLoggedThenEndsTheProcess()
{
    QTemporaryDir home;
    const ChildRun::Result child = ChildRun::run("fatal", home.path());
    QVERIFY(child.started);
    QVERIFY(child.crashed);
    const QByteArray log = SettingsFixture::readFile(logPathUnder(home.path()));
    QVERIFY2(log.contains("Fatal: fatal message"), log.constData());
}

VOLMIRAX_TEST_MAIN_WITH_CHILD(tst_MessageLog, childMain)
#include "tst_MessageLog.moc"
