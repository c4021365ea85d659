/*
 * Runs PluginSet against plug-in folders written once into a temporary configuration home, with a
 * shell script as the converter. A PluginSet reads those folders when it is constructed, so each
 * test makes its own and finds the same records. A conversion goes through prepareRun(), then a
 * start by signal or slot, then a job in JobSequence that runs the script, and ends when
 * isRunning() turns false. CONV_MODE has to be set before the start because the child process
 * inherits the environment. Progress and messages are read from the WindowOpPara singleton, and
 * the tests compare exact listings of the work folder, which therefore has to be empty between
 * them.
 */
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "common/PatientWaits.h"
#include "jobs/JobSequence.h"
#include "plugin/PluginSet.h"
#include "settings/ConfigSet.h"
#include "settings/VendorListModel.h"
#include "support/PluginFolders.h"
#include "view/WindowOpPara.h"

// The older converter runner, with a shell converter whose behaviour the
// test picks through CONV_MODE.
class TestPluginSet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void onlyRunnableFoldersBecomeRecords();
    void filtersOfferEachSuffixOnce();
    void devicePrintersReachTheCatalogue();
    void bindingPatterns_data();
    void bindingPatterns();
    void conversionReportsProgressAndPutsOutputInPlace();
    void progressThatIsNoNumberIsIgnored();
    void failedRunKeepsTheEarlierTarget_data();
    void failedRunKeepsTheEarlierTarget();
    void cancellingTheJobKillsTheConverter();
    void zipOutputPacksTheIntermediateFolder_data();
    void zipOutputPacksTheIntermediateFolder();

private:
    static QJsonObject manifest(const QString& name, const QString& type, const QString& suffix,
                                const QString& exec);
    static QStringList names(const PluginSet& set);
    // Starts a conversion of a fresh intermediate file into `target`.
    void start(PluginSet& set, const QString& target);
    // Set by start(). A finished conversion has removed the file, whether it succeeded or not.
    QString intermediate;
    // Holds the configuration with the plug-in folders for the whole run, while the work folder
    // takes the files of the single conversions.
    QTemporaryDir home;
    QTemporaryDir work;
};

QJsonObject TestPluginSet::manifest(const QString& name, const QString& type, const QString& suffix,
                                    const QString& exec)
{
    QJsonObject info{{"name", name},
                     {"type", type},
                     {"description", name + " files"},
                     {"requireVersion", "v1.9.0"},
                     {"inputSuffix", suffix},
                     {"outputSuffix", suffix},
                     {"bindingDevice", "*"}};
    // An empty exec leaves the key out, so the folder names no program. That differs from naming
    // one that does not exist, which drops the folder.
    if (!exec.isEmpty())
        info.insert("winExecPath", exec);
    return QJsonObject{{"info", info}};
}

void TestPluginSet::initTestCase()
{
    // Set before the first ConfigSet::getInstance() here, so that the plug-in root can lie in the
    // temporary home and not in the user's configuration.
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    const QString root = ConfigSet::getInstance()->getPath(9, QString());
    QVERIFY(QDir().mkpath(root));
    // $1 is the intermediate file or folder, $2 the output path, and lines on standard output
    // report back as "progress:", "info:" or "error:". Several modes leave a partial output first,
    // so that a failure has something to clean up. "errorline" ends with exit code 0, "crash"
    // kills its own shell, and "hang" uses exec so that the sleep takes over the shell's process
    // and a kill reaches it directly. "folder" only tests that $1 is a directory and writes
    // nothing.
    const QByteArray converter = "case \"$CONV_MODE\" in\n"
                                 "ok) printf 'progress:40\\ninfo:Half way\\n'; cat \"$1\" > \"$2\"; "
                                 "printf 'progress:100\\n' ;;\n"
                                 "garbled) printf 'progress:40\\nprogress:most\\n'; cat \"$1\" > \"$2\" ;;\n"
                                 "code) echo partial > \"$2\"; exit 3 ;;\n"
                                 "errorline) echo partial > \"$2\"; printf 'error:bad layer\\n' ;;\n"
                                 "crash) echo partial > \"$2\"; kill -9 $$ ;;\n"
                                 "hang) echo partial > \"$2\"; exec sleep 3600 ;;\n"
                                 "folder) test -d \"$1\" ;;\n"
                                 "esac";
    QVERIFY(PluginFolders::writeManifest(root + "/conv", manifest("conv", "outputSlicer", "qfs,zip", "conv.sh")));
    QVERIFY(PluginFolders::writeScript(root + "/conv/conv.sh", converter));
    QVERIFY(QFile::setPermissions(root + "/conv/conv.sh", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Not executable: the start fails.
    QVERIFY(PluginFolders::writeManifest(root + "/noexec", manifest("noexec", "outputSlicer", "qfn", "conv.sh")));
    QVERIFY(PluginFolders::writeScript(root + "/noexec/conv.sh", converter));
    // Offers qfs again, without a program of its own.
    QVERIFY(PluginFolders::writeManifest(root + "/again", manifest("again", "outputSlicer", "qfs", "")));
    QVERIFY(PluginFolders::writeManifest(root + "/reader", manifest("reader", "input", "qf0,qf1", "")));
    // The script at that path exists and is executable, so only its place outside the plug-in's
    // own folder can keep this one out.
    QVERIFY(PluginFolders::writeManifest(root + "/outside", manifest("outside", "input", "qx", "../conv/conv.sh")));
    QVERIFY(PluginFolders::writeManifest(root + "/missing", manifest("missing", "input", "qx", "nothere.sh")));
    // The JSON breaks off after the key, so the manifest does not parse.
    QVERIFY(PluginFolders::writeFile(root + "/broken/plugin.json", "{\"info\": "));
    QVERIFY(PluginFolders::writeManifest(root + "/device", manifest("device", "device", "", "")));
    // devicePrintersReachTheCatalogue() looks for this printer name and for the picture beside it.
    QVERIFY(PluginFolders::writeFile(root + "/device/device.cfg", "machineType:SetTestPrinter\n"));
    QVERIFY(PluginFolders::writeFile(root + "/device/device.png", "png"));
    QVERIFY(PluginFolders::writeFile(root + "/nomanifest/conv.sh", "#!/bin/sh\n"));
}

// Keeps the order of the records, so comparing the result checks the sorting as well.
QStringList TestPluginSet::names(const PluginSet& set)
{
    QStringList out;
    for (const PluginSet::PluginRecord& r : set.records)
        out << r.name;
    return out;
}

void TestPluginSet::onlyRunnableFoldersBecomeRecords()
{
    PluginSet set;
    // Sorted by name. "outside", "missing", "broken" and "nomanifest" are dropped, while "again",
    // "device" and "reader" stay although they name no program.
    QCOMPARE(names(set), QStringList({"again", "conv", "device", "noexec", "reader"}));
    // The positions 1 and 4 used below follow from the sorted list above and shift when a plug-in
    // folder is added.
    const PluginSet::PluginRecord& conv = set.records.at(1);
    // The stored path is the canonical one, with symbolic links resolved, so the expected path is
    // resolved the same way.
    QCOMPARE(conv.execPath, QFileInfo(conv.folder + "/conv.sh").canonicalFilePath());
    // The manifests written here name no vendor, and this is the value that takes its place.
    QCOMPARE(conv.vender, QStringLiteral("Others"));
    QVERIFY(conv.versionSatisfied);
    QCOMPARE(set.records.at(4).inputSuffix, QStringList({"qf0", "qf1"}));
}

void TestPluginSet::filtersOfferEachSuffixOnce()
{
    PluginSet set;
    // Both "again" and "conv" offer qfs, yet the pattern may appear only once in the joined
    // filters.
    QCOMPARE(set.slicerOutputFilters.join(',').count("*.qfs)"), 1);
    QVERIFY(set.slicerOutputFilters.contains("again files(*.qfs)")); // first in folder order
    QVERIFY(set.inputFilters.contains("reader files(*.qf1)"));
    QVERIFY(set.meshOutputFilters.isEmpty());
}

void TestPluginSet::devicePrintersReachTheCatalogue()
{
    // Not read again in this test: what counts is what loading the folders put into the
    // VendorListModel singleton.
    PluginSet set;
    bool found = false;
    for (const VendorMachineItem& item : VendorListModel::getInstance()->items())
        found = found || (item.machineType == "SetTestPrinter" && item.fromPlugin && item.url.endsWith("/device.png"));
    QVERIFY(found);
}

void TestPluginSet::bindingPatterns_data()
{
    QTest::addColumn<QStringList>("patterns");
    QTest::addColumn<bool>("matches");
    // A plug-in without patterns is bound to no particular printer and matches like "*".
    QTest::newRow("no patterns") << QStringList() << true;
    QTest::newRow("star") << QStringList({"*"}) << true;
    QTest::newRow("ending") << QStringList({"*Mono"}) << true;
    QTest::newRow("beginning") << QStringList({"Halo*"}) << true;
    // One matching pattern is enough; "other" does not spoil the result.
    QTest::newRow("equal") << QStringList({"other", "HaloMono"}) << true;
    QTest::newRow("other ending") << QStringList({"*Max"}) << false;
    // Without a star the whole name has to be equal, so "Halo" does not match "HaloMono".
    QTest::newRow("prefix only") << QStringList({"Halo"}) << false;
}

void TestPluginSet::bindingPatterns()
{
    QFETCH(QStringList, patterns);
    QFETCH(bool, matches);
    QCOMPARE(PluginSet::bindingMatches(patterns, "HaloMono"), matches);
}

// A test that failed midway leaves its converter's job queued and its files
// behind: end both here, so the next test starts clean.
void TestPluginSet::cleanup()
{
    JobSequence* jobs = JobSequence::getInstance();
    // The conversions run as jobs of this name, which the cancel test uses as well.
    jobs->removeJobs("unknownJob", true);
    // The wait keeps delivering events, which the end of a job may need.
    QTRY_VERIFY(jobs->isIdle());
    // Without QDir::Hidden the listing would skip names that begin with a dot.
    for (const QString& left : QDir(work.path()).entryList(QDir::Hidden | QDir::Files))
        QFile::remove(work.filePath(left));
}

void TestPluginSet::start(PluginSet& set, const QString& target)
{
    // Written anew for each conversion, because the one before has removed it.
    intermediate = work.filePath("middle.gf");
    QVERIFY(PluginFolders::writeFile(intermediate, "layers"));
    QVERIFY(set.prepareRun("output", intermediate, target));
    // Starts through the signal, so its connection is tested too. The zip test calls
    // startProcessSlot() directly.
    emit set.startProgress_Notify();
}

void TestPluginSet::conversionReportsProgressAndPutsOutputInPlace()
{
    qputenv("CONV_MODE", "ok");
    PluginSet set;
    const QString target = work.filePath("part.qfs");
    // With a file already at the target, the conversion has to replace it and not merely create
    // one.
    QVERIFY(PluginFolders::writeFile(target, "earlier"));
    WindowOpPara* view = WindowOpPara::getInstance();
    QList<double> values;
    QStringList texts;
    // The set is the context object, so the connection ends with it. The view is a singleton that
    // outlives the test, and a later signal must not reach these local lists.
    connect(view, &WindowOpPara::progressVal_Notify, &set, [&] { values << view->getProgressVal(); });
    connect(view, &WindowOpPara::progressText_Notify, &set, [&] { texts << view->getProgressText(); });
    start(set, target);
    QTRY_VERIFY(!set.isRunning());

    QFile out(target);
    QVERIFY(out.open(QIODevice::ReadOnly));
    // The "ok" mode copies $1 to $2, so the target has to hold what start() wrote into the
    // intermediate file.
    QCOMPARE(out.readAll(), QByteArray("layers"));
    QVERIFY(!QFile::exists(intermediate));
    // An exact listing with hidden files: neither the intermediate nor a scratch file may remain.
    QCOMPARE(QDir(work.path()).entryList(QDir::Hidden | QDir::Files), QStringList({"part.qfs"}));
    // "progress:40" arrives as the float 0.4f, which widens to about 0.400000006. Comparing with
    // the double 0.4 would not match.
    QVERIFY(values.contains(0.4f));
    // The bar goes back to zero at the end, after the 100 the converter reported.
    QCOMPARE(values.last(), 0.0);
    QVERIFY(texts.contains("Half way"));
    QVERIFY(texts.last().contains("Write successfully"));
    QFile::remove(target);
}

// A progress line that is no number leaves the bar where it was, and the log says so.
void TestPluginSet::progressThatIsNoNumberIsIgnored()
{
    qputenv("CONV_MODE", "garbled");
    PluginSet set;
    const QString target = work.filePath("garbled.qfs");
    WindowOpPara* view = WindowOpPara::getInstance();
    QList<double> values;
    connect(view, &WindowOpPara::progressVal_Notify, &set, [&] { values << view->getProgressVal(); });
    // Has to stand before the start. QtTest also fails the test when the announced message never
    // comes, so this checks the log as well as silencing it.
    QTest::ignoreMessage(QtWarningMsg, R"(converter progress line ignored: "progress" is not a number ("most"))");
    start(set, target);
    QTRY_VERIFY(!set.isRunning());
    QVERIFY(values.contains(0.4f));
    QFile::remove(target);
}

void TestPluginSet::failedRunKeepsTheEarlierTarget_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("shown");
    QTest::newRow("exit code") << QByteArray("code") << "qfs" << "Error code:3";
    // The exit code alone does not decide: an "error:" line makes the run a failure even with exit
    // code 0.
    QTest::newRow("error line, exit 0") << QByteArray("errorline") << "qfs" << "bad layer";
    QTest::newRow("crash") << QByteArray("crash") << "qfs" << "Conversion failed!";
    // The suffix qfn leads to the "noexec" plug-in, whose script never runs, so the mode plays no
    // part here.
    QTest::newRow("cannot start") << QByteArray("ok") << "qfn" << "";
}

void TestPluginSet::failedRunKeepsTheEarlierTarget()
{
    QFETCH(QByteArray, mode);
    QFETCH(QString, suffix);
    QFETCH(QString, shown);
    qputenv("CONV_MODE", mode);
    PluginSet set;
    // The suffix of the target decides which plug-in converts.
    const QString target = work.filePath("part." + suffix);
    QVERIFY(PluginFolders::writeFile(target, "earlier"));
    WindowOpPara* view = WindowOpPara::getInstance();
    QStringList texts;
    connect(view, &WindowOpPara::progressText_Notify, &set, [&] { texts << view->getProgressText(); });
    start(set, target);
    QTRY_VERIFY(!set.isRunning());

    QFile out(target);
    QVERIFY(out.open(QIODevice::ReadOnly));
    // Three of the modes wrote "partial" to their output path. The target is unchanged because
    // that path is a scratch file and not the target.
    QCOMPARE(out.readAll(), QByteArray("earlier"));
    QCOMPARE(QDir(work.path()).entryList(QDir::Hidden | QDir::Files), QStringList({"part." + suffix}));
    QCOMPARE(view->getProgressVal(), 0.0);
    texts.removeAll(QString()); // the display clears itself a little later
    // value() gives an empty text when no message came at all, where last() would be invalid on an
    // empty list. The next check then reports the failure.
    const QString failure = texts.value(texts.size() - 1);
    QVERIFY2(!failure.isEmpty() && failure.contains(shown), qPrintable(failure));
    QVERIFY(!failure.contains("Write successfully"));
    QFile::remove(target);
}

void TestPluginSet::cancellingTheJobKillsTheConverter()
{
    qputenv("CONV_MODE", "hang");
    PluginSet set;
    const QString target = work.filePath("part.qfs");
    QVERIFY(PluginFolders::writeFile(target, "earlier"));
    start(set, target);
    JobSequence* jobs = JobSequence::getInstance();
    // Running, not only queued: a cancel reaches the job that runs.
    QTRY_VERIFY(jobs->countJobs("unknownJob", true) == 1 && jobs->countJobs("unknownJob", false) == 0);
    // Intermediate, target and the converter's scratch output.
    QTRY_COMPARE(QDir(work.path()).entryList(QDir::Hidden | QDir::Files).size(), 3);
    // The three files waited for above include the converter's partial output, so the cancel hits
    // a run that has something to clean up.
    jobs->cancelCurrentJob("unknownJob");
    QTRY_VERIFY(!set.isRunning());
    // The job may leave the sequence a little after the set has stopped running, so this is waited
    // for separately.
    QTRY_COMPARE(jobs->countJobs("unknownJob", true), 0);

    QFile out(target);
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(out.readAll(), QByteArray("earlier"));
    QCOMPARE(QDir(work.path()).entryList(QDir::Hidden | QDir::Files), QStringList({"part.qfs"}));
    QFile::remove(target);
}

void TestPluginSet::zipOutputPacksTheIntermediateFolder_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<bool>("packed");
    // The converter writes no output in this mode, so the zip can only come from packing the
    // intermediate folder afterwards.
    QTest::newRow("converter succeeded") << QByteArray("folder") << true;
    QTest::newRow("converter failed") << QByteArray("code") << false;
}

void TestPluginSet::zipOutputPacksTheIntermediateFolder()
{
    QFETCH(QByteArray, mode);
    QFETCH(bool, packed);
    qputenv("CONV_MODE", mode);
    PluginSet set;
    const QString images = work.filePath("images");
    // Here the intermediate is a folder, so the test prepares the run itself and does not use
    // start().
    QVERIFY(PluginFolders::writeFile(images + "/1.png", "layer one"));
    const QString target = work.filePath("part.zip");
    QVERIFY(PluginFolders::writeFile(target, "earlier"));
    QVERIFY(set.prepareRun("output", images, target));
    set.startProcessSlot();
    QTRY_VERIFY(!set.isRunning());

    QFile out(target);
    QVERIFY(out.open(QIODevice::ReadOnly));
    const QByteArray bytes = out.readAll();
    // Zip files with entries begin with the bytes "PK". The earlier text does not, so this tells a
    // new package from the kept file.
    QCOMPARE(bytes.startsWith("PK"), packed);
    if (!packed)
        QCOMPARE(bytes, QByteArray("earlier"));
    // The folder goes in both rows, also when the converter failed and nothing was packed.
    QVERIFY(!QFileInfo::exists(images));
    // Folders are listed too, since the intermediate is one. NoDotAndDotDot keeps "." and ".." out
    // of the exact comparison.
    QCOMPARE(QDir(work.path()).entryList(QDir::Hidden | QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList({"part.zip"}));
    QFile::remove(target);
}

QTEST_MAIN(TestPluginSet)
#include "tst_PluginSet.moc"
