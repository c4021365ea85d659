/*
 * Drives the real window with one scanned mesh and compares the model's own fields with arithmetic
 * done in the test. Input goes in as clicks, keys and tool operations; the results are read from
 * the model's pose, the rows of the file list and the numbers in the panel. The effect of an input
 * may come later than the input itself, so the steps are followed by polling waits. The slots
 * share one running program and one scan: a typed row has to leave the model as it found it, and
 * the slot that deletes the scan has to stay the last one declared.
 */
#include <QMatrix4x4>
#include <QMutexLocker>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>
#include <QVector3D>

#include <cmath>

#include "common/ProgramUnderTest.h"
#include "common/ScannedMeshes.h"
#include "core/MeshElement.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "scene/CurrentModelPara.h"
#include "scene/LoadedFileListModel.h"
#include "settings/CurrentMachinePara.h"
#include "tools/ToolsProxy.h"
#include "view/WindowOpPara.h"

// A number typed into the Scale, Rotate or Move panel for a scan, the
// typing ended as users end it: the model gets exactly the typed size,
// angle or place, with the proportions kept or not, mirrored first or not,
// and one undo gives the model back as it was, to the bit. Copies and
// deletes of the scan, a step on a copy undone and done again: the model list shows what the
// plate holds, the current model is one of them and the panel shows its real
// size and place.
class TestScanModelPanelsWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void typedValueTakesTheModelThere_data();
    void typedValueTakesTheModelThere();
    void listAndPanelFollowCopyDeleteAndHistory();

private:
    // What undo must give back, compared exactly.
    struct Pose
    {
        QVector3D position;
        float lift = 0;
        Vec3d scale;
        QMatrix4x4 rotation;
        // The vertices of the mesh elements joined in element order, so elements that come back in
        // another order count as a change too.
        QVector<QVector3D> vertices;
        bool operator==(const Pose& o) const
        {
            // QVector3D and QMatrix4x4 compare without a tolerance here, so an undo that
            // calculates the old value anew and lands one rounding away does not pass as the old
            // pose.
            return position == o.position && lift == o.lift && scale.x == o.scale.x && scale.y == o.scale.y &&
                   scale.z == o.scale.z && rotation == o.rotation && vertices == o.vertices;
        }
    };
    Pose poseOf_(Model* m) const;
    QVector3D sizeOf_(Model* m) const;
    void openPanel_(const QString& button, const QString& field);
    void endTyping_(const QString& how);
    void setScaleLock_(bool on);
    // Whether the list, the current model and its panel agree with the
    // plate's count models; why not in *why.
    bool listMatchesPlate_(int count, QString* why) const;
    void checkListMatchesPlate_(int count);

    ProgramUnderTest program;
    // Borrowed from ModelSet in initTestCase, not owned. The typed rows rely on edits and undo
    // changing this same object rather than putting another in its place.
    Model* scan = nullptr;
};

void TestScanModelPanelsWindow::initTestCase()
{
    // Without the mesh on disk the QSKIP below leaves out the test functions of the whole class,
    // as Qt Test does for a skip in initTestCase.
    const QString file = ScannedMeshes::folder() + QStringLiteral("STL/Wuson.stl");
    if (!QFile::exists(file))
        QSKIP("the assimp test models are not installed");
    QVERIFY(program.start({file}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitProgressGone());
    scan = ModelSet::getInstance()->models().front();
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    list->onlyCurrModelSelected(0);
    list->setCurrentIndex(0);
    QTRY_COMPARE_WITH_TIMEOUT(WindowOpPara::getInstance()->currentModel, scan, kWindowWaitMs);
}

void TestScanModelPanelsWindow::cleanupTestCase()
{
    program.shutdown();
}

// Copies the fields while holding the model's mutex, so a writer that takes the same mutex cannot
// come between the position and the vertices. The result is a value of its own that later edits of
// the model do not reach.
TestScanModelPanelsWindow::Pose TestScanModelPanelsWindow::poseOf_(Model* m) const
{
    Pose p;
    QMutexLocker lock(&m->_m_mutex);
    p.position = m->_m_position;
    p.lift = m->_m_lift;
    p.scale = m->_m_scale;
    p.rotation = m->_m_rotationMatrix;
    for (const MeshElement* element : m->_m_mesh.elements)
        p.vertices += element->_m_vertexDat;
    return p;
}

// The size along the model's own axes: the size at loading times the scale, with the rotation left
// out. A side loaded at 50 mm with a scale of 0.75 gives 37.5.
QVector3D TestScanModelPanelsWindow::sizeOf_(Model* m) const
{
    return QVector3D(float(m->_m_loadedSize.x * m->_m_scale.x), float(m->_m_loadedSize.y * m->_m_scale.y),
                     float(m->_m_loadedSize.z * m->_m_scale.z));
}

// Clicks the button only while the field is missing or hidden, so an open panel is left as it is.
// The wait looks the field up again on each poll, since it may not exist before the panel opens.
void TestScanModelPanelsWindow::openPanel_(const QString& button, const QString& field)
{
    QQuickItem* input = program.input(field);
    if (!input || !input->isVisible())
        program.click(program.item(button.toLatin1().constData()));
    QTRY_VERIFY_WITH_TIMEOUT(program.input(field) && program.input(field)->isVisible(), kWindowWaitMs);
}

// Clicks only if the state differs, because a click on a lock that is already right would turn it
// the wrong way. The Scale panel has to be open first.
void TestScanModelPanelsWindow::setScaleLock_(bool on)
{
    QQuickItem* lock = program.item("scaleLock");
    QVERIFY(lock);
    if (lock->property("checked").toBool() != on)
        program.click(lock);
    QTRY_COMPARE_WITH_TIMEOUT(lock->property("checked").toBool(), on, kWindowWaitMs);
}

// The words are those of the "how" column. One that is not handled here ends nothing, and the row
// then fails waiting for the pose to change.
void TestScanModelPanelsWindow::endTyping_(const QString& how)
{
    QQuickWindow* window = program.window();
    if (how == QLatin1String("Enter")) {
        QTest::keyClick(window, Qt::Key_Return);
    } else if (how == QLatin1String("Tab")) {
        QTest::keyClick(window, Qt::Key_Tab);
    } else if (how == QLatin1String("view")) {
        // A click on the plate beside the scan, once the step is in.
        QVERIFY(program.waitProgressGone());
        // For a plate 120 mm wide the point is (-60, -60, 0), which project turns into a place in
        // the window.
        const float w = float(CurrentMachinePara::getInstance()->machineWidth) / 2;
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, program.project(QVector3D(-w / 2, -w / 2, 0)));
    } else if (how == QLatin1String("tool")) {
        program.click(program.item("mirrorButton"));
    }
}

void TestScanModelPanelsWindow::typedValueTakesTheModelThere_data()
{
    // The values of a row follow this order. The two bool columns stand side by side, so swapping
    // their values would compile and quietly test another case.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    // The size in mm, the angle in degrees or the place in mm.
    QTest::addColumn<double>("typed");
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("lock");
    QTest::addColumn<bool>("mirrored");
    QTest::newRow("size, Enter, proportions kept") << "scaleButton" << "scaleSizeX" << 37.5 << "Enter" << true << false;
    QTest::newRow("size, Tab, proportions free") << "scaleButton" << "scaleSizeY" << 41.25 << "Tab" << false << false;
    QTest::newRow("size, click in the view, mirrored") << "scaleButton" << "scaleSizeZ" << 12.75 << "view" << true
                                                       << true;
    QTest::newRow("size, another tool, free, mirrored") << "scaleButton" << "scaleSizeX" << 63.0 << "tool" << false
                                                        << true;
    QTest::newRow("angle, Enter") << "rotateButton" << "rotateZ" << 30.0 << "Enter" << true << false;
    QTest::newRow("angle, click in the view, mirrored") << "rotateButton" << "rotateX" << 17.5 << "view" << true
                                                        << true;
    QTest::newRow("angle, another tool") << "rotateButton" << "rotateY" << -62.0 << "tool" << true << false;
    QTest::newRow("place, click in the view, mirrored") << "moveButton" << "moveY" << 13.5 << "view" << true << true;
    QTest::newRow("place, Tab") << "moveButton" << "moveX" << -21.25 << "Tab" << true << false;
}

void TestScanModelPanelsWindow::typedValueTakesTheModelThere()
{
    QFETCH(QString, button);
    QFETCH(QString, field);
    QFETCH(double, typed);
    QFETCH(QString, how);
    QFETCH(bool, lock);
    QFETCH(bool, mirrored);
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    // An earlier row that ended with a click in the view may have left no current model, so the
    // scan is chosen again.
    list->onlyCurrModelSelected(0);
    list->setCurrentIndex(0);
    QTRY_COMPARE_WITH_TIMEOUT(WindowOpPara::getInstance()->currentModel, scan, kWindowWaitMs);
    // The pose before the mirroring. The one called before, further down, is taken after it, and
    // the undos at the end have to pass through both in reverse.
    const Pose start = poseOf_(scan);
    if (mirrored) {
        ToolsProxy::getInstance()->doOperation(QStringLiteral("mirror"), QStringLiteral("x"), QString());
        // Only the vertices are watched: mirroring has to show in the mesh itself. The idle wait
        // after it keeps a half-done step out of the next pose.
        QTRY_VERIFY_WITH_TIMEOUT(!(poseOf_(scan).vertices == start.vertices), kWindowWaitMs);
        QVERIFY(program.waitIdle());
    }
    // The lock is set through the Scale panel in the rotate and move rows too, before the row's
    // own panel is opened.
    openPanel_(QStringLiteral("scaleButton"), QStringLiteral("scaleSizeX"));
    setScaleLock_(lock);
    // A QVERIFY that fails inside a helper returns from the helper alone, so the row asks here
    // whether one has failed.
    QVERIFY(!QTest::currentTestFailed());
    openPanel_(button, field);
    const Pose before = poseOf_(scan);
    const QVector3D sizeBefore = sizeOf_(scan);

    QQuickItem* input = program.input(field);
    program.click(input);
    QTRY_VERIFY_WITH_TIMEOUT(input->hasActiveFocus(), kWindowWaitMs);
    // QString::number writes six significant digits: 41.25 is typed whole, but 1234.5678 would be
    // typed as 1234.57 and miss the value expected below.
    program.retype(QString::number(typed), false);
    endTyping_(how);
    QVERIFY(!QTest::currentTestFailed());
    // The change is awaited first, since an idle check alone could pass before the step has begun.
    // A typed value equal to the present one would therefore time out here.
    QTRY_VERIFY_WITH_TIMEOUT(!(poseOf_(scan) == before), kWindowWaitMs);
    QVERIFY(program.waitIdle());

    // The last letter of the field name gives the axis: "scaleSizeY" ends in Y, which is 1.
    const int axis = QStringLiteral("XYZ").indexOf(field.back());
    if (button == QLatin1String("scaleButton")) {
        const QVector3D size = sizeOf_(scan);
        QVERIFY2(std::fabs(size[axis] - typed) < 1e-3, qPrintable(QString::number(double(size[axis]))));
        for (int other = 0; other < 3; ++other) {
            if (other == axis)
                continue;
            // With the lock on, the other sides follow the typed one: X typed from 50 to 37.5
            // takes a Y of 20 to 20 * 37.5 / 50 = 15. With it off, Y stays 20.
            const double expected = lock ? double(sizeBefore[other]) * typed / double(sizeBefore[axis])
                                         : double(sizeBefore[other]);
            QVERIFY2(std::fabs(double(size[other]) - expected) < 1e-3,
                     qPrintable(QStringLiteral("axis %1: %2 for %3").arg(other).arg(double(size[other])).arg(expected)));
        }
    } else if (button == QLatin1String("rotateButton")) {
        // The turn is about the typed axis by the typed angle.
        QMatrix4x4 expected;
        // The comparisons become 1 or 0, so axis 2 gives the vector (0, 0, 1). Multiplying the old
        // rotation in from the right makes the typed turn act after it, about the fixed axis.
        expected.rotate(float(typed), QVector3D(axis == 0, axis == 1, axis == 2));
        expected *= before.rotation;
        // constData runs column by column, so a reported index of 6 means column 1, row 2.
        for (int i = 0; i < 16; ++i)
            QVERIFY2(std::fabs(scan->_m_rotationMatrix.constData()[i] - expected.constData()[i]) < 1e-5,
                     qPrintable(QString::number(i)));
        // A click beside the model leaves the panel without a model.
        if (how != QLatin1String("view"))
            QCOMPARE(CurrentModelPara::getInstance()->property(qPrintable(field)).toDouble(), typed);
    } else {
        // The place is kept as a float, and QCOMPARE allows doubles a relative difference of only
        // about 1e-12. 13.5 and -21.25 are exact in a float; a typed 0.1 would fail here.
        QCOMPARE(double(scan->_m_position[axis]), typed);
    }

    // One undo has to bring back the whole pose. A mirrored row has a second step beneath it,
    // which is undone only once the first undo has been seen to arrive.
    ToolsProxy::getInstance()->undoOperation();
    QTRY_VERIFY_WITH_TIMEOUT(poseOf_(scan) == before, kWindowWaitMs);
    if (mirrored)
        ToolsProxy::getInstance()->undoOperation();
    QTRY_VERIFY_WITH_TIMEOUT(poseOf_(scan) == start, kWindowWaitMs);
    QVERIFY(program.waitIdle());
}

// Compares the plate and the list as sets of model pointers, so the order of the rows does not
// matter. The text in *why is written on success as well.
bool TestScanModelPanelsWindow::listMatchesPlate_(int count, QString* why) const
{
    // Each row names a model of the plate, each model of the plate one row.
    QSet<const Model*> plate;
    for (const Model* m : ModelSet::getInstance()->models())
        if (!m->_m_deleted)
            plate.insert(m);
    const LoadedFileListModel* list = LoadedFileListModel::getInstance();
    QSet<const Model*> listed;
    QStringList rows;
    for (int r = 0; r < list->rowCount(); ++r) {
        const QString name = list->data(list->index(r), LoadedFileListModel::FileNameRole).toString();
        rows << name;
        listed.insert(ModelSet::getInstance()->getModelByName(name));
    }
    *why = QStringLiteral("%1 on the plate, list %2").arg(plate.size()).arg(rows.join(','));
    // The row count is checked apart from the set: three rows of which two lead to the same model
    // give a set of two and do not pass.
    if (plate.size() != count || rows.size() != count || listed != plate)
        return false;
    Model* current = WindowOpPara::getInstance()->currentModel;
    if (current && current->_m_deleted) {
        *why += QStringLiteral("; the current model %1 is deleted").arg(current->_m_name);
        return false;
    }
    // A panel without a model is accepted, and its numbers are then not looked at.
    const CurrentModelPara* panel = CurrentModelPara::getInstance();
    Model* shown = panel->shownModel();
    if (!shown)
        return true;
    *why += QStringLiteral("; panel of %1 shows %2 x %3 at %4").arg(shown->_m_name).arg(panel->getSizeX()).arg(
        panel->getSizeY()).arg(panel->getX());
    if (!plate.contains(shown))
        return false;
    const Vec3d& loaded = shown->_m_loadedSize;
    const Vec3d& scale = shown->_m_scale;
    // Compared without a tolerance: the panel has to give the very product of loaded size and
    // scale, and the float position widened to double.
    return panel->getSizeX() == loaded.x * scale.x && panel->getSizeY() == loaded.y * scale.y &&
           panel->getSizeZ() == loaded.z * scale.z && panel->getX() == double(shown->_m_position.x()) &&
           panel->getY() == double(shown->_m_position.y());
}

// Polls until list, panel and plate agree. Each poll writes why anew, so the failure text
// describes the last state seen.
void TestScanModelPanelsWindow::checkListMatchesPlate_(int count)
{
    QString why;
    if (!QTest::qWaitFor([&] { return listMatchesPlate_(count, &why); }, kWindowWaitMs))
        QFAIL(qPrintable(why));
}

void TestScanModelPanelsWindow::listAndPanelFollowCopyDeleteAndHistory()
{
    QVERIFY(program.waitIdle());
    // The copies and rows below are counted from a plate that holds the scan alone.
    QCOMPARE(ProgramUnderTest::liveModels(), 1);
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    list->onlyCurrModelSelected(0);
    list->setCurrentIndex(0);
    QTRY_COMPARE_WITH_TIMEOUT(WindowOpPara::getInstance()->currentModel, scan, kWindowWaitMs);
    openPanel_(QStringLiteral("scaleButton"), QStringLiteral("scaleSizeX"));
    // Two copies, placed beside the scan; a copy arrives like a loaded
    // model, not as a step of the history.
    CurrentModelPara::getInstance()->duplicateCurrentModel(2);
    QVERIFY(program.waitForModels(3));
    QVERIFY(program.waitProgressGone());
    checkListMatchesPlate_(3);
    ToolsProxy* history = ToolsProxy::getInstance();
    // Delete a copy, then the scan itself, each chosen in the list.
    for (int row : {2, 0}) {
        // The higher row goes first, so the scan keeps row 0. The count before is 3, then 2, and
        // the list has to show 2 rows, then 1.
        const int before = ProgramUnderTest::liveModels();
        list->onlyCurrModelSelected(row);
        list->setCurrentIndex(row);
        QTRY_VERIFY_WITH_TIMEOUT(WindowOpPara::getInstance()->currentModel, kWindowWaitMs);
        list->deleteCurrentModel();
        QVERIFY(program.waitForModels(before - 1));
        QVERIFY(program.waitProgressGone());
        checkListMatchesPlate_(before - 1);
    }
    // The copy left, scaled, the step taken back and done again.
    list->onlyCurrModelSelected(0);
    list->setCurrentIndex(0);
    QTRY_VERIFY_WITH_TIMEOUT(WindowOpPara::getInstance()->currentModel, kWindowWaitMs);
    // The scan is deleted by now, so the remaining copy is taken from the current model.
    Model* copy = WindowOpPara::getInstance()->currentModel;
    // The ratio is a percentage: 150 takes the scale from 1.0 to 1.5.
    history->doOperation(QStringLiteral("scale"), QStringLiteral("xratio"), QStringLiteral("150"));
    QTRY_COMPARE_WITH_TIMEOUT(copy->_m_scale.x, 1.5, kWindowWaitMs);
    checkListMatchesPlate_(1);
    // The undo has to take back the scaling alone; the count of one checked after it shows that
    // the deletions before it stay done.
    history->undoOperation();
    QTRY_COMPARE_WITH_TIMEOUT(copy->_m_scale.x, 1.0, kWindowWaitMs);
    checkListMatchesPlate_(1);
    history->redoOperation();
    QTRY_COMPARE_WITH_TIMEOUT(copy->_m_scale.x, 1.5, kWindowWaitMs);
    checkListMatchesPlate_(1);
}

// The Q_OBJECT class is defined in this source file, so the moc output is included here, after the
// class.
QTEST_MAIN(TestScanModelPanelsWindow)
#include "tst_ScanModelPanelsWindow.moc"
