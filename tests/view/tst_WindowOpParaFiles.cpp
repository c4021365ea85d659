/*
 * Drives the shared WindowOpPara object through opening, saving, progress text, link commands and
 * closing, and checks what reaches the message dialog, the scene and the recording doubles.
 * initTestCase() installs the doubles once, init() resets the build volume and most of the records
 * before each case, and cleanup() lets the job queue run dry before it removes the models. A load
 * runs as a job on JobSequence and ends on the GUI thread, so the tests wait for an idle queue and
 * then let the event loop turn before they look at the scene. The view, the dialog and the scene
 * are singletons, so a change made there lasts until init(), cleanup() or the test itself undoes
 * it.
 */
#include <QDataStream>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include "common/PatientWaits.h"
#include <QTest>
#include <QThread>

#include "common/FileSizeLimit.h"

#include "core/Model.h"
#include "core/ModelSet.h"
#include "formats/support/SlicedScene.h"
#include "io/MeshLoaderProxy.h"
#include "jobs/Job.h"
#include "jobs/JobSequence.h"
#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"
#include "tools/ToolsProxy.h"
#include "ui/DialogManage.h"
#include "ui/MyMessageDialog.h"
#include "view/support/ViewDoubles.h"
#include "view/WindowOpPara.h"

#include <QSemaphore>

#include <atomic>
#include <memory>

namespace {
// A closed box of the given size as a binary STL file.
void writeBoxStl(const QString& path, const QVector3D& size)
{
    const float x = size.x(), y = size.y(), z = size.z();
    // Corners 0 to 3 run round the bottom at z = 0 and corners 4 to 7 follow the same order at the
    // top, so corner i + 4 lies straight above corner i.
    const QVector3D c[8] = {{0, 0, 0}, {x, 0, 0}, {x, y, 0}, {0, y, 0}, {0, 0, z}, {x, 0, z}, {x, y, z}, {0, y, z}};
    // Two triangles for each of the six sides, wound so that their normals point outwards. For {0,
    // 2, 1} the edges are (x, y, 0) and (x, 0, 0); their cross product points to -z, out of the
    // bottom.
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    QFile file(path);
    // A failed QVERIFY records the failure and returns from this helper only; the calling test
    // goes on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QDataStream out(&file);
    // By default QDataStream writes big-endian numbers and widens a float to 64 bits. Binary STL
    // holds little-endian 32-bit values, so both settings must come before the first number.
    out.setByteOrder(QDataStream::LittleEndian);
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    // The 80 header bytes are free text, and blanks keep them from starting with "solid", the word
    // that opens a text STL. writeRawData() adds no length prefix, which streaming the QByteArray
    // would do.
    out.writeRawData(QByteArray(80, ' ').constData(), 80);
    // The triangle count is followed by 12 records of 50 bytes, each made of 12 floats and a
    // 16-bit word. The whole file is 80 + 4 + 600 = 684 bytes long.
    out << quint32(12);
    for (const auto& face : faces) {
        const QVector3D normal = QVector3D::normal(c[face[0]], c[face[1]], c[face[2]]);
        out << normal.x() << normal.y() << normal.z();
        for (int corner : face)
            out << c[corner].x() << c[corner].y() << c[corner].z();
        // The attribute word closes each record; without it a reader would look for the next
        // triangle two bytes too far on.
        out << quint16(0);
    }
}

// Replaces whatever the file held before. The data is flushed and the file closed when the local
// QFile goes out of scope, so the path can be handed on at once.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened and an empty one both give an empty array, so a match with known
// bytes also proves that the file is there.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Counts by flag and not by list size, because a model marked as deleted can stay in the set until
// deleteMarkedModels() takes it out.
int liveModelCount()
{
    int count = 0;
    for (const Model* model : ModelSet::getInstance()->models())
        count += model->_m_deleted ? 0 : 1;
    return count;
}

// Runs the event loop while it waits, so that work a job hands to the GUI thread can be done; a
// plain blocking wait would hold it up. The result is false if the queue is still busy at the time
// limit. Signals queued by the last job may still be pending afterwards, hence the QTRY checks or
// processEvents() that follow in the tests.
bool loadsFinished()
{
    return QTest::qWaitFor([] { return JobSequence::getInstance()->isIdle(); }, kPatientWaitMs);
}

// Holds the job queue until opened, so that requests queue up behind it.
class GateJob : public Job
{
public:
    GateJob() { name = QStringLiteral("gate"); }
    // The semaphore starts with no permits, so the thread that runs the job blocks here until the
    // test calls release().
    void exec() override { gate.acquire(); }
    QSemaphore gate;
};

// Queued behind a load: how many models the plate had when it ran.
class SceneCountJob : public Job
{
public:
    // Takes its sample in the queue's own order, after the load ahead of it and before the test
    // looks at the scene.
    void exec() override { seen = liveModelCount(); }
    // Atomic because the job writes it and the test reads it from its own thread. The -1 tells a
    // job that never ran from one that found an empty plate.
    std::atomic<int> seen{-1};
};

// The callback is a plain function with no captures, so it leaves what it learned in these
// variables. A test has to clear callerSaw before it saves, or an earlier outcome would satisfy
// its check.
bool callerSaw = false;
bool callerSawFailure = false;
// Keeps the caller's pointer as it came back, so that a test can compare it with the one it gave
// to saveFile().
void* callerData = nullptr;
void rememberCaller(const FileRequestOutcome& outcome)
{
    callerSaw = true;
    callerSawFailure = !outcome.succeeded();
    callerData = outcome.callerData;
}
} // namespace

// Opening and saving files through the view state, the progress line, the
// commands behind message links and closing the program.
class TestWindowOpParaFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test calls init() and cleanup() around each row of a data-driven test as well, so one row
    // does not see the models of another.
    void init();
    void cleanup();

    // A slot ending in _data fills the table for the test of the same name, which then runs once
    // per row and reads its columns with QFETCH.
    void fileUrlIsRecordedWholeAndLoadedAsPath_data();
    void fileUrlIsRecordedWholeAndLoadedAsPath();
    void settingsFileAsksBeforeImporting();
    void settingsSuffixInCapitalsIsImportedToo();
    void pluginPackageAsksBeforeInstalling();
    void missingFileShowsMessage_data();
    void missingFileShowsMessage();
    void brokenModelFileShowsMessageAndLeavesScene();
    void loadedModelJoinsSceneAndIsRemembered();
    void modelSizeAgainstBuildVolume_data();
    void modelSizeAgainstBuildVolume();
    void batchOfLoadsIsLaidOutOnce();
    void modelOverPreview_data();
    void modelOverPreview();
    void failedSliceSaveShowsMessageAndKeepsOldFile();
    void cancelledSliceSaveShowsMessageAndKeepsOldFile();
    void progressValue_data();
    void progressValue();
    void progressInstructions();
    void linkCommands_data();
    void linkCommands();
    void inchImportScalesTheNamedModel();
    void pathsForQml_data();
    void pathsForQml();
    void revealNeedsAnExistingFile();
    void closingWithEmptySceneAsksNothingAndKeepsState();
    void closingWithModelsAsksFirst_data();
    void closingWithModelsAsksFirst();

private:
    // Lives as long as the test object, so files written by one test are still there for the next.
    // Names that must not exist, such as "absent.stl", are therefore written by no test.
    QTemporaryDir dir;
    SlicedScene scene;
    RecordingRecorder recorder;
    RecordingRecentFiles recent;
    RecordingPlugins plugins;
    std::unique_ptr<CountingOp> autoLayout;
    std::unique_ptr<CountingOp> autoScale;
    std::unique_ptr<CountingOp> scale;
};

void TestWindowOpParaFiles::initTestCase()
{
    scene.setUp();
    // The ports are given the addresses of members and stay installed for all the tests; between
    // tests the records are emptied and the doubles themselves stay.
    CommandRecorderPort::install(&recorder);
    RecentFilesPort::install(&recent);
    PluginCatalogPort::install(&plugins);
    // Each of these collects the request strings sent to the operation whose name it is given
    // here.
    autoLayout.reset(new CountingOp("autoLayout"));
    autoScale.reset(new CountingOp("autoScale"));
    scale.reset(new CountingOp("scale"));
}

void TestWindowOpParaFiles::init()
{
    // Fixes the build volume that the limits in modelSizeAgainstBuildVolume_data() are written
    // for. The machine settings are shared, so they are set afresh for each row.
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    m->machineWidth = 100;
    m->machineDepth = 60;
    m->machineHeight = 150;
    m->bBuildAreaOffsetEnable = false;
    // A test that stopped early in the preview would otherwise pass that mode on to the next one.
    WindowOpPara::getInstance()->setUiMode(QStringLiteral("model"));
    recorder.lines.clear();
    recent.paths.clear();
    autoLayout->requests.clear();
    autoScale->requests.clear();
    scale->requests.clear();
    // Many tests take a visible dialog as proof of a message, so one left open by the previous
    // test has to be hidden first.
    MyMessageDialog::getInstance()->setVisible(false);
}

void TestWindowOpParaFiles::cleanup()
{
    // The order matters: a load still under way could add its model after the scene had been
    // emptied, so the queue and its pending events come first.
    QVERIFY(loadsFinished());
    QCoreApplication::processEvents();
    ModelSet::getInstance()->markAllDeleted();
    ModelSet::getInstance()->deleteMarkedModels();
    // The view may still point at a model that has just been removed; clearing both pointers keeps
    // the next test from reaching it.
    WindowOpPara::getInstance()->currentModel = nullptr;
    WindowOpPara::getInstance()->motionModel = nullptr;
}

void TestWindowOpParaFiles::fileUrlIsRecordedWholeAndLoadedAsPath_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain name") << "url.stl";
    // QUrl::toString() leaves a blank as it is instead of writing %20, so this row sends
    // loadFile() a URL with a real blank in it.
    QTest::newRow("name with a blank") << "my part.stl";
}

void TestWindowOpParaFiles::fileUrlIsRecordedWholeAndLoadedAsPath()
{
    QFETCH(QString, name);
    const QString path = dir.filePath(name);
    writeBoxStl(path, QVector3D(10, 10, 10));
    const QString url = QUrl::fromLocalFile(path).toString();
    // Guards the test's own input: with a plain path the comparisons below would hold even if no
    // URL were converted.
    QVERIFY(url.startsWith("file:///"));
    WindowOpPara* view = WindowOpPara::getInstance();
    view->loadFile(url);
    // The recorder gets the URL just as it came in, while lastFilePath holds the local path. Both
    // are set by the time loadFile() returns, before the test waits for the load.
    QCOMPARE(recorder.lines.value(0), qMakePair(QString("@openFile"), url));
    QCOMPARE(view->lastFilePath, path);
    QVERIFY(loadsFinished());
    QTRY_COMPARE(liveModelCount(), 1);
    QVERIFY(!MyMessageDialog::getInstance()->getVisible());
}

void TestWindowOpParaFiles::settingsFileAsksBeforeImporting()
{
    const QString path = dir.filePath("printer.cfg");
    writeFile(path, "layerHeight:0.1\n");
    WindowOpPara* view = WindowOpPara::getInstance();
    MyMessageDialog* box = MyMessageDialog::getInstance();
    // This signal serves as the sign that settings were merged: none after reject(), one after
    // accept().
    QSignalSpy merged(ConfigSet::getInstance(), &ConfigSet::changeMachineSig);

    view->loadFile(path);
    QVERIFY(box->getVisible());
    QCOMPARE(box->getTitle(), QString("Import Settings"));
    QVERIFY(box->getMessage().contains("printer.cfg"));
    box->reject();
    QCOMPARE(merged.count(), 0);

    // The same file is offered again after the refusal, which must raise the question anew.
    view->loadFile(path);
    box->accept();
    // The merge is done inside accept(), so the count can be checked without waiting.
    QCOMPARE(merged.count(), 1);
    QCOMPARE(view->progressText, QString("Successful merge configuration!"));
}

// The loaders know no "cfg" and would call the file's suffix unsupported.
void TestWindowOpParaFiles::settingsSuffixInCapitalsIsImportedToo()
{
    const QString path = dir.filePath("PRINTER.CFG");
    writeFile(path, "layerHeight:0.1\n");
    QSignalSpy merged(ConfigSet::getInstance(), &ConfigSet::changeMachineSig);
    WindowOpPara::getInstance()->loadFile(path);
    MyMessageDialog* box = MyMessageDialog::getInstance();
    QVERIFY(box->getVisible());
    QCOMPARE(box->getTitle(), QString("Import Settings"));
    // The suffix is matched without regard to case, but the message keeps the spelling of the
    // file's own name.
    QVERIFY(box->getMessage().contains("PRINTER.CFG"));
    box->accept();
    QCOMPARE(merged.count(), 1);
}

void TestWindowOpParaFiles::pluginPackageAsksBeforeInstalling()
{
    const QString path = dir.filePath("tool.VXplugin");
    // No real archive is needed, since the plug-in double only has to note the path it is handed.
    writeFile(path, "PK");
    // init() does not reset the plug-in double, so the test clears its records itself.
    plugins.packages.clear();
    plugins.pageShown = false;
    MyMessageDialog* box = MyMessageDialog::getInstance();
    WindowOpPara::getInstance()->loadFile(path);
    QCOMPARE(box->getTitle(), QString("Install Plugin"));
    box->reject();
    QVERIFY(plugins.packages.isEmpty());

    WindowOpPara::getInstance()->loadFile(path);
    box->accept();
    QCOMPARE(plugins.packages, QStringList{path});
    QVERIFY(plugins.pageShown);
}

void TestWindowOpParaFiles::missingFileShowsMessage_data()
{
    // One row for each route a file can take: models go to a loader, while settings and plug-in
    // packages ask a question first. An absent file has to be noticed before those questions, so
    // all three rows expect the title "Open File".
    QTest::addColumn<QString>("name");
    QTest::newRow("model") << "absent.stl";
    QTest::newRow("settings") << "absent.cfg";
    QTest::newRow("plug-in package") << "absent.VXplugin";
}

void TestWindowOpParaFiles::missingFileShowsMessage()
{
    QFETCH(QString, name);
    // Gives the final count a meaning: 0 would show that the failed open had cleared the plate, 2
    // that an empty model had joined it.
    ModelSet::getInstance()->addModel(new Model("kept.stl"));
    WindowOpPara::getInstance()->loadFile(dir.filePath(name));
    MyMessageDialog* box = MyMessageDialog::getInstance();
    // Checked without waiting, because the message is already up when loadFile() returns.
    QVERIFY(box->getVisible());
    QCOMPARE(box->getTitle(), QString("Open File"));
    QVERIFY(box->getMessage().contains(name));
    QVERIFY(loadsFinished());
    QCoreApplication::processEvents();
    QCOMPARE(liveModelCount(), 1);
}

void TestWindowOpParaFiles::brokenModelFileShowsMessageAndLeavesScene()
{
    const QString path = dir.filePath("broken.stl");
    // A binary header that promises far more triangles than follow.
    QByteArray bytes(80, ' ');
    // A little-endian count of 65535. The explicit length is needed because the literal would
    // otherwise end at its first zero byte. The 60 bytes added next hold one whole 50-byte record
    // and a fifth of another.
    bytes.append("\xff\xff\x00\x00", 4);
    bytes.append(QByteArray(60, '\0'));
    writeFile(path, bytes);
    ModelSet::getInstance()->addModel(new Model("kept.stl"));
    QSignalSpy loaded(WindowOpPara::getInstance(), &WindowOpPara::modelLoaded_Sig);

    WindowOpPara::getInstance()->loadFile(path);
    QVERIFY(loadsFinished());
    MyMessageDialog* box = MyMessageDialog::getInstance();
    // The damage shows only while the job reads the file, so the message reaches the GUI thread
    // later than the one for an absent file and has to be polled for.
    QTRY_VERIFY(box->getVisible());
    QCOMPARE(box->getTitle(), QString("Open File"));
    QVERIFY(box->getMessage().contains("broken.stl"));
    QCOMPARE(liveModelCount(), 1);
    // A failed load is neither announced nor added to the recent files.
    QCOMPARE(loaded.count(), 0);
    QVERIFY(recent.paths.isEmpty());
}

void TestWindowOpParaFiles::loadedModelJoinsSceneAndIsRemembered()
{
    const QString path = dir.filePath("joined.stl");
    writeBoxStl(path, QVector3D(20, 20, 20));
    WindowOpPara* view = WindowOpPara::getInstance();
    // Clears what an earlier test left, because the check for the auto-scale link reads the same
    // text.
    view->setProgressText(QString());
    QSignalSpy loaded(view, &WindowOpPara::modelLoaded_Sig);
    // The scene is the GUI thread's: the loader hands its model over, and
    // the model joins the scene there, never on the loader's thread.
    QThread* joinedOn = nullptr;
    // The direct connection runs the lambda on whichever thread emits. An automatic one would move
    // the call to this object's thread, and the check would pass wherever the signal came from.
    const auto joined = connect(
        view, &WindowOpPara::modelLoaded_Sig, this, [&joinedOn] { joinedOn = QThread::currentThread(); },
        Qt::DirectConnection);

    view->loadFile(path);
    // A job queued behind the load finds its model on the plate.
    SceneCountJob behind;
    // The job lives on the stack, so the queue has to be done with it before this function ends.
    JobSequence::getInstance()->addJob(&behind);
    QVERIFY(loadsFinished());
    QTRY_COMPARE(recent.paths.size(), 1);
    // The lambda refers to a local variable and the view outlives the test, so the connection has
    // to go before the function returns.
    disconnect(joined);
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(joinedOn, QThread::currentThread());
    // The job behind the load already found the model, so a load does not give up its place in the
    // queue until the GUI thread has taken the model over.
    QCOMPARE(behind.seen.load(), 1);
    QCOMPARE(liveModelCount(), 1);
    Model* model = ModelSet::getInstance()->modelAt(0);
    QCOMPARE(view->motionModel, model);
    QCOMPARE(view->motionOffset.z(), 300.0f);
    QCOMPARE(recent.paths.first(), model->_m_name);
    QCOMPARE(ConfigSet::getInstance()->getGlobalConfParaS("lastFileName"), path);
    // A model that fits gets no size message, and the scene's top is known.
    QVERIFY(!view->progressText.contains("@CMD:AUTOSCALE"));
    QCOMPARE(view->maxVisibleHeight, 20.0f);
}

void TestWindowOpParaFiles::modelSizeAgainstBuildVolume_data()
{
    QTest::addColumn<QVector3D>("size");
    QTest::addColumn<QString>("message");
    // The build volume is 100 x 60 x 150.
    QTest::newRow("too small") << QVector3D(4, 20, 20) << "too small";
    // The limit itself still fits: 100 is not more than 100, while the 101 of the next row is.
    QTest::newRow("exactly the build width") << QVector3D(100, 20, 20) << "";
    QTest::newRow("wider than the plate") << QVector3D(101, 20, 20) << "too large";
    // A footprint of 20 x 20 fits the plate, so only the height of 151 against 150 can bring up
    // the message.
    QTest::newRow("taller than the volume") << QVector3D(20, 20, 151) << "too large";
}

void TestWindowOpParaFiles::modelSizeAgainstBuildVolume()
{
    QFETCH(QVector3D, size);
    QFETCH(QString, message);
    const QString path = dir.filePath("sized.stl");
    writeBoxStl(path, size);
    WindowOpPara* view = WindowOpPara::getInstance();
    view->setProgressText(QString());
    view->loadFile(path);
    QVERIFY(loadsFinished());
    // The test takes the entry in the recent files as the sign that the hand-over is complete and
    // reads the model and the text only after it.
    QTRY_COMPARE(recent.paths.size(), 1);
    const Model* model = ModelSet::getInstance()->modelAt(0);
    if (message.isEmpty()) {
        QVERIFY(!view->progressText.contains("@CMD:AUTOSCALE"));
        return;
    }
    QVERIFY2(view->progressText.contains(message), qPrintable(view->progressText));
    // The link carries the id of the model it is about; linkCommands() shows how that argument
    // reaches the auto-scale operation.
    QVERIFY(view->progressText.contains(QStringLiteral("@CMD:AUTOSCALE:%1").arg(model->_m_id)));
}

void TestWindowOpParaFiles::batchOfLoadsIsLaidOutOnce()
{
    ModelSet::getInstance()->addModel(new Model("placed.stl"));
    WindowOpPara* view = WindowOpPara::getInstance();
    // One drop of three files: all three are queued before the first runs.
    GateJob gate;
    // The gate has to be queued before the first load, or that load could finish alone and get a
    // layout of its own.
    JobSequence::getInstance()->addJob(&gate);
    for (const QString name : {"one.stl", "two.stl", "three.stl"}) {
        writeBoxStl(dir.filePath(name), QVector3D(10, 10, 10));
        view->loadFile(dir.filePath(name));
    }
    gate.gate.release();
    QVERIFY(loadsFinished());
    QTRY_COMPARE(recent.paths.size(), 3);
    // The model placed beforehand and the three loaded ones.
    QCOMPARE(liveModelCount(), 4);
    // A layout after each file would have left three entries here.
    QCOMPARE(autoLayout->requests, QStringList{"method|Default"});
}

void TestWindowOpParaFiles::modelOverPreview_data()
{
    QTest::addColumn<bool>("sliceFileOpened");
    QTest::newRow("an opened slice file's preview replaces the scene") << true;
    QTest::newRow("the plate's own slice: the model joins the plate") << false;
}

void TestWindowOpParaFiles::modelOverPreview()
{
    QFETCH(bool, sliceFileOpened);
    auto* previewed = new Model("previewed.stl");
    ModelSet::getInstance()->addModel(previewed);
    WindowOpPara* view = WindowOpPara::getInstance();
    view->setUiMode(QStringLiteral("preview"));
    // The reader is found by the path alone; no opened.zip is ever written. Setting
    // holdsOpenedFile by hand then plays both cases without a real slice file.
    MeshLoaderBase* sliceReader = MeshLoaderProxy::getInstance()->loaderForPath(dir.filePath("opened.zip"));
    QVERIFY(sliceReader);
    sliceReader->holdsOpenedFile = sliceFileOpened;
    writeBoxStl(dir.filePath("replacing.stl"), QVector3D(10, 10, 10));
    view->loadFile(dir.filePath("replacing.stl"));
    QVERIFY(loadsFinished());
    QTRY_COMPARE(recent.paths.size(), 1);
    // A replaced model is marked and not yet freed, so its flag can still be read through the old
    // pointer.
    QCOMPARE(previewed->_m_deleted, sliceFileOpened);
    // With an opened slice file the new model is alone and the mode stays "preview". Otherwise the
    // old and the new model share the plate, which makes 2, and the view goes back to "model".
    QCOMPARE(liveModelCount(), sliceFileOpened ? 1 : 2);
    QCOMPARE(view->uiMode, sliceFileOpened ? QStringLiteral("preview") : QStringLiteral("model"));
    // Leaving the preview lets the reader go of its file again.
    view->setUiMode(QStringLiteral("model"));
    QVERIFY(!sliceReader->holdsOpenedFile);
}

void TestWindowOpParaFiles::failedSliceSaveShowsMessageAndKeepsOldFile()
{
    scene.resetLightOffPrinter(QStringLiteral("Test Printer"));
    scene.slice(6, 48, 30);
    const QString path = dir.filePath("failing.zip");
    // The target exists beforehand, so that an untouched file can be told from a half-written or
    // deleted one.
    writeFile(path, "older file");
    int data = 7;
    callerSaw = false;
    {
        // Writes that fail halfway (a full disk) make the archive fail.
        FileSizeLimit limit(1024);
        // The callback has run by the time saveFile() returns, so the whole save falls within the
        // life of the limit.
        WindowOpPara::getInstance()->saveFile(path, &rememberCaller, &data, true, true);
    }
    QCOMPARE(recorder.lines.value(0), qMakePair(QString("@saveFile"), path));
    QVERIFY(callerSaw);
    QVERIFY(callerSawFailure);
    QCOMPARE(callerData, static_cast<void*>(&data));
    // The message may arrive through the event loop, so pending events are handled before the
    // dialog is looked at.
    QCoreApplication::processEvents();
    MyMessageDialog* box = MyMessageDialog::getInstance();
    QVERIFY(box->getVisible());
    QCOMPARE(box->getTitle(), QString("Save File"));
    QVERIFY(box->getMessage().contains("could not be saved"));
    QCOMPARE(contentOf(path), QByteArray("older file"));
}

void TestWindowOpParaFiles::cancelledSliceSaveShowsMessageAndKeepsOldFile()
{
    scene.resetLightOffPrinter(QStringLiteral("Test Printer"));
    LayerSourceDouble& layers = scene.slice(6, 48, 30);
    // The proxy gives out the same loader that the save to cancelled.zip will use, so a flag set
    // on it reaches the running save.
    MeshLoaderBase* writer = MeshLoaderProxy::getInstance()->loaderForPath("x.zip");
    QVERIFY(writer);
    // The user cancels while the third layer is drawn.
    layers.onRender = [writer](int index) {
        if (index == 2)
            writer->cancelRequested = true;
    };
    const QString path = dir.filePath("cancelled.zip");
    writeFile(path, "older file");
    // The target goes in as a URL, so its conversion to a local path is covered too. No callback
    // is given, and the outcome is read from the dialog.
    WindowOpPara::getInstance()->saveFile(QUrl::fromLocalFile(path).toString(), nullptr, nullptr, true, true);
    QCoreApplication::processEvents();
    MyMessageDialog* box = MyMessageDialog::getInstance();
    QVERIFY(box->getVisible());
    QVERIFY(box->getMessage().contains("cancelled"));
    QCOMPARE(contentOf(path), QByteArray("older file"));
    // The sliced scene is shared by the tests; a hook left in place could cancel the next save as
    // well.
    layers.onRender = nullptr;
}

void TestWindowOpParaFiles::progressValue_data()
{
    QTest::addColumn<float>("before");
    QTest::addColumn<float>("value");
    QTest::addColumn<float>("stored");
    QTest::addColumn<int>("notifies");
    // 50 is read as a percentage and stored as 0.5, while values such as 0.52 are taken as
    // fractions.
    QTest::newRow("percent") << 0.0f << 50.0f << 0.5f << 1;
    // A move of 0.005 is dropped, with nothing stored or signalled; the 0.02 of the next row is
    // kept.
    QTest::newRow("small move dropped") << 0.5f << 0.505f << 0.5f << 0;
    QTest::newRow("hundredth kept") << 0.5f << 0.52f << 0.52f << 1;
    // Zero gets through even when it changes nothing, so listeners hear of each reset.
    QTest::newRow("zero always") << 0.0f << 0.0f << 0.0f << 1;
}

void TestWindowOpParaFiles::progressValue()
{
    QFETCH(float, before);
    QFETCH(float, value);
    QFETCH(float, stored);
    QFETCH(int, notifies);
    WindowOpPara* view = WindowOpPara::getInstance();
    // Written to the field directly, because the setter could drop a starting value as too small a
    // move.
    view->progressVal = before;
    QSignalSpy changed(view, &WindowOpPara::progressVal_Notify);
    view->setProgressValue(value);
    QCOMPARE(view->progressVal, stored);
    QCOMPARE(changed.count(), notifies);
}

void TestWindowOpParaFiles::progressInstructions()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    QSignalSpy text(view, &WindowOpPara::progressText_Notify);
    view->setProgressText(QStringLiteral("shown"));
    QCOMPARE(text.count(), 1);
    // Other instructions are never shown and change nothing.
    view->setProgressText(QStringLiteral("@@:other:5"));
    // A delay instruction without its number is ignored like an unknown one: the text stays and no
    // timer starts.
    view->setProgressText(QStringLiteral("@@:delay"));
    QCOMPARE(view->progressText, QString("shown"));
    QVERIFY(!view->infoTimer.isActive());
    // The last part is the delay in milliseconds before the shown text goes away.
    view->setProgressText(QStringLiteral("@@:delay:5000"));
    QVERIFY(view->infoTimer.isActive());
    QCOMPARE(view->infoTimer.interval(), 5000);
    // A visible text stops the timer.
    view->setProgressText(QStringLiteral("next"));
    // The delay set for the previous text must not cut the new one short.
    QVERIFY(!view->infoTimer.isActive());
    // Letters for the delay read as 0: the text goes at once.
    view->progressVal = 0.4f;
    view->setProgressText(QStringLiteral("@@:delay:soon"));
    // Even a delay of 0 goes through the event loop, hence the polling.
    QTRY_COMPARE(view->progressText, QString());
    QCOMPARE(view->progressVal, 0.0f);
    QVERIFY(!view->infoTimer.isActive());

    // Shows the text and starts its delay in one call; the text is still up right afterwards.
    view->setDisappearProgressText(QStringLiteral("brief"), 20);
    QCOMPARE(view->progressText, QString("brief"));
    QVERIFY(view->infoTimer.isActive());
    QTRY_COMPARE(view->progressText, QString());
    view->setProgressText(QStringLiteral("closed"));
    view->progressVal = 0.3f;
    // Acts at once, without the timer, and resets the bar together with the text.
    view->clearProgress();
    QCOMPARE(view->progressText, QString());
    QCOMPARE(view->progressVal, 0.0f);
    QSignalSpy closed(view, &WindowOpPara::closeProgressSig);
    view->closeProgress();
    QCOMPARE(closed.count(), 1);
}

void TestWindowOpParaFiles::linkCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("autoScales");
    QTest::addColumn<bool>("slicerOptions");
    // A request is noted as "name|value". Auto scale passes no name, so only the bar and the id
    // are left.
    QTest::newRow("auto scale") << "@CMD:AUTOSCALE:3" << QStringList{"|3"} << false;
    QTest::newRow("auto scale of the selection") << "@CMD:AUTOSCALE:-1" << QStringList{"|-1"} << false;
    // Without an id nothing is scaled; the command does not fall back to the selection, which has
    // to be asked for with -1.
    QTest::newRow("auto scale without argument") << "@CMD:AUTOSCALE" << QStringList() << false;
    QTest::newRow("unknown command") << "@CMD:FLY:1" << QStringList() << false;
    QTest::newRow("not a command") << "/tmp/out.zip" << QStringList() << false;
    QTest::newRow("slicer options") << "@CMD:SHOW_SLICER_OPTION" << QStringList() << true;
}

void TestWindowOpParaFiles::linkCommands()
{
    QFETCH(QString, command);
    QFETCH(QStringList, autoScales);
    QFETCH(bool, slicerOptions);
    WindowOpPara* view = WindowOpPara::getInstance();
    DialogManage* dialogs = DialogManage::getInstance();
    // The dialog manager is shared, so a flag left set by an earlier case would spoil the rows
    // that expect false.
    dialogs->setDialogSlicerOptionVisible(false);
    view->setProgressText(QStringLiteral("message with a link"));
    // The result is false for known and unknown commands alike, so what ran has to be read from
    // the records. The message is cleared in each row as well.
    QVERIFY(!view->execCMD(command));
    QCOMPARE(view->progressText, QString());
    QCOMPARE(autoScale->requests, autoScales);
    QCOMPARE(dialogs->dialogSlicerOptionVisible, slicerOptions);
}

void TestWindowOpParaFiles::inchImportScalesTheNamedModel()
{
    auto* inches = new Model("inches.stl");
    ModelSet::getInstance()->addModel(inches);
    WindowOpPara* view = WindowOpPara::getInstance();
    QVERIFY(!view->execCMD(QStringLiteral("@CMD:IMPORT_AS_INCH:%1").arg(inches->_m_id)));
    QCOMPARE(view->currentModel, inches);
    // An inch is 25.4 mm, so a model drawn in inches has to grow to 25.4 times its size, which is
    // 2540 percent.
    QCOMPARE(scale->requests, QStringList{"xyzratio|2540"});
    // The enlarged model needs more room, so a new layout is asked for.
    QCOMPARE(autoLayout->requests, QStringList{"method|Default"});
    // An id no model has leaves no current model.
    view->execCMD(QStringLiteral("@CMD:IMPORT_AS_INCH:%1").arg(inches->_m_id + 100));
    // The outcome of the lookup replaces the old pointer even when nothing is found, so the model
    // chosen before does not stay current.
    QVERIFY(!view->currentModel);
}

void TestWindowOpParaFiles::pathsForQml_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("folder");
    QTest::newRow("unix path") << "/data/out/part.zip" << "file:///data/out/part.zip" << "/data/out";
    // The URL gets forward slashes, while the folder keeps the backslashes it came with.
    QTest::newRow("windows path") << "C:\\out\\part.zip" << "file://C:/out/part.zip" << "C:\\out";
    QTest::newRow("name only") << "part.zip" << "file://part.zip" << "";
    // A bare # would start the fragment and a bare % an escape, so "#2" becomes "%232" and "50%"
    // becomes "50%25". The blank stays, and the folder is returned without any escapes.
    QTest::newRow("folder with a hash, percent and blank")
        << "/data/run #2/50% fill/part.zip" << "file:///data/run %232/50%25 fill/part.zip" << "/data/run #2/50% fill";
    // A bare question mark would start the query and cut the path short, so it is written as %3F;
    // the letters beyond ASCII stay as they are.
    QTest::newRow("folder with a question mark and letters beyond ASCII")
        << QString::fromUtf8("/data/why?/Kiesel \xe7\x9f\xb3/part.zip")
        << QString::fromUtf8("file:///data/why%3F/Kiesel \xe7\x9f\xb3/part.zip")
        << QString::fromUtf8("/data/why?/Kiesel \xe7\x9f\xb3");
}

void TestWindowOpParaFiles::pathsForQml()
{
    QFETCH(QString, path);
    QFETCH(QString, url);
    QFETCH(QString, folder);
    const WindowOpPara* view = WindowOpPara::getInstance();
    QCOMPARE(view->getPathUrl(path), url);
    QCOMPARE(view->getPathDir(path), folder);
    // The desktop services parse the URL tolerantly and must get the path back.
    if (path.startsWith('/'))
        QCOMPARE(QUrl(url, QUrl::TolerantMode).toLocalFile(), path);
}

void TestWindowOpParaFiles::revealNeedsAnExistingFile()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    QVERIFY(!view->selectFile(dir.filePath("never-written.zip")));
    // The folder does exist, so existence alone is not enough: the path has to name a file.
    QVERIFY(!view->selectFile(dir.path()));
}

void TestWindowOpParaFiles::closingWithEmptySceneAsksNothingAndKeepsState()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    QPointer<WindowOpPara> alive(view);
    QSignalSpy closing(view, &WindowOpPara::requestClose);
    view->tryToClose();
    QVERIFY(!MyMessageDialog::getInstance()->getVisible());
    // Announced at the next turn of the loop; the state itself stays.
    QCOMPARE(closing.count(), 0);
    QTRY_COMPARE(closing.count(), 1);
    // Carries out any deletion asked for with deleteLater(), so a pointer that is still set proves
    // that closing did not ask for one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(alive);
    QCOMPARE(WindowOpPara::getInstance(), view);
}

void TestWindowOpParaFiles::closingWithModelsAsksFirst_data()
{
    QTest::addColumn<bool>("unsaved");
    QTest::addColumn<QString>("question");
    QTest::newRow("saved") << false << "Are you sure you want to quit?";
    QTest::newRow("unsaved") << true << "Whether to save the current project?";
}

// Unsaved work is offered a save; saved work gets the plain question. The
// second answer ("No", "Don't save") ends the program without a save.
void TestWindowOpParaFiles::closingWithModelsAsksFirst()
{
    QFETCH(bool, unsaved);
    QFETCH(QString, question);
    ModelSet::getInstance()->addModel(new Model("unsaved.stl"));
    // Set after the model is added, so that the row's value stands whatever adding a model does to
    // the flag.
    ToolsProxy::getInstance()->setProjectModified(unsaved);
    WindowOpPara* view = WindowOpPara::getInstance();
    QSignalSpy closing(view, &WindowOpPara::requestClose);
    MyMessageDialog* box = MyMessageDialog::getInstance();
    view->tryToClose();
    QCOMPARE(box->getTitle(), QString("Close"));
    QCOMPARE(box->getMessage(), question);
    // The answers differ between the two questions: with unsaved work reject() goes on to close
    // and closeFun() calls it off, while with saved work reject() calls it off and accept()
    // closes.
    if (unsaved)
        box->closeFun(); // Cancel
    else
        box->reject();
    // The close request is sent a turn of the loop later, so a count of 0 means something only
    // after events have been handled.
    QCoreApplication::processEvents();
    QCOMPARE(closing.count(), 0);
    box->setVisible(false);

    view->tryToClose();
    if (unsaved)
        box->reject();
    else
        box->accept();
    QTRY_COMPARE(closing.count(), 1);
}

// Supplies main() with an application object. The moc include after it is needed because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestWindowOpParaFiles)
#include "tst_WindowOpParaFiles.moc"
