#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "common/PatientWaits.h"
#include "plugin/ConverterProcess.h"
#include "plugin/OrdinaryExecPlugin.h"
#include "plugin/PluginFactory.h"
#include "support/PluginFolders.h"

// The converter contract from the program's side: arguments, progress lines,
// one end report per run.
class TestExecutablePlugin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void commandsAnswerBySuffix_data();
    void commandsAnswerBySuffix();
    void progressLinesReachTheCallback();
    void crashIsReportedOnce();
    void withoutConverterTheMiddleFileIsCopied();
    void floodOfOutputDoesNotPileUp();

private:
    // A valid converter plug-in whose program is `script` (none when empty).
    std::unique_ptr<ExecutablePlugin> make(const QString& name, const QByteArray& script);
    QTemporaryDir home;
    QTemporaryDir work;
};

void TestExecutablePlugin::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8()); // the trash
}

std::unique_ptr<ExecutablePlugin> TestExecutablePlugin::make(const QString& name, const QByteArray& script)
{
    const QString folder = work.filePath(name);
    PluginFolders::writeManifest(folder, PluginFolders::converterManifest(name + "_plugin", "qfs,QF0",
                                                                          script.isEmpty() ? "" : "conv.sh"));
    if (!script.isEmpty())
        PluginFolders::writeScript(folder + "/conv.sh", script);
    QString error;
    auto* plugin = qobject_cast<ExecutablePlugin*>(
        PluginFactory::getPluginInstace(folder, ExecutablePlugin::ProgressCallback(), error));
    if (!plugin || !plugin->init(folder))
        return nullptr;
    return std::unique_ptr<ExecutablePlugin>(plugin);
}

void TestExecutablePlugin::commandsAnswerBySuffix_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("handled");
    QTest::newRow("save, capitals") << "SAVE" << "/out/part.QFS" << true;
    QTest::newRow("load") << "load" << "/in/part.qf0" << true;
    QTest::newRow("other suffix") << "save" << "/out/part.stl" << false;
    QTest::newRow("no dot: whole path") << "save" << "qfs" << true;
    QTest::newRow("other command") << "getMiddleSuffix" << "part.qfs" << false;
}

void TestExecutablePlugin::commandsAnswerBySuffix()
{
    QFETCH(QString, mode);
    QFETCH(QString, path);
    QFETCH(bool, handled);
    auto plugin = make("suffixes", QByteArray());
    QVERIFY(plugin);
    QCOMPARE(plugin->canHandle({mode, path}), handled);
    QVariantList middle{QStringLiteral("/out/part.qfs")};
    QVERIFY(plugin->runCommand("getMiddleSuffix", middle));
    QCOMPARE(middle, QVariantList({QStringLiteral("/out/part.qfs.gf")}));
    QVariantList empty;
    QVERIFY(!plugin->runCommand("getmiddlesuffix", empty));
    QVERIFY(!plugin->runCommand("unknown", middle));
}

void TestExecutablePlugin::progressLinesReachTheCallback()
{
    auto plugin = make("progress", "printf 'process:0.3\\ninfo:A\\n'\nsleep 0.3\n"
                                   "printf 'info:alone\\nprocess: 42\\nprocess:xyz\\nchatter\\n'\n"
                                   "sleep 0.3\nprintf '%s|%s' \"$1\" \"$2\" > \"$(dirname \"$0\")/args\"\nprintf 'process:0.9'");
    QVERIFY(plugin);
    QList<QPair<float, QString>> calls;
    plugin->processCallback = [&calls](float v, QString t) { calls.append({v, t}); };
    QSignalSpy ended(plugin.get(), &ExecutablePlugin::processFinishNotifyOutSideSig);
    QVariantList arguments{QStringLiteral("/out/my part.qfs"), QStringLiteral("/out/my part.qfs.gf")};
    QVERIFY(plugin->runCommand("save", arguments));
    QTRY_COMPARE(ended.count(), 1);
    QCOMPARE(ended.first().at(2).value<QProcess::ExitStatus>(), QProcess::NormalExit);
    // The start, then 0.3 twice, then 42 with the text read before it; the
    // unnumbered and unterminated lines report nothing.
    QCOMPARE(calls.size(), 4);
    QCOMPARE(calls.at(0).first, 1.1f);
    QCOMPARE(calls.at(1), qMakePair(0.3f, QString()));
    QCOMPARE(calls.at(2), qMakePair(0.3f, QString("A\n")));
    QCOMPARE(calls.at(3), qMakePair(42.0f, QString("alone\n")));
    // The middle file first, each path one argument.
    QFile args(work.filePath("progress/args"));
    QVERIFY(args.open(QIODevice::ReadOnly));
    QCOMPARE(args.readAll(), QByteArray("/out/my part.qfs.gf|/out/my part.qfs"));
}

void TestExecutablePlugin::crashIsReportedOnce()
{
    auto plugin = make("crash", "kill -SEGV $$");
    QVERIFY(plugin);
    QSignalSpy ended(plugin.get(), &ExecutablePlugin::processFinishNotifyOutSideSig);
    QVariantList arguments{QStringLiteral("in.gf"), QStringLiteral("out.qfs")};
    QVERIFY(plugin->runCommand("load", arguments));
    QTRY_VERIFY(ended.count() >= 1);
    QTest::qWait(500);
    QCOMPARE(ended.count(), 1);
    QCOMPARE(ended.first().at(2).value<QProcess::ExitStatus>(), QProcess::CrashExit);
    QCOMPARE(plugin->endedRun, plugin->lastRequestedRun());
}

void TestExecutablePlugin::withoutConverterTheMiddleFileIsCopied()
{
    auto plugin = make("copy", QByteArray());
    QVERIFY(plugin);
    QVERIFY(PluginFolders::writeFile(work.filePath("part.qfs.gf"), "layers"));
    QSignalSpy ended(plugin.get(), &ExecutablePlugin::processFinishNotifyOutSideSig);
    QVariantList arguments{work.filePath("part.qfs"), work.filePath("part.qfs.gf")};
    QVERIFY(plugin->runCommand("save", arguments));
    QTRY_COMPARE(ended.count(), 1);
    QCOMPARE(ended.first().at(1).toInt(), 0);
    QFile copy(work.filePath("part.qfs"));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray("layers"));
}

// A converter that floods its output without a line feed, and its error
// output: neither is held in this program while it runs, and the lines that
// follow still count.
void TestExecutablePlugin::floodOfOutputDoesNotPileUp()
{
    auto plugin = make("flood", "here=\"$(dirname \"$0\")\"\n"
                                "head -c 8000000 /dev/zero\nhead -c 8000000 /dev/zero >&2\n: > \"$here/flooded\"\n"
                                "while [ ! -e \"$here/go\" ]; do sleep 0.05; done\nprintf '\\nprocess:0.5\\n'");
    QVERIFY(plugin);
    QList<QPair<float, QString>> calls;
    plugin->processCallback = [&calls](float v, QString t) { calls.append({v, t}); };
    QSignalSpy ended(plugin.get(), &ExecutablePlugin::processFinishNotifyOutSideSig);
    QVariantList arguments{QStringLiteral("in.gf"), QStringLiteral("out.qfs")};
    QVERIFY(plugin->runCommand("load", arguments));
    QTRY_VERIFY(QFileInfo::exists(work.filePath("flood/flooded")));
    QTRY_VERIFY(plugin->process->bytesAvailable() < 1024);
    QCOMPARE(plugin->process->readAllStandardError().size(), 0);
    QVERIFY(PluginFolders::writeFile(work.filePath("flood/go"), ""));
    QTRY_COMPARE(ended.count(), 1);
    QCOMPARE(ended.first().at(2).value<QProcess::ExitStatus>(), QProcess::NormalExit);
    QCOMPARE(calls.last(), qMakePair(0.5f, QString()));
}

QTEST_MAIN(TestExecutablePlugin)
#include "tst_ExecutablePlugin.moc"
