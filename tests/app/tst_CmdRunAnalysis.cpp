/*
 * Checks a command dispatcher at three levels: choosing a handler by the first word, cleaning the
 * text a query returns, and running a real process. Each test makes its own dispatcher, so
 * handlers and the timeout do not carry over. The process tests need the programs sh and sleep on
 * the path.
 */
#include "app/CmdRunAnalysis.h"

#include <QElapsedTimer>
#include <QtTest>

class tst_CmdRunAnalysis : public QObject
{
    Q_OBJECT
private slots:
    void dispatchesByFirstWord_data();
    void dispatchesByFirstWord();
    void cleaning_data();
    void cleaning();
    void queryRunsTheProcess();
    void queryThatCannotStartIsEmpty();
    void queryThatHangsIsStopped();
};

void tst_CmdRunAnalysis::dispatchesByFirstWord_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("answer");
    // The handler gets the whole command, its own name included, not just the arguments.
    QTest::newRow("registered") << "echoes a b" << "[echoes a b]";
    QTest::newRow("no handler") << "unknown a" << "";
    QTest::newRow("leading space gives an empty name") << " echoes" << "";
    QTest::newRow("name compared exactly") << "Echoes a" << "";
}

void tst_CmdRunAnalysis::dispatchesByFirstWord()
{
    QFETCH(QString, command);
    QFETCH(QString, answer);
    CmdRunAnalysis dispatcher;
    dispatcher.registerCommand("echoes", [](const QString& text) { return "[" + text + "]"; });
    QCOMPARE(dispatcher.run(command), answer);
}

void tst_CmdRunAnalysis::cleaning_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("answer");
    // The last word of the command names the heading, which is removed whatever its case; hyphens
    // go and white space shrinks.
    QTest::newRow("heading, value with hyphens, blank lines")
        << "wmic bios get serialnumber" << "SerialNumber  \r\r\nAB-12-CD  \r\r\n\r\r\n" << "AB12CD";
    // Removal is not tied to the first line: without "id", "XIDY ID7" becomes "XY 7".
    QTest::newRow("last word inside the value too")
        << "wmic cpu get id" << "Id\r\nXIDY ID7\r\n" << "XY 7";
    // The ending space makes the last word empty, so "Name" stays.
    QTest::newRow("ending space removes no heading")
        << "wmic cpu get " << "Name\r\n  Some   cpu \r\n" << "Name Some cpu";
}

void tst_CmdRunAnalysis::cleaning()
{
    QFETCH(QString, command);
    QFETCH(QString, output);
    QFETCH(QString, answer);
    QCOMPARE(CmdRunAnalysis::cleanQueryOutput(command, output), answer);
}

void tst_CmdRunAnalysis::queryRunsTheProcess()
{
    CmdRunAnalysis dispatcher;
    dispatcher.registerCommand("sh", [&dispatcher](const QString& c) { return dispatcher.runSystemQuery(c); });
    // For sh the last word is only a script argument, but the cleaning takes it as the heading to
    // remove.
    QCOMPARE(dispatcher.run("sh -c \"printf 'Serial\\n-AB-12\\n\\n'\" serial"), QString("AB12"));
}

void tst_CmdRunAnalysis::queryThatCannotStartIsEmpty()
{
    CmdRunAnalysis dispatcher;
    QCOMPARE(dispatcher.run("wmic-missing-program os get caption"), QString());
    QCOMPARE(dispatcher.runSystemQuery("/no/such/program get value"), QString());
}

void tst_CmdRunAnalysis::queryThatHangsIsStopped()
{
    CmdRunAnalysis dispatcher;
    dispatcher.queryTimeoutMs = 300;
    QElapsedTimer clock;
    clock.start();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("did not finish within 300 ms"));
    QCOMPARE(dispatcher.runSystemQuery("sleep 20"), QString());
    // Far above 300 ms for slow machines, yet below the 20 seconds of an unstopped sleep.
    QVERIFY(clock.elapsed() < 15000);
}

QTEST_MAIN(tst_CmdRunAnalysis)
#include "tst_CmdRunAnalysis.moc"
