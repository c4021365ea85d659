#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QMetaObject>
#include <QMutexLocker>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QThread>
#include <QVector3D>

#include <atomic>

#include "common/AsciiStl.h"
#include "common/DrilledModels.h"
#include "common/JobRunHold.h"
#include "common/PlateOfCubes.h"
#include "common/ProgramUnderTest.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ViewStatePort.h"
#include "scene/LoadedFileListModel.h"
#include "settings/CurrentMachinePara.h"
#include "support/MeshGenerators.h"
#include "tools/ToolsProxy.h"
#include "ui/DialogManage.h"
#include "view/MainWindow.h"
#include "view/WindowOpPara.h"

// The plate and its model list as the user works on them while the program
// is busy with them: a number typed into a panel and left by a click on the
// view, which holds the frames back for its press, and a save of the
// selected models, whose picture hides the others from the job thread while
// the user goes on deleting and hiding rows, and the keys and menus that the
// busy mask leaves open while a model is being hollowed.
class TestPlateWhileWorkingWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void cutPositionLeftByAClickOnTheView_data();
    void cutPositionLeftByAClickOnTheView();
    void selectionSaveWhileTheListChanges_data();
    void selectionSaveWhileTheListChanges();
    void plateEditedWhileHollowing_data();
    void plateEditedWhileHollowing();
    void modelDeletedWhileEditing_data();
    void modelDeletedWhileEditing();

private:
    void clickBesideTheModels_();
    // Keys typed into the view ("Ctrl+A,Delete"), or "clear" for the Edit
    // menu's Clear plate.
    void actOnPlate_(const QString& action);

    ProgramUnderTest program;
    QString cube;
};

namespace {

const int kBusyPlateModels = 3;

// A cube roomy enough for a 2 mm wall.
bool writeRoomyCube(const QString& path)
{
    return writeAsciiStl(path, MeshGenerators::cube({0, 0, 0}, 20), QStringLiteral("cube"));
}

} // namespace

void TestPlateWhileWorkingWindow::initTestCase()
{
    QVERIFY(program.home().isValid());
    cube = program.homePath(QStringLiteral("cube.stl"));
    QVERIFY(writeRoomyCube(cube));
    QVERIFY(program.start({cube}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitProgressGone());
}

void TestPlateWhileWorkingWindow::cleanupTestCase()
{
    program.shutdown();
}

// Three models on the plate, all shown, the first alone chosen; no panel open.
void TestPlateWhileWorkingWindow::init()
{
    DialogManage::getInstance()->setDialogCutVisible(false);
    DialogManage::getInstance()->setDialogHollowProVisible(false);
    PlateOfCubes::fill(program, cube, kBusyPlateModels);
}

// On the plate's corner, away from the models in its middle.
void TestPlateWhileWorkingWindow::clickBesideTheModels_()
{
    const float w = float(CurrentMachinePara::getInstance()->machineWidth) / 2;
    QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier,
                      program.project(QVector3D(-w * 0.8f, -w * 0.8f, 0)));
}

void TestPlateWhileWorkingWindow::cutPositionLeftByAClickOnTheView_data()
{
    QTest::addColumn<QString>("axisButton");
    QTest::addColumn<int>("axis");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("position");
    QTest::newRow("height") << "cutAxisZ" << 2 << "12.5" << 12.5;
    QTest::newRow("across, below zero") << "cutAxisX" << 0 << "-8" << -8.0;
}

// The press on the view takes the keys from the field with the frames held
// back; the field hands its number to the cut plane then. The click comes
// back, and the plane the view shows stands where the number says.
void TestPlateWhileWorkingWindow::cutPositionLeftByAClickOnTheView()
{
    QFETCH(QString, axisButton);
    QFETCH(int, axis);
    QFETCH(QString, typed);
    QFETCH(double, position);
    DialogManage* dialogs = DialogManage::getInstance();
    dialogs->setDialogCutVisible(true);
    QQuickItem* button = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((button = program.item(axisButton)) && button->isVisible(), kWindowWaitMs);
    program.click(button);
    QTRY_COMPARE_WITH_TIMEOUT(dialogs->getCutFaceAxis(), float(axis), kWindowWaitMs);
    QQuickItem* field = program.input(QStringLiteral("cutPosition"));
    QVERIFY(field);
    program.typeInto(field, typed, false);
    QVERIFY(field->hasActiveFocus());

    clickBesideTheModels_();
    QQuickItem* view = program.item("sceneView");
    QTRY_VERIFY_WITH_TIMEOUT(view->hasActiveFocus(), kWindowWaitMs);
    QCOMPARE(dialogs->getCutFaceValue(), float(position));
    QCOMPARE(dialogs->getCutFaceAxis(), float(axis));
    // The frames go on: the view draws the plane.
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("cut-plane-after-view-click-%1.png").arg(axis));
}

void TestPlateWhileWorkingWindow::selectionSaveWhileTheListChanges_data()
{
    QTest::addColumn<bool>("deleteHidden");
    // The first row, hidden for the save's picture, is deleted before the
    // save shows the rows again; the third, hidden by the user, stays so.
    QTest::newRow("row hidden for the picture deleted") << true;
    QTest::newRow("nothing deleted") << false;
}

// "Save selected as project" hides the unselected models for the file's
// picture and shows them again once it is taken, asked from the save's job.
// The rows change on the window's thread, and each model gets back its own
// visibility, also when rows before it went meanwhile.
void TestPlateWhileWorkingWindow::selectionSaveWhileTheListChanges()
{
    QFETCH(bool, deleteHidden);
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    list->onlyCurrModelSelected(1);
    list->setModelVisible(2, false);
    QTRY_COMPARE_WITH_TIMEOUT(list->getSelectedModelNumber(), 1, kWindowWaitMs);
    const QString firstName = list->listRows().at(0)->fileName;
    const QString savedName = list->listRows().at(1)->fileName;
    const QString hiddenName = list->listRows().at(2)->fileName;

    QThread* const gui = QThread::currentThread();
    std::atomic<int> offThread{0};
    std::atomic<bool> deletionPosted{false};
    const QMetaObject::Connection watch = connect(
        list, &QAbstractItemModel::dataChanged, this,
        [&, list](const QModelIndex& from) {
            if (QThread::currentThread() != gui)
                ++offThread;
            // The user deletes the first row while the picture is being taken.
            if (deleteHidden && from.row() == 0 && !from.data(LoadedFileListModel::ModelVisibleRole).toBool() &&
                !deletionPosted.exchange(true))
                QMetaObject::invokeMethod(
                    list, [list, firstName] { list->deleteModelbyUniqueName(firstName); }, Qt::QueuedConnection);
        },
        Qt::DirectConnection);

    const QString path = program.homePath(QStringLiteral("selection.volmirax"));
    QFile::remove(path);
    ProgramUnderTest::answerFileDialogWith(path, QStringLiteral("Project files (*.volmirax)"));
    auto* view = qobject_cast<MainWindow*>(program.item("sceneView"));
    QVERIFY(view);
    view->rightMenuSaveSlot();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).isFile() && QFileInfo(path).size() > 0, kWindowWaitMs);
    QVERIFY(program.waitProgressGone());
    disconnect(watch);

    QCOMPARE(offThread.load(), 0);
    QCOMPARE(deletionPosted.load(), deleteHidden);
    QTRY_COMPARE_WITH_TIMEOUT(list->rowCount(), deleteHidden ? kBusyPlateModels - 1 : kBusyPlateModels, kWindowWaitMs);
    auto shown = [list](const QString& name) {
        for (const LoadedFileRow* row : list->listRows())
            if (row->fileName == name)
                return row->modelVisible && ModelSet::getInstance()->getModelByName(name)->_m_visible;
        return false;
    };
    QVERIFY(shown(savedName));
    QVERIFY2(!shown(hiddenName), "the model the user hid shows again");
    if (!deleteHidden)
        QVERIFY(shown(firstName));
}

void TestPlateWhileWorkingWindow::plateEditedWhileHollowing_data()
{
    QTest::addColumn<QString>("action");
    // Whether the model being hollowed is still on the plate afterwards.
    QTest::addColumn<bool>("kept");
    QTest::newRow("Delete key") << "Delete" << false;
    QTest::newRow("Ctrl+A, Delete key") << "Ctrl+A,Delete" << false;
    QTest::newRow("Clear plate") << "clear" << false;
    QTest::newRow("Ctrl+A") << "Ctrl+A" << true;
    QTest::newRow("Undo key, Redo key") << "Ctrl+Z,Ctrl+Y" << true;
}

namespace {

int hollowRunsOf(Model* model)
{
    QMutexLocker lock(&model->_m_mutex);
    return model->_m_hollowCount;
}

} // namespace

void TestPlateWhileWorkingWindow::actOnPlate_(const QString& action)
{
    // The keys are the view's, as after a click on the plate.
    PlateOfCubes::act(program, action);
}

// While the hollowing of the first model runs, the busy mask takes the
// clicks on the plate and the list, but the keys and the top bar's menus
// still reach them. Whatever the user does there, the run ends, the list
// shows the models the plate holds, and the model being hollowed is either
// gone with the user's deletion or hollowed as it was when the run began.
void TestPlateWhileWorkingWindow::plateEditedWhileHollowing()
{
    QFETCH(QString, action);
    QFETCH(bool, kept);
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    Model* target = ModelSet::getInstance()->getModelByName(list->listRows().at(0)->fileName);
    QVERIFY(target);
    const quint64 serial = target->_m_serial;
    QCOMPARE(weldedShellCount(target), 1);

    DialogManage::getInstance()->setDialogHollowProVisible(true);
    QTRY_VERIFY_WITH_TIMEOUT(program.input("hollowThickness") && program.input("hollowThickness")->isVisible(),
                             kWindowWaitMs);
    program.typeInto(program.input("hollowThickness"), QStringLiteral("2"));
    program.typeInto(program.input("hollowPrecision"), QStringLiteral("50"));
    {
        JobRunHold hold(QStringLiteral("digEmptyJob"));
        QVERIFY2(hold.startUntilStopShows(program, program.item("hollowApply")), "the hollowing was not held");
        actOnPlate_(action);
        hold.release.release();
        QTRY_VERIFY_WITH_TIMEOUT(hold.done, kWindowWaitMs);
    }
    // No message is left standing: a deleted model was not refused.
    QVERIFY2(program.waitProgressGone(), qPrintable(WindowOpPara::getInstance()->progressText));

    QTRY_COMPARE_WITH_TIMEOUT(list->rowCount(), ProgramUnderTest::liveModels(), kWindowWaitMs);
    for (const LoadedFileRow* row : list->listRows()) {
        const Model* model = ModelSet::getInstance()->getModelByName(row->fileName);
        QVERIFY2(model && !model->_m_deleted, qPrintable(row->fileName));
    }
    // A deleted model is freed by the next frame once the job has let the
    // scene go: only its address is looked for then. Nothing else may ask
    // for that frame, so each look asks for one.
    if (!kept)
        QTRY_VERIFY_WITH_TIMEOUT(program.frames(1) && !ModelSet::getInstance()->contains(target, serial),
                                 kWindowWaitMs);
    else
        QVERIFY(ModelSet::getInstance()->contains(target, serial) && !target->_m_deleted);
    if (kept) {
        QCOMPARE(hollowRunsOf(target), 1);
        QCOMPARE(weldedShellCount(target), 2);
        // Back to the cube for the next row.
        ToolsProxy::getInstance()->undoOperation();
        QTRY_COMPARE_WITH_TIMEOUT(hollowRunsOf(target), 0, kWindowWaitMs);
        QVERIFY(program.waitProgressGone());
    }
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("plate-edited-while-hollowing-%1.png").arg(QString(action).replace(',', '-')));
}

void TestPlateWhileWorkingWindow::modelDeletedWhileEditing_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("action");
    QTest::newRow("drain hole, Delete key") << "drill" << "Delete";
    QTest::newRow("drain hole, Ctrl+A, Delete key") << "drill" << "Ctrl+A,Delete";
    QTest::newRow("drain hole, Clear plate") << "drill" << "clear";
    QTest::newRow("repair check, Delete key") << "repair" << "Delete";
    QTest::newRow("repair check, Clear plate") << "repair" << "clear";
    // The run works in support mode, where the Delete key is the supports'.
    QTest::newRow("auto supports, Clear plate") << "supports" << "clear";
}

// A mesh edit of one model (a drain hole drilled into a hollowed cube, the
// repair's check, the automatic supports of the Supports menu), held once the run has taken and baked its model, while
// the user deletes that model with the keys or the Edit menu the busy mask
// leaves open and frames go on drawing: the model stays allocated under the
// run, which ends quietly, with nothing left of it on the plate or in the
// list.
void TestPlateWhileWorkingWindow::modelDeletedWhileEditing()
{
    QFETCH(QString, edit);
    QFETCH(QString, action);
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    Model* target = ModelSet::getInstance()->getModelByName(list->listRows().at(0)->fileName);
    QVERIFY(target);
    const quint64 serial = target->_m_serial;
    list->onlyCurrModelSelected(0);
    ToolsProxy* tools = ToolsProxy::getInstance();
    const bool drill = edit == QLatin1String("drill");
    if (drill) {
        tools->doOperation(QStringLiteral("digEmpty"), QStringLiteral("params"), QStringLiteral("2,0,0,0,0,0"));
        QTRY_COMPARE_WITH_TIMEOUT(hollowRunsOf(target), 1, kPatientWaitMs);
        QVERIFY(program.waitProgressGone());
        QCOMPARE(weldedShellCount(target), 2);
        // The hole goes down through the middle of the top face, under the
        // mouse as a user aims it: the frames own the hover pick, so the
        // test does not write it behind their back.
        const QVector3D placed = target->_m_position + QVector3D(0, 0, target->_m_lift);
        const QVector3D middle = 0.5f * (target->_m_boxMin + target->_m_boxMax);
        tools->doOperation(QStringLiteral("digHole"), QStringLiteral("params"),
                           QStringLiteral("-1,3,6,90,0,0,0,0"));
        QVERIFY(program.waitViewAtRest());
        const QVector3D top = placed + QVector3D(middle.x() + 0.3f, middle.y() - 0.2f, target->_m_boxMax.z());
        const WindowOpPara* view = WindowOpPara::getInstance();
        const QPoint aim = program.hoverUntil([&] { return program.project(top); }, [&] {
            return view->isHoverModel && view->hoveredModel == target && view->hoveredFaceIndex >= 0;
        });
        QVERIFY(aim.x() >= 0);
    } else {
        ViewStatePort::instance()->currentModel = target;
    }
    const bool supports = edit == QLatin1String("supports");
    {
        // Past the bake, where the run works on the model's mesh.
        JobRunHold hold(drill      ? QStringLiteral("digHoleJob")
                        : supports ? QStringLiteral("supportGroup")
                                   : QStringLiteral("modelRepairJob"),
                        drill ? 0.1f : supports ? 0.0f : 0.2f);
        if (drill)
            tools->doOperation(QStringLiteral("digHole"), QString(), QString());
        else if (supports)
            program.chooseFromMenu(QStringLiteral("supportsMenu"), QStringLiteral("autoSupportItem"));
        else
            tools->doOperation(QStringLiteral("modelRepair"), QStringLiteral("modelRepairInit"), QString());
        QVERIFY2(QTest::qWaitFor([&hold] { return hold.reported.tryAcquire(); }, kWindowWaitMs),
                 "the edit was not held");
        actOnPlate_(action);
        QTRY_VERIFY_WITH_TIMEOUT(target->_m_deleted, kWindowWaitMs);
        // The frames that would free a deleted model.
        QVERIFY(program.frames(2));
        QVERIFY2(ModelSet::getInstance()->contains(target, serial), "the model was freed under the edit");
        hold.release.release();
        QTRY_VERIFY_WITH_TIMEOUT(hold.done, kWindowWaitMs);
    }
    QVERIFY2(program.waitProgressGone(), qPrintable(WindowOpPara::getInstance()->progressText));
    // Freed by a frame once the job is gone, which may be a turn of the loop
    // after its end was told.
    QTRY_VERIFY_WITH_TIMEOUT(program.frames(1) && !ModelSet::getInstance()->contains(target, serial), kWindowWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(list->rowCount(), ProgramUnderTest::liveModels(), kWindowWaitMs);
    for (const LoadedFileRow* row : list->listRows()) {
        const Model* model = ModelSet::getInstance()->getModelByName(row->fileName);
        QVERIFY2(model && !model->_m_deleted, qPrintable(row->fileName));
        QVERIFY2(!row->fileName.endsWith(QLatin1String("_plug")), qPrintable(row->fileName));
    }
    program.shot(QStringLiteral("model-deleted-while-editing-%1-%2.png").arg(edit, QString(action).replace(',', '-')));
}

QTEST_MAIN(TestPlateWhileWorkingWindow)
#include "tst_PlateWhileWorkingWindow.moc"
