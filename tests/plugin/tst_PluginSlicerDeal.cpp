#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent>

#include <csignal>
#include <functional>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

#include "common/PatientWaits.h"
#include "formats/ZelDlp.h"
#include "io/MeshLoaderProxy.h"
#include "io/MyFileDialog.h"
#include "slicer/SlicerJob.h"
#include "plugin/PluginBase.h"
#include "plugin/PluginManager.h"
#include "plugin/PluginManifest.h"
#include "plugin/PluginSaveScratch.h"
#include "plugin/PluginSlicerDeal.h"
#include "settings/ConfigSet.h"
#include "support/LitLayerSource.h"
#include "support/PluginFolders.h"
#include "formats/support/SlicedScene.h"
#include "common/SmallDisk.h"

// Saving to a converter plug-in's format and opening it again: the package
// is installed like a user's, the converter this build makes runs as a real
// child process, and a converter that fails leaves the user's file alone.
class TestPluginSlicerDeal : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void packageInstallsBesideNothing();
    void saveAndOpenGoThroughTheConverter_data();
    void saveAndOpenGoThroughTheConverter();
    void exportDialogOffersThePluginFormats();
    void suffixInCapitalsReachesThePlugin();
    void failingConverterSavesNothing_data();
    void failingConverterSavesNothing();
    void cancelStopsTheConverter();
    void cancelledConverterLeavesNothing_data();
    void cancelledConverterLeavesNothing();
    void unreplaceableTargetKeepsTheConversion_data();
    void unreplaceableTargetKeepsTheConversion();
    void stoppedConverterTakesItsChildrenAlong();
    void fullDiskIsNamed();
    void killedSavesLeaveNothingAfterTheNextSave();
    void usersFilesNamedLikeScratchStay();
    void childSave();
    void pluginRemovedWhileConvertingLivesUntilItsEnd();
    void cleanup();

private:
    static int runOnJobThread(const std::function<int()>& conversion);
    static int saveOnJobThread(const QString& target);
    static int loadOnJobThread(const QString& source);
    static QVector<QVector<unsigned char>> openedLayers(int count);
    PluginBase* install(const QString& folder);
    // A plug-in for suffix whose converter is the shell script.
    PluginBase* installScript(const QString& suffix, const QByteArray& script);
    // Packs and installs the converter this build makes, for "qfs".
    PluginBase* installKestrano(const QString& name);

    QTemporaryDir work;
    SlicedScene scene;
    static constexpr int layers = 5;
    static constexpr qint64 kConversionWaitMs = 5 * 60 * 1000;
    static constexpr int kConversionStillRunning = -999;
};

void TestPluginSlicerDeal::initTestCase()
{
    QVERIFY(work.isValid());
    scene.setUp();
    qputenv("XDG_DATA_HOME", work.filePath("data").toUtf8()); // the trash
    // A printer the converter knows; the middle file names it.
    scene.resetPrinter(QStringLiteral("Kestrano Lumora Tovern"));
    scene.install(std::make_unique<LitLayerSource>(layers, 64, 40));
    QDir().mkpath(ConfigSet::getInstance()->getPath(9, QString()));
}

// Runs one conversion on a pool thread while this thread runs the converter.
// A busy machine may take minutes; one that has not ended after that is
// cancelled and waited for, so that no conversion outlives its test (the
// program would hang at exit waiting for the pool).
int TestPluginSlicerDeal::runOnJobThread(const std::function<int()>& conversion)
{
    QFuture<int> done = QtConcurrent::run(conversion);
    QElapsedTimer clock;
    clock.start();
    while (!done.isFinished() && clock.elapsed() < kConversionWaitMs)
        QTest::qWait(50);
    if (done.isFinished())
        return done.result();
    PluginSlicerDeal::getInstance()->cancelRequested = true;
    while (!done.isFinished())
        QTest::qWait(50);
    return kConversionStillRunning;
}

int TestPluginSlicerDeal::saveOnJobThread(const QString& target)
{
    PluginSlicerDeal* deal = PluginSlicerDeal::getInstance();
    deal->cancelRequested = false;
    deal->errorText.clear();
    return runOnJobThread([deal, target]() { return deal->save(target); });
}

int TestPluginSlicerDeal::loadOnJobThread(const QString& source)
{
    PluginSlicerDeal* deal = PluginSlicerDeal::getInstance();
    deal->errorText.clear();
    return runOnJobThread([deal, source]() { return deal->load(source, nullptr); });
}

QVector<QVector<unsigned char>> TestPluginSlicerDeal::openedLayers(int count)
{
    QVector<QVector<unsigned char>> out;
    for (int i = 0; i < count; ++i) {
        QVector<unsigned char> data;
        ZelDlp::getInstance()->getLayerImageDataSlot(i, data);
        out << data;
    }
    return out;
}

PluginBase* TestPluginSlicerDeal::install(const QString& folder)
{
    PluginManager* manager = PluginManager::getInstance().data();
    const int before = manager->pluginMap().size();
    if (!packPluginFolder(folder))
        return nullptr;
    if (!manager->loadPlugin(folder + QStringLiteral(".VXplugin"), ExecutablePlugin::ProgressCallback()))
        return nullptr;
    if (manager->pluginMap().size() != before + 1)
        return nullptr;
    // Printer tables follow the printer of the moment.
    manager->updateMachineSuffixSlot(CurrentMachinePara::getInstance()->machineType);
    for (PluginBase* p : manager->pluginMap())
        if (QFileInfo(p->pluginPath).fileName() == QFileInfo(folder).fileName())
            return p;
    return nullptr;
}

PluginBase* TestPluginSlicerDeal::installScript(const QString& suffix, const QByteArray& script)
{
    const QString folder = work.filePath("authoring/" + suffix);
    if (!PluginFolders::writeManifest(folder, PluginFolders::converterManifest(suffix + "_plugin", suffix, "convert.sh"))
        || !PluginFolders::writeScript(folder + "/convert.sh", script))
        return nullptr;
    return install(folder);
}

PluginBase* TestPluginSlicerDeal::installKestrano(const QString& name)
{
    const QString source = work.filePath("authoring/" + name);
    if (!PluginFolders::writeManifest(source, PluginFolders::converterManifest(name + "_plugin", "qfs",
                                                                               "bin/KestranoPlugin"))
        || !QDir().mkpath(source + "/bin") || !QFile::copy(KESTRANO_PLUGIN_PATH, source + "/bin/KestranoPlugin"))
        return nullptr;
    return install(source);
}

namespace {
// Whether the process is gone; one that has ended but was not reaped yet
// counts as gone.
bool processGone(qint64 pid)
{
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray fields = stat.readAll();
    const int end = fields.lastIndexOf(')');
    return end >= 0 && fields.mid(end + 2, 1) == "Z";
}

// The running processes whose command line names path.
QList<qint64> processesNaming(const QString& path)
{
    QList<qint64> found;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QFile cmdline("/proc/" + entry + "/cmdline");
        if (number && !processGone(pid) && cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(path.toUtf8()))
            found << pid;
    }
    return found;
}

// The processes of a process group that have not ended, one line each
// ("pid state command line"), to name a survivor when a kill missed it.
QStringList processesOfGroup(pid_t group)
{
    QStringList found;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QFile stat("/proc/" + entry + "/stat");
        if (!number || processGone(pid) || !stat.open(QIODevice::ReadOnly))
            continue;
        // After the command's name in brackets: state, parent, group.
        const QByteArray fields = stat.readAll();
        const QList<QByteArray> after = fields.mid(fields.lastIndexOf(')') + 2).split(' ');
        if (after.size() < 3 || after.at(2).toLongLong() != group)
            continue;
        QFile cmdline("/proc/" + entry + "/cmdline");
        cmdline.open(QIODevice::ReadOnly);
        found << QString("%1 %2 %3").arg(pid).arg(QString(after.at(0)),
                                                 QString(cmdline.readAll().replace('\0', ' ')));
    }
    return found;
}

// The program saving in a child process, as a user's program would, in a
// process group of its own. A kill of the group takes along every process
// the save forked that has not yet run its program: such a copy still holds
// the scratch file's lock (its descriptors close only when it runs its
// program) and the test's output pipe, and would outlive the kill.
class SavingChild : public QProcess
{
public:
    SavingChild() : parentPid(::getpid()) {}
    void startSaving() { start(QCoreApplication::applicationFilePath(), {"childSave"}); }
    pid_t group() const { return pid_t(processId()); }
    void killGroup() const { ::kill(-group(), SIGKILL); }

protected:
    void setupChildProcess() override
    {
        // Only calls that are safe between fork and exec.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parentPid)
            ::_exit(127);
    }

private:
    pid_t parentPid;
};

const char* const kChildSaveTarget = "VOLMIRAX_CHILD_SAVE_TARGET";
} // namespace

void TestPluginSlicerDeal::packageInstallsBesideNothing()
{
    const QString source = work.filePath("authoring/kestrano");
    QVERIFY(PluginFolders::writeManifest(source, PluginFolders::converterManifest("kestrano_plugin", "qfs",
                                                                                  "bin/KestranoPlugin")));
    QVERIFY(QDir().mkpath(source + "/bin"));
    QVERIFY(QFile::copy(KESTRANO_PLUGIN_PATH, source + "/bin/KestranoPlugin"));
    QVERIFY(packPluginFolder(source));
    // The package alone, in a folder of the user's that holds a folder of
    // the package's name.
    const QString downloads = work.filePath("downloads");
    QVERIFY(QDir().mkpath(downloads + "/kestrano/mine"));
    QVERIFY(QFile::copy(source + ".VXplugin", downloads + "/kestrano.VXplugin"));

    PluginManager* manager = PluginManager::getInstance().data();
    QVERIFY(manager->loadPlugin(downloads + "/kestrano.VXplugin", ExecutablePlugin::ProgressCallback()));
    QCOMPARE(manager->pluginMap().size(), 1);
    PluginBase* plugin = manager->pluginMap().first();
    QCOMPARE(plugin->pluginPath, ConfigSet::getInstance()->getPath(9, QString()) + "kestrano");
    QVERIFY(plugin->valid);
    QCOMPARE(plugin->uuid, producerIdentifier("kestrano"));
    QVERIFY(QFileInfo(plugin->pluginPath + "/bin/KestranoPlugin").isExecutable());
    QCOMPARE(QDir(downloads).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList({"kestrano", "kestrano.VXplugin"}));
    QVERIFY(QFileInfo::exists(downloads + "/kestrano/mine"));
    QVERIFY(PluginSlicerDeal::getInstance()->suffixList.contains("qfs"));
}

void TestPluginSlicerDeal::saveAndOpenGoThroughTheConverter_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::newRow("blanks") << "out dir" << "part one.qfs";
    // As many bytes as a folder takes: the scratch files beside it, named
    // after it, must still fit.
    QString longest;
    const auto fits = [&](const QString& more) { return (longest + more + ".qfs").toUtf8().size() <= 255; };
    while (fits(QStringLiteral("Wü son \u6a21\u578b ")))
        longest += QStringLiteral("Wü son \u6a21\u578b ");
    while (fits("x"))
        longest += "x";
    QTest::newRow("longest name") << "long" << longest + ".qfs";
}

void TestPluginSlicerDeal::saveAndOpenGoThroughTheConverter()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    PluginManager* manager = PluginManager::getInstance().data();
    QVERIFY(manager->findPlugin(PluginManager::CommandSave, "x.qfs"));
    QCOMPARE(MeshLoaderProxy::getInstance()->loaderForPath("x.qfs"), PluginSlicerDeal::getInstance());

    // What the converter gives back when run by hand on the program's own
    // middle file: the plug-in's round trip must show exactly that.
    const QString reference = work.filePath("reference.gf");
    QCOMPARE(scene.save(*ZelDlp::getInstance(), reference), 0);
    QCOMPARE(QProcess::execute(KESTRANO_PLUGIN_PATH, {reference, work.filePath("reference.qfs")}), 0);
    QCOMPARE(QProcess::execute(KESTRANO_PLUGIN_PATH, {work.filePath("reference.qfs"), work.filePath("back.gf")}), 0);
    QCOMPARE(ZelDlp::getInstance()->load(work.filePath("back.gf"), nullptr), 0);
    SlicedScene::dropLoadedModel(*ZelDlp::getInstance());
    const QVector<QVector<unsigned char>> expected = openedLayers(layers);
    QVERIFY(!expected.first().isEmpty());

    const QString target = work.filePath(folder + "/" + name);
    QVERIFY(QDir().mkpath(work.filePath(folder)));
    QCOMPARE(saveOnJobThread(target), 0);
    QCOMPARE(PluginSlicerDeal::getInstance()->errorText, QString());
    QVERIFY(QFileInfo(target).size() > 0);
    QCOMPARE(QDir(work.filePath(folder)).entryList(QDir::Files | QDir::Hidden), QStringList({name}));

    QCOMPARE(loadOnJobThread(target), 0);
    int count = 0;
    ZelDlp::getInstance()->paintPreviewLayerCnt(count);
    QCOMPARE(count, layers);
    const QVector<QVector<unsigned char>> got = openedLayers(layers);
    QCOMPARE(got, expected);
    // The middle file of the open lies in a folder of the program's own.
    const QString middle = PluginSlicerDeal::getInstance()->loadedMiddleFile;
    QVERIFY(QFileInfo::exists(middle));
    QVERIFY(!middle.startsWith(work.path()));
    delete static_cast<Model*>(PluginSlicerDeal::getInstance()->result);
    PluginSlicerDeal::getInstance()->result = nullptr;
}

// After slicing, the export dialog lists the printer's own slice files and
// the plug-in's save format.
void TestPluginSlicerDeal::exportDialogOffersThePluginFormats()
{
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    m->bPluginSupport = true;
    m->defaultSlicerExport = QStringList{"Slice files(*.vxr *.zeldlp)", "VXR(*.vxr)", "All files(*.*)"};
    PluginManager::getInstance()->updateMachineSuffixSlot(m->machineType);
    SlicerJob::getInstance()->fillPreviewSummary();
    QCOMPARE(scene.preview->printSummary().previewSaveFilter,
             QString("Slice files(*.vxr *.zeldlp *.qfs);;VXR(*.vxr);;kestrano_plugin files(*.qfs);;All files(*.*)"));
    QVERIFY(MyFileDialog::getInstance()->exportFilter().contains("kestrano_plugin files(*.qfs)"));
    m->bPluginSupport = false;
}

// A manifest that names its format in capitals: files of that format in
// either case go through the plug-in, and saving one works.
void TestPluginSlicerDeal::suffixInCapitalsReachesThePlugin()
{
    QVERIFY(installScript("QUP", "echo converted > \"$2\""));
    MeshLoaderProxy* loaders = MeshLoaderProxy::getInstance();
    QCOMPARE(loaders->loaderForPath("/out/part.qup"), PluginSlicerDeal::getInstance());
    QCOMPARE(loaders->loaderForPath("/out/PART.QUP"), PluginSlicerDeal::getInstance());
    const QString outDir = work.filePath("capitals");
    QVERIFY(QDir().mkpath(outDir));
    QCOMPARE(saveOnJobThread(outDir + "/part.qup"), 0);
    QCOMPARE(SlicedScene::bytesOf(outDir + "/part.qup"), QByteArray("converted\n"));
}

void TestPluginSlicerDeal::failingConverterSavesNothing_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("timeoutMs");
    QTest::newRow("crash") << "qcr" << QByteArray("kill -SEGV $$") << "stopped unexpectedly" << 20000;
    QTest::newRow("non-zero exit") << "qfl" << QByteArray("echo half > \"$2\"\nexit 3") << "exit code 3" << 20000;
    QTest::newRow("time-out") << "qhg" << QByteArray("exec sleep 3600")
                              << "did not finish within 1.5 seconds and was stopped" << 1500;
    QTest::newRow("no output") << "qno" << QByteArray("exit 0") << "wrote no file" << 20000;
    QTest::newRow("not startable") << "qns" << QByteArray() << "stopped unexpectedly" << 20000;
}

void TestPluginSlicerDeal::failingConverterSavesNothing()
{
    QFETCH(QString, suffix);
    QFETCH(QByteArray, script);
    QFETCH(QString, message);
    QFETCH(int, timeoutMs);
    const QString folder = work.filePath("authoring/" + suffix);
    QVERIFY(PluginFolders::writeManifest(folder, PluginFolders::converterManifest(suffix + "_plugin", suffix,
                                                                                  "convert.sh")));
    if (script.isEmpty())
        QVERIFY(PluginFolders::writeFile(folder + "/convert.sh", "not a program")); // no "#!" line
    else
        QVERIFY(PluginFolders::writeScript(folder + "/convert.sh", script));
    QVERIFY(install(folder));

    const QString outDir = work.filePath("fail-" + suffix);
    QVERIFY(QDir().mkpath(outDir));
    const QString target = outDir + "/part." + suffix;
    QVERIFY(PluginFolders::writeFile(target, "the user's earlier file"));
    PluginSlicerDeal::getInstance()->converterTimeoutMs = timeoutMs;
    QCOMPARE(saveOnJobThread(target), MeshLoaderBase::errOwnMessage);
    PluginSlicerDeal::getInstance()->converterTimeoutMs = 10 * 60 * 1000;
    QVERIFY2(PluginSlicerDeal::getInstance()->errorText.contains(message),
             qPrintable(PluginSlicerDeal::getInstance()->errorText));
    QCOMPARE(QDir(outDir).entryList(QDir::Files | QDir::Hidden), QStringList({"part." + suffix}));
    QCOMPARE(SlicedScene::bytesOf(target), QByteArray("the user's earlier file"));
}

// The user's cancel kills the converter (the hanging one of the table
// above); nothing is claimed as saved and the earlier file stays.
void TestPluginSlicerDeal::cancelStopsTheConverter()
{
    const QString outDir = work.filePath("cancel");
    QVERIFY(QDir().mkpath(outDir));
    const QString target = outDir + "/part.qhg";
    QVERIFY(PluginFolders::writeFile(target, "the user's earlier file"));
    PluginSlicerDeal* deal = PluginSlicerDeal::getInstance();
    deal->cancelRequested = false;
    deal->errorText.clear();
    QFuture<int> done = QtConcurrent::run([deal, target]() { return deal->save(target); });
    QTest::qWait(1500);
    QVERIFY(!done.isFinished());
    deal->cancel();
    QTRY_VERIFY(done.isFinished());
    QCOMPARE(done.result(), 0);
    QVERIFY(deal->cancelRequested);
    QCOMPARE(QDir(outDir).entryList(QDir::Files | QDir::Hidden), QStringList({"part.qhg"}));
    QCOMPARE(SlicedScene::bytesOf(target), QByteArray("the user's earlier file"));
    deal->cancelRequested = false;
}

void TestPluginSlicerDeal::cancelledConverterLeavesNothing_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("onTerm");
    QTest::addColumn<bool>("asked");
    // Writes its temporary output the way the real converter does, then hangs.
    QTest::newRow("obeys the request to stop")
        << "qtb" << QByteArray("trap ': > \"$(dirname \"$0\")/asked\"; exit 1' TERM") << true;
    QTest::newRow("ignores it and is killed") << "qti" << QByteArray("trap '' TERM") << false;
}

// A cancel asks the converter to stop before it kills it, and what the
// converter left of its temporary output beside the user's file goes.
void TestPluginSlicerDeal::cancelledConverterLeavesNothing()
{
    QFETCH(QString, suffix);
    QFETCH(QByteArray, onTerm);
    QFETCH(bool, asked);
    PluginBase* plugin = installScript(suffix, onTerm + "\necho partial > \"$2.Ab12Cd\"\nwhile :; do sleep 0.1; done");
    QVERIFY(plugin);
    const QString outDir = work.filePath("stopped-" + suffix);
    QVERIFY(QDir().mkpath(outDir));
    const QString target = outDir + "/part." + suffix;
    QVERIFY(PluginFolders::writeFile(target, "the user's earlier file"));
    PluginSlicerDeal* deal = PluginSlicerDeal::getInstance();
    deal->cancelRequested = false;
    deal->errorText.clear();
    QFuture<int> done = QtConcurrent::run([deal, target]() { return deal->save(target); });
    QTRY_VERIFY(!QDir(outDir).entryList({"*.Ab12Cd"}, QDir::Files | QDir::Hidden).isEmpty());
    deal->cancel();
    QTRY_VERIFY(done.isFinished());
    QCOMPARE(done.result(), 0);
    QCOMPARE(QFileInfo::exists(plugin->pluginPath + "/asked"), asked);
    QCOMPARE(QDir(outDir).entryList(QDir::Files | QDir::Hidden), QStringList({"part." + suffix}));
    QCOMPARE(SlicedScene::bytesOf(target), QByteArray("the user's earlier file"));
    deal->cancelRequested = false;
}

// A target that cannot be replaced (here a folder of that name) is left as
// it is, and the converted file stays where the message says.
void TestPluginSlicerDeal::unreplaceableTargetKeepsTheConversion_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("stem");
    QTest::newRow("short name") << "qrp" << "part";
    QTest::newRow("longest name") << "qrl" << QString(251, QLatin1Char('n'));
}

void TestPluginSlicerDeal::unreplaceableTargetKeepsTheConversion()
{
    QFETCH(QString, suffix);
    QFETCH(QString, stem);
    QVERIFY(installScript(suffix, "echo converted > \"$2\""));
    const QString outDir = work.filePath("unreplaceable-" + suffix);
    const QString target = outDir + "/" + stem + "." + suffix;
    QVERIFY(PluginFolders::writeFile(target + "/inside", "the user's folder"));
    QCOMPARE(saveOnJobThread(target), MeshLoaderBase::errOwnMessage);
    const QString message = PluginSlicerDeal::getInstance()->errorText;
    QVERIFY2(message.contains("kept as"), qPrintable(message));
    const QStringList kept = QDir(outDir).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(kept.size(), 1);
    QVERIFY(message.contains(kept.first()));
    QCOMPARE(SlicedScene::bytesOf(outDir + "/" + kept.first()), QByteArray("converted\n"));
    QCOMPARE(SlicedScene::bytesOf(target + "/inside"), QByteArray("the user's folder"));
}

// A converter stopped at its time-out takes what it started along.
void TestPluginSlicerDeal::stoppedConverterTakesItsChildrenAlong()
{
    PluginBase* plugin = installScript("qch", "sleep 3600 &\necho $! > \"$(dirname \"$0\")/child\"\nexec sleep 3600");
    QVERIFY(plugin);
    const QString outDir = work.filePath("children");
    QVERIFY(QDir().mkpath(outDir));
    PluginSlicerDeal::getInstance()->converterTimeoutMs = 1500;
    QCOMPARE(saveOnJobThread(outDir + "/part.qch"), MeshLoaderBase::errOwnMessage);
    PluginSlicerDeal::getInstance()->converterTimeoutMs = 10 * 60 * 1000;
    const qint64 child = SlicedScene::bytesOf(plugin->pluginPath + "/child").trimmed().toLongLong();
    QVERIFY(child > 0);
    QTRY_VERIFY(processGone(child));
    QCOMPARE(QDir(outDir).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// A save through the converter onto a full disk says so, as every save
// does, and leaves the older file.
void TestPluginSlicerDeal::fullDiskIsNamed()
{
    SmallDisk disk;
    if (!disk.mounted())
        QSKIP("this process may not mount a small disk");
    const QString target = disk.filePath("full.qfs");
    QVERIFY(PluginFolders::writeFile(target, "the user's earlier file"));
    QVERIFY(disk.fill());
    QCOMPARE(saveOnJobThread(target), MeshLoaderBase::errOwnMessage);
    const QString message = PluginSlicerDeal::getInstance()->errorText;
    QVERIFY2(message.contains("disk is full") && message.contains(QDir::toNativeSeparators(disk.path())),
             qPrintable(message));
    QCOMPARE(SlicedScene::bytesOf(target), QByteArray("the user's earlier file"));
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList({".filler", "full.qfs"}));
}

// The program killed at random moments of saves through the converter: the
// converter goes with it, and the next save to the target leaves the
// target alone beside it.
void TestPluginSlicerDeal::killedSavesLeaveNothingAfterTheNextSave()
{
    const QString outDir = work.filePath("killed");
    QVERIFY(QDir().mkpath(outDir));
    const QString target = outDir + "/part.qfs";
    int killedMidway = 0;
    for (int kill = 0; kill < 15; ++kill) {
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kChildSaveTarget, target);
        for (const char* kind : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            environment.insert(kind, home.filePath(kind));
        SavingChild child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.startSaving();
        QVERIFY(child.waitForStarted());
        // Until this save's files show beside the target, then a moment more.
        QTRY_VERIFY(PluginSaveScratch::filesOf(target).size() > 1
                    || child.state() != QProcess::Running);
        QThread::usleep(QRandomGenerator::global()->bounded(200000));
        killedMidway += PluginSaveScratch::filesOf(target).size() > 1 ? 1 : 0;
        const pid_t group = child.group();
        child.killGroup();
        QVERIFY(child.waitForFinished(kPatientWaitMs));
        QTRY_VERIFY2(processesOfGroup(group).isEmpty(), qPrintable(processesOfGroup(group).join("; ")));
    }
    QVERIFY(killedMidway > 0);
    // No converter outlives the program.
    QTRY_VERIFY(processesNaming(outDir).isEmpty());
    QCOMPARE(saveOnJobThread(target), 0);
    QCOMPARE(QDir(outDir).entryList(QDir::Files | QDir::Hidden), QStringList({"part.qfs"}));
}

// Run as a child by the test above: installs the converter and saves
// through it until it is killed.
// Hidden files of the user's named like a save's scratch files, with no
// save's lock among them, are no leftovers: the next save keeps them.
void TestPluginSlicerDeal::usersFilesNamedLikeScratchStay()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("plate.qfs"));
    const QString mine = dir.filePath(QStringLiteral(".plate.qfs.backup.old"));
    {
        QFile file(mine);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("mine");
    }
    {
        PluginSaveScratch scratch(target);
        QVERIFY(scratch.create());
    }
    QFile file(mine);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("mine"));
}

void TestPluginSlicerDeal::childSave()
{
    const QString target = qEnvironmentVariable(kChildSaveTarget);
    if (target.isEmpty())
        QSKIP("runs only as the child of a test");
    QVERIFY(installKestrano("kestrano"));
    for (;;)
        saveOnJobThread(target);
}

// The user removes the plug-in while it converts: the conversion keeps its
// plug-in to the end, and only then does the plug-in go with its folder.
void TestPluginSlicerDeal::pluginRemovedWhileConvertingLivesUntilItsEnd()
{
    PluginBase* plugin = installScript("qrm", "here=\"$(dirname \"$0\")\"\n: > \"$here/started\"\n"
                                              "while [ ! -e \"$here/go\" ]; do sleep 0.05; done\n"
                                              "echo converted > \"$2\"");
    QVERIFY(plugin);
    const QString folder = plugin->pluginPath;
    const QPointer<PluginBase> watched(plugin);
    const QString outDir = work.filePath("removed");
    QVERIFY(QDir().mkpath(outDir));
    const QString target = outDir + "/part.qrm";
    PluginSlicerDeal* deal = PluginSlicerDeal::getInstance();
    deal->cancelRequested = false;
    deal->errorText.clear();
    QFuture<int> done = QtConcurrent::run([deal, target]() { return deal->save(target); });
    QTRY_VERIFY(QFileInfo::exists(folder + "/started"));
    PluginManager::getInstance()->removePlugin(plugin, true);
    QVERIFY(!PluginManager::getInstance()->pluginMap().values().contains(plugin));
    QVERIFY(watched);
    QVERIFY(PluginFolders::writeFile(folder + "/go", ""));
    QTRY_VERIFY(done.isFinished());
    QCOMPARE(done.result(), 0);
    QCOMPARE(SlicedScene::bytesOf(target), QByteArray("converted\n"));
    QTRY_VERIFY(!watched);
    QVERIFY(!QFileInfo::exists(folder));
}

// A test that failed while its save still ran would hand the next test a
// converter in mid-run: stop it here and wait until the pool is empty (with
// events delivered, as the save may wait on this thread).
void TestPluginSlicerDeal::cleanup()
{
    PluginSlicerDeal* deal = PluginSlicerDeal::getInstance();
    if (QThreadPool::globalInstance()->activeThreadCount() > 0) {
        deal->cancel();
        QTRY_COMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
    }
    deal->cancelRequested = false;
}

QTEST_MAIN(TestPluginSlicerDeal)
#include "tst_PluginSlicerDeal.moc"
