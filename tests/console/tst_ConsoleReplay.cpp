/*
 * Performs actions through the program's own objects while CmdRecord is recording, saves the
 * record as a script, clears the scene, and has CmdLineParse run that script. The results of the
 * two passes are then compared: layer images read back from the slice file in one test, the
 * model's placement and a stored exposure time in the other. Loading and slicing go through the
 * job queue, so each such step is followed by settle() before anything is checked. Both tests
 * share the printer values and the layer source set up in initTestCase.
 */
#include "../formats/support/SliceFileProbe.h"
#include "../settings/support/SettingsFixture.h"
#include "app/CmdRecord.h"
#include "app/MultiProfileModel.h"
#include "console/CmdLineParse.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "formats/SliceFileFormat.h"
#include "formats/SlicerJobLayerSource.h"
#include "io/MyFileDialog.h"
#include "jobs/JobSequence.h"
#include "picture/PreviewPaiter.h"
#include "scene/CurrentModelPara.h"
#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"
#include "settings/MachineParameterStore.h"
#include "slicer/Slicer.h"
#include "slicer/SlicerJob.h"
#include "slicer/SlicerJobPool.h"
#include "tools/ToolsProxy.h"
#include "view/WindowOpPara.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The job queue and the completions it posted, with a bound.
bool settle()
{
    // qWait keeps the event loop running, so completions posted to this thread are handled between
    // the checks. One of them may queue another job, which is why the queue must be idle twice, 50
    // ms apart. After 600 rounds, at least 30 s, it gives up and returns false.
    JobSequence* queue = JobSequence::getInstance();
    for (int i = 0; i < 600; ++i) {
        QTest::qWait(50);
        if (queue->isIdle()) {
            QTest::qWait(50);
            if (queue->isIdle())
                return true;
        }
    }
    return false;
}

// Takes each model out of the scene before deleting it, then clears the view's and the parameter
// object's references, because a plain pointer to a deleted model must not be left for the next
// step.
void clearScene()
{
    ModelSet* scene = ModelSet::getInstance();
    for (Model* model : scene->models()) {
        scene->removeModel(model);
        delete model;
    }
    WindowOpPara* view = WindowOpPara::getInstance();
    view->currentModel = nullptr;
    view->hoveredModel = nullptr;
    view->setUiMode(QStringLiteral("model"));
    CurrentModelPara::getInstance()->updateCurrentModel(nullptr);
}

// Holds copies of the values, so the first result can still be compared after clearScene has
// deleted its model.
struct Placement
{
    QVector3D position;
    float lift = 0;
    QVector<QPair<int, double>> rotations;
    QString name;
};

// Turns each rotation step into a pair of plain numbers, so that QCOMPARE can compare the lists
// for both order and angle.
Placement placementOf(const Model* model)
{
    Placement p;
    p.position = model->_m_position;
    p.lift = model->_m_lift;
    for (const auto& step : model->_m_rotationSteps)
        p.rotations.append({int(step.type), double(step.a)});
    p.name = model->_m_name;
    return p;
}

} // namespace

// Recorded user actions, saved as a ".rcd" file and replayed by the console,
// give the same scene and the same slice file as the actions themselves.
class tst_ConsoleReplay : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void recordedSliceRunIsReplayed();
    void recordedEditsGiveTheSameScene();

private:
    QString stopRecordingInto_(const QString& name);
    void replay_(const QString& script);
    void checkLayers_(const QString& path);

    // The two unique pointers are filled in initTestCase, when the application and the store
    // exist. SliceFileFormat keeps a plain pointer to slicedLayers, so it has to be withdrawn
    // before this object goes.
    SettingsFixture fixture;
    ConfigSet* store = nullptr;
    QTemporaryDir dir;
    std::unique_ptr<PreviewPaiter> preview;
    std::unique_ptr<SlicerJobLayerSource> slicedLayers;
    QString model = QStringLiteral(VOLMIRAX_FIXTURES "/sample.stl");
};

void tst_ConsoleReplay::initTestCase()
{
    store = fixture.freshStore();
    // As at start-up, the multi-profile rules exist before anything is
    // recorded: making them writes their stored switches back.
    MultiProfileModel::getInstance();
    Configuration* printer = store->createMachineConfig("Bench", "Default");
    store->changedMachine(printer->values.value("__name"));
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    // A plate of 100 by 60 on 200 by 120 pixels gives 2 pixels per mm in both directions, so the
    // 10 mm cube covers 20 by 20 pixels. The layer height of 0.1 set below makes 100 layers of it.
    // checkLayers_ depends on these figures.
    m->machineWidth = 100;
    m->machineDepth = 60;
    m->machineHeight = 100;
    m->resolutionX = 200;
    m->resolutionY = 120;
    m->bottomLayerLiftHeight = m->normalLayerLiftHeight = 5;
    m->bottomLayerLiftSpeed = m->normalLayerLiftSpeed = 60;
    m->bottomLayerDropSpeed = m->normalLayerDropSpeed = 60;
    m->bottomLayerLiftHeight2 = m->normalLayerLiftHeight2 = 0;
    m->bottomLayerDropHeight2 = m->normalLayerDropHeight2 = 0;
    m->isTwoPartEnable = false;
    MachineParameterStore::write(m->currProfile, "layerHeight", "0.1", true);
    MachineParameterStore::write(m->currProfile, "maxGreyLevel", "255", true);
    preview = std::make_unique<PreviewPaiter>();
    // What start-up does for the program: saves take their layers from the
    // slicing job.
    slicedLayers = std::make_unique<SlicerJobLayerSource>(*SlicerJob::getInstance(), *SlicerJobPool::getInstance());
    SliceFileFormat::setLayerSource(slicedLayers.get());
    // Answers file dialogs at once with a fixed path, so that stopping the recording can save its
    // script without a user.
    MyFileDialog::getInstance()->dialogRunner = [this](const MyFileDialog::Request&) {
        return MyFileDialog::Answer{{dir.filePath("answer.rcd")}, QString()};
    };
}

void tst_ConsoleReplay::cleanupTestCase()
{
    SliceFileFormat::setLayerSource(nullptr);
    clearScene();
}

// Runs before each test; lines left over from an earlier recording would otherwise end up in the
// next script.
void tst_ConsoleReplay::init()
{
    clearScene();
    CmdRecord::getInstance()->recordings.clear();
}

// The script is saved under the fixed dialog answer and then given its own name. Both old files
// are removed first: a stale answer could hide a failed save, and QFile::rename does not replace
// an existing file.
QString tst_ConsoleReplay::stopRecordingInto_(const QString& name)
{
    QFile::remove(dir.filePath("answer.rcd"));
    CmdRecord::getInstance()->stopRecord();
    const QString path = dir.filePath(name);
    QFile::remove(path);
    QFile::rename(dir.filePath("answer.rcd"), path);
    return path;
}

// Passes the arguments already split, so the path needs no quoting.
void tst_ConsoleReplay::replay_(const QString& script)
{
    CmdLineParse::getInstance()->exec({"--@runScriptFile", script});
}

void tst_ConsoleReplay::checkLayers_(const QString& path)
{
    SliceFileProbe probe;
    QVERIFY2(probe.open(path), qPrintable(path));
    QCOMPARE(probe.width(), 200);
    QCOMPARE(probe.height(), 120);
    QCOMPARE(probe.layerCount(), 100);
    // The 10 mm cube, in 0.1 mm layers: every layer shows its 20 x 20 pixel
    // section.
    for (int layer = 0; layer < probe.layerCount(); ++layer) {
        const std::vector<uint8_t> image = probe.layerImage(layer, true);
        int lit = 0;
        for (uint8_t pixel : image)
            lit += pixel > 127 ? 1 : 0;
        // The section should light 20 x 20 = 400 pixels. The bounds of 361 and 441 allow one pixel
        // more or less along each side, for edges that do not fall exactly on the pixel grid.
        QVERIFY2(lit >= 19 * 19 && lit <= 21 * 21, qPrintable(QString("layer %1: %2 lit").arg(layer).arg(lit)));
    }
}

void tst_ConsoleReplay::recordedSliceRunIsReplayed()
{
    const QString sliced = dir.filePath("run.vxr");
    // Started before the load, so that the script opens the model itself and can run on an empty
    // scene.
    CmdRecord::getInstance()->startRecord();
    WindowOpPara::getInstance()->loadFile(model);
    QVERIFY(settle());
    QCOMPARE(ModelSet::getInstance()->count(), 1);
    Slicer::getInstance()->startSlice(false);
    QVERIFY(settle());
    QVERIFY(SlicerJob::getInstance()->sliceDataValid);
    WindowOpPara::getInstance()->saveFile(sliced, nullptr, nullptr, true, false);
    QVERIFY(settle());
    checkLayers_(sliced);
    const QString script = stopRecordingInto_("run.rcd");
    const QString line = QString::fromUtf8(SettingsFixture::readFile(script));
    // The load selects the new model, which is recorded too.
    QVERIFY2(line.startsWith(QString("--@openFile \"%1\" --@selectModel \"0\" --startSlice ").arg(model)),
             qPrintable(line));
    QVERIFY2(line.endsWith(QString(" --@saveFile \"%1\" \n").arg(sliced)), qPrintable(line));

    // Replayed on an empty scene, with the file gone.
    clearScene();
    // With the first file gone, the one checked below can only come from the replay.
    QVERIFY(QFile::remove(sliced));
    // No settle() follows: the console waits for the jobs of its own commands, so the model and
    // the file are there when this returns.
    replay_(script);
    QCOMPARE(ModelSet::getInstance()->count(), 1);
    QVERIFY(QFile::exists(sliced));
    checkLayers_(sliced);
}

void tst_ConsoleReplay::recordedEditsGiveTheSameScene()
{
    const QString profile = CurrentMachinePara::getInstance()->currProfile;
    const QString profileKey = QString("@@%1@@normalExposureTime").arg(profile);
    const QString key = QStringLiteral("normalExposureTime");
    // As the printer settings page writes a profile value: under both keys.
    auto setExposure = [&](const char* value) { store->setMachineConfParaS(profileKey, key, QString(value)); };
    // A known start value that differs from the 2.25 recorded below.
    setExposure("3.5");
    ToolsProxy* tools = ToolsProxy::getInstance();

    CmdRecord::getInstance()->startRecord();
    WindowOpPara* view = WindowOpPara::getInstance();
    view->loadFile(model);
    QVERIFY(settle());
    Model* loaded = ModelSet::getInstance()->modelAt(0);
    QVERIFY(loaded);
    view->setCurrentModel(true, loaded);
    // Moves, a rotation and a settings change are mixed on purpose of order: the replay has to
    // repeat them in the same sequence to reach the same position and lift.
    tools->doOperation("transform", "x", "12.5");
    tools->doOperation("rotate", "xrotate", "30");
    tools->doOperation("transform", "y", "-7");
    setExposure("2.25");
    QVERIFY(settle());
    const Placement original = placementOf(loaded);
    QCOMPARE(original.position.x(), 12.5f);
    QCOMPARE(original.rotations.size(), 1);
    const QString script = stopRecordingInto_("edits.rcd");

    clearScene();
    // Undoes the recorded change, so that finding 2.25 at the end proves the script set it again,
    // under the plain key and the profile key.
    setExposure("3.5");
    replay_(script);
    QCOMPARE(ModelSet::getInstance()->count(), 1);
    const Placement replayed = placementOf(ModelSet::getInstance()->modelAt(0));
    // Compared without a tolerance of its own, since the replay repeats the same operations with
    // the same values.
    QCOMPARE(replayed.position, original.position);
    QCOMPARE(replayed.lift, original.lift);
    QCOMPARE(replayed.rotations, original.rotations);
    QCOMPARE(store->getMachineConfParaS("normalExposureTime", QString()), QString("2.25"));
    QCOMPARE(store->getMachineConfParaS(profileKey, QString()), QString("2.25"));
}

QTEST_MAIN(tst_ConsoleReplay)
#include "tst_ConsoleReplay.moc"
