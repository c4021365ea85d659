#include <QFile>
#include <QImage>
#include <QQuickItem>
#include <QRegularExpression>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTextStream>

#include <cmath>

#include "common/ProgramUnderTest.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "scene/CurrentModelPara.h"
#include "scene/LoadedFileListModel.h"
#include "settings/CurrentMachinePara.h"
#include "ui/MyMessageDialog.h"
#include "view/WindowOpPara.h"

// The side panels of a model as a user works with them in the running
// program: the mirror, rotate, move and scale panels, the list of the
// plate's models, the view's height planes, the printer dialog, the keys
// and the menus. Every step is a click or a key on the real items.
class TestModelPanelsWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    // First: the bar as the loaded plate leaves it.
    void heightBarShowsTheTopOfThePlate();
    void mirrorButtonsMirrorTheModel();
    void mirrorCanKeepTheOriginal();
    void rotateButtonsTurnByFortyFiveDegrees();
    void undoOfATurnAfterABakeShowsTheRealPose();
    void movePanelPutsOnThePlateAndResets();
    void scaleResetRestoresTheSize();
    void statusBarFollowsUndo();
    void missedPressBesideAnArrowKeepsViewAndPanel();
    void undoKeysWorkWhateverHasFocus();
    void undoKeysWorkInAnotherField_data();
    void undoKeysWorkInAnotherField();
    void menusShowTheirKeys();
    void perspectiveTickFollowsTheKeys();
    void menuEntriesKeepTheirPlaceWhileTheMenuOpens();
    void printerDialogShowsTheFieldsOfTheWaitMode();
    void heightSlidersCutTheView();
    void presetViewsFrameATallModel_data();
    void presetViewsFrameATallModel();
    void noTextIsCutOff();
    void modelListHidesColoursAndRenames();
    void renameTakesTheTypedName_data();
    void renameTakesTheTypedName();
    void checkModelShowsItsFindings();
    void openProjectAsksFirst();
    // Last: it empties the plate.
    void newProjectAsksAndEmptiesThePlate();

private:
    Model* model_() const;
    void openPanel_(const QString& button, const QString& probe);
    void closePanels_();
    // A click on the first row of the model list makes that model current.
    void chooseFirstModel_();
    void renameFirstModel_(const QString& typed);
    // Pixels that differ clearly between two screenshots of the same size.
    static int changedPixels(const QImage& a, const QImage& b);

    ProgramUnderTest program;
};

namespace {

void writeBox(QTextStream& out, const QVector3D& lo, const QVector3D& hi)
{
    const QVector3D c[8] = {{lo.x(), lo.y(), lo.z()}, {hi.x(), lo.y(), lo.z()}, {hi.x(), hi.y(), lo.z()},
                            {lo.x(), hi.y(), lo.z()}, {lo.x(), lo.y(), hi.z()}, {hi.x(), lo.y(), hi.z()},
                            {hi.x(), hi.y(), hi.z()}, {lo.x(), hi.y(), hi.z()}};
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& f : faces) {
        const QVector3D n = QVector3D::normal(c[f[0]], c[f[1]], c[f[2]]);
        out << "facet normal " << n.x() << ' ' << n.y() << ' ' << n.z() << "\nouter loop\n";
        for (int k : f)
            out << "vertex " << c[k].x() << ' ' << c[k].y() << ' ' << c[k].z() << '\n';
        out << "endloop\nendfacet\n";
    }
}

// A step: a tall block with a low one on its +X side, so that a mirror
// across X changes what the camera sees.
bool writeStep(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out << "solid step\n";
    writeBox(out, {0, 0, 0}, {10, 12, 24});
    writeBox(out, {10, 0, 0}, {34, 12, 6});
    out << "endsolid step\n";
    return true;
}

double number(const QVariant& v)
{
    return v.toDouble();
}

// The first number in a label's text.
double numberIn(QQuickItem* label)
{
    const QString text = label ? label->property("text").toString() : QString();
    QRegularExpression n(QStringLiteral("-?[0-9]+(\\.[0-9]+)?"));
    return n.match(text).captured(0).toDouble();
}

} // namespace

void TestModelPanelsWindow::initTestCase()
{
    const QString path = program.homePath("step.stl");
    QVERIFY(writeStep(path));
    QVERIFY(program.start({path}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitIdle());
    QTRY_VERIFY(WindowOpPara::getInstance()->motionOffset.z() == 0.0f);
    QVERIFY(program.frames(3));
}

void TestModelPanelsWindow::cleanupTestCase()
{
    program.shutdown();
}

Model* TestModelPanelsWindow::model_() const
{
    for (Model* model : ModelSet::getInstance()->models())
        if (!model->_m_deleted)
            return model;
    return nullptr;
}

void TestModelPanelsWindow::openPanel_(const QString& button, const QString& probe)
{
    QQuickItem* item = program.item(probe);
    QVERIFY2(item, qPrintable(probe));
    if (!item->isVisible())
        program.click(program.item(button));
    QTRY_VERIFY(item->isVisible());
}

void TestModelPanelsWindow::closePanels_()
{
    CurrentModelPara::getInstance()->setToolVisible(QStringLiteral("none"));
    QVERIFY(program.frames(1));
}

void TestModelPanelsWindow::chooseFirstModel_()
{
    QQuickItem* row = program.item("modelRename_0");
    QVERIFY(row);
    const QPointF at = row->mapToScene(QPointF(row->width() / 2, row->height() / 2));
    QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier, at.toPoint());
    QTRY_COMPARE(WindowOpPara::getInstance()->currentModel, model_());
}

int TestModelPanelsWindow::changedPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int changed = 0;
    for (int y = 0; y < a.height(); y += 2)
        for (int x = 0; x < a.width(); x += 2) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            changed += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 40;
        }
    return changed;
}

// With the top plane at the top, the bar shows the height of the plate's
// tallest model and its last layer; the bottom plane stands at 0.
void TestModelPanelsWindow::heightBarShowsTheTopOfThePlate()
{
    QQuickItem* top = program.item("topHeightText");
    QVERIFY(top);
    QTRY_VERIFY(top->isVisible());
    QCOMPARE(WindowOpPara::getInstance()->property("topVisibleHeight_Ratio").toDouble(), 1.0);
    const long layers = std::lround(24.0 / CurrentMachinePara::getInstance()->layerHeight);
    QTRY_COMPARE(top->property("text").toString(), QStringLiteral("24.000\n%1").arg(layers));
    QTRY_COMPARE(program.input("topLayerField")->property("text").toString(), QString::number(layers));
    QCOMPARE(program.item("bottomHeightText")->property("text").toString(), QStringLiteral("0.000\n0"));
    program.shot(QStringLiteral("height-bar.png"));
}

// The X button mirrors the model across X: the tall block moves to the
// other side, on screen as in the mesh; undo mirrors it back.
void TestModelPanelsWindow::mirrorButtonsMirrorTheModel()
{
    openPanel_("mirrorButton", "mirrorX");
    QVERIFY(program.frames(3));
    const QImage before = program.shot(QStringLiteral("mirror-before.png"));
    Model* model = model_();
    QVERIFY(model);
    // The mesh is centred on the model's origin: 20 mm above the plate is
    // measured from the box's bottom.
    const QVector3D tallSide = model->_m_position + QVector3D(-12, 0, model->_m_lift + model->_m_boxMin.z() + 20);
    const QPoint tallPixel = program.project(tallSide) * before.devicePixelRatio();

    program.click(program.item("mirrorX"));
    QVERIFY(program.waitIdle());
    // Off the button, so that its hover shade is in no shot.
    QTest::mouseMove(program.window(), QPoint(program.window()->width() - 60, program.window()->height() - 80));
    QVERIFY(program.frames(3));
    const QImage after = program.shot(QStringLiteral("mirror-after.png"));
    QVERIFY2(changedPixels(before, after) > 200, qPrintable(QString::number(changedPixels(before, after))));
    // The tall block's top is no longer where it was.
    QVERIFY(before.pixelColor(tallPixel) != after.pixelColor(tallPixel));

    QTest::keyClick(program.window(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(program.frames(3));
    const QImage undone = program.shot(QStringLiteral("mirror-undone.png"));
    QVERIFY2(changedPixels(before, undone) < 50, qPrintable(QString::number(changedPixels(before, undone))));
    closePanels_();
}

void TestModelPanelsWindow::mirrorCanKeepTheOriginal()
{
    openPanel_("mirrorButton", "mirrorKeepModel");
    QQuickItem* keep = program.item("mirrorKeepModel");
    program.click(keep);
    QTRY_VERIFY(CurrentModelPara::getInstance()->property("bMirrorKeepModel").toBool());
    program.click(program.item("mirrorY"));
    QVERIFY(program.waitIdle());
    QTRY_COMPARE(LoadedFileListModel::getInstance()->rowCount(), 2);
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("mirror-kept.png"));
    QTest::keyClick(program.window(), Qt::Key_Z, Qt::ControlModifier);
    QTRY_COMPARE(LoadedFileListModel::getInstance()->rowCount(), 1);
    chooseFirstModel_();
    program.click(keep);
    QTRY_VERIFY(!CurrentModelPara::getInstance()->property("bMirrorKeepModel").toBool());
    closePanels_();
}

void TestModelPanelsWindow::rotateButtonsTurnByFortyFiveDegrees()
{
    openPanel_("rotateButton", "rotateZPlus45");
    CurrentModelPara* panel = CurrentModelPara::getInstance();
    program.click(program.item("rotateZPlus45"));
    QTRY_COMPARE(qRound(number(panel->property("rotateZ"))), 45);
    program.click(program.item("rotateZPlus45"));
    QTRY_COMPARE(qRound(number(panel->property("rotateZ"))), 90);
    program.click(program.item("rotateZMinus45"));
    QTRY_COMPARE(qRound(number(panel->property("rotateZ"))), 45);
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("rotate-panel.png"));
    program.click(program.item("rotateReset"));
    QTRY_COMPARE(qRound(number(panel->property("rotateZ"))), 0);
    QVERIFY(program.waitIdle());
    QQuickItem* combined = program.item("rotateCombinationCenter");
    program.click(combined);
    QTRY_VERIFY(panel->property("bRotateByCombinationCenter").toBool());
    program.click(combined);
    QTRY_VERIFY(!panel->property("bRotateByCombinationCenter").toBool());
    closePanels_();
}

// The check bakes the turn into the mesh; undoing the turn then puts the
// model back in its loaded pose, and the panel says so.
void TestModelPanelsWindow::undoOfATurnAfterABakeShowsTheRealPose()
{
    Model* model = model_();
    const QVector3D loadedSize = model->_m_boxSize;
    openPanel_("rotateButton", "rotateXPlus45");
    CurrentModelPara* panel = CurrentModelPara::getInstance();
    program.click(program.item("rotateXPlus45"));
    QTRY_COMPARE(qRound(number(panel->property("rotateX"))), 45);
    QVERIFY(program.waitIdle());
    program.chooseFromMenu("meshMenu", "checkModelItem");
    QVERIFY(program.waitIdle());
    QTRY_VERIFY(model->_m_rotationSteps.empty());
    program.click(program.item("repairDialogClose"));
    QTRY_VERIFY(!program.item("repairDialog")->isVisible());
    // The check's own step undoes nothing; the turn's comes next.
    for (int i = 0; i < 2 && std::fabs(model->_m_boxSize.z() - loadedSize.z()) > 0.05f; ++i) {
        QTest::keyClick(program.window(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(program.waitIdle());
        QVERIFY(program.frames(1));
    }
    QTRY_VERIFY2(std::fabs(model->_m_boxSize.z() - loadedSize.z()) < 0.05f,
                 qPrintable(QStringLiteral("%1 high, %2 loaded").arg(model->_m_boxSize.z()).arg(loadedSize.z())));
    openPanel_("rotateButton", "rotateX");
    QCOMPARE(qRound(number(panel->property("rotateX"))), 0);
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("rotate-undone-after-bake.png"));
    closePanels_();
}

void TestModelPanelsWindow::movePanelPutsOnThePlateAndResets()
{
    openPanel_("moveButton", "moveZ");
    Model* model = model_();
    program.typeInto(program.input("moveZ"), QStringLiteral("5"));
    QTRY_COMPARE(qRound(model->_m_lift * 10), 50);
    program.click(program.item("moveToPlate"));
    QTRY_COMPARE(qRound(model->_m_lift * 10), 0);
    program.typeInto(program.input("moveX"), QStringLiteral("7"));
    program.typeInto(program.input("moveY"), QStringLiteral("-4"));
    QTRY_COMPARE(qRound(model->_m_position.y() * 10), -40);
    program.click(program.item("moveReset"));
    QTRY_COMPARE(qRound(model->_m_position.x() * 10), 0);
    QTRY_COMPARE(qRound(model->_m_position.y() * 10), 0);
    closePanels_();
}

void TestModelPanelsWindow::scaleResetRestoresTheSize()
{
    openPanel_("scaleButton", "scaleLock");
    Model* model = model_();
    QQuickItem* lock = program.item("scaleLock");
    if (lock->property("checked").toBool())
        program.click(lock);
    QTRY_VERIFY(!lock->property("checked").toBool());
    program.typeInto(program.input("scaleRatioX"), QStringLiteral("150"));
    QTRY_COMPARE(qRound(model->_m_scale.x * 100), 150);
    program.typeInto(program.input("scaleRatioZ"), QStringLiteral("80"));
    QTRY_COMPARE(qRound(model->_m_scale.z * 100), 80);
    program.click(program.item("scaleReset"));
    QTRY_COMPARE(qRound(model->_m_scale.x * 100), 100);
    QTRY_COMPARE(qRound(model->_m_scale.y * 100), 100);
    QTRY_COMPARE(qRound(model->_m_scale.z * 100), 100);
    program.click(lock);
    QTRY_VERIFY(lock->property("checked").toBool());
    QVERIFY(program.waitIdle());
    closePanels_();
}

// Scaling changes the volume the status bar shows; undo brings it back.
void TestModelPanelsWindow::statusBarFollowsUndo()
{
    QQuickItem* volume = program.item("modelVolume");
    QVERIFY(volume);
    QVERIFY(program.waitIdle());
    QTRY_VERIFY(numberIn(volume) > 0);
    const double original = numberIn(volume);
    openPanel_("scaleButton", "scaleRatioX");
    program.typeInto(program.input("scaleRatioX"), QStringLiteral("200"));
    QTRY_VERIFY(std::fabs(numberIn(volume) - 8 * original) < 0.02 * 8 * original);
    QTest::keyClick(program.window(), Qt::Key_Z, Qt::ControlModifier);
    QTRY_VERIFY(std::fabs(numberIn(volume) - original) < 0.02 * original);
    closePanels_();
}

// The mouse last moved over the view far from the model; a press just
// beside the move arrow and a small drag neither throw the camera off nor
// close the panel.
void TestModelPanelsWindow::missedPressBesideAnArrowKeepsViewAndPanel()
{
    openPanel_("moveButton", "moveX");
    Model* model = model_();
    WindowOpPara* view = WindowOpPara::getInstance();
    const QPoint far(program.window()->width() - 60, program.window()->height() - 80);
    QTest::mouseMove(program.window(), far);
    QVERIFY(program.frames(2));
    // Beside the model's foot, off the arrows and off the model.
    const QPoint beside = program.project(model->_m_position + QVector3D(0, -40, 0));
    const QVector3D before(view->panX, view->panY, view->viewDistance);
    QTest::mousePress(program.window(), Qt::LeftButton, Qt::NoModifier, beside);
    QTest::mouseMove(program.window(), beside + QPoint(4, 3));
    QTest::mouseRelease(program.window(), Qt::LeftButton, Qt::NoModifier, beside + QPoint(4, 3));
    QVERIFY(program.frames(2));
    const QVector3D after(view->panX, view->panY, view->viewDistance);
    QVERIFY2((after - before).length() < 2.0f,
             qPrintable(QStringLiteral("camera moved by %1").arg((after - before).length())));
    QVERIFY(program.item("moveX")->isVisible());
    QCOMPARE(view->currentModel, model);
    closePanels_();
}

// After typing in a panel the keys go back to the view; with the model list
// holding them instead the keys still undo and redo.
void TestModelPanelsWindow::undoKeysWorkWhateverHasFocus()
{
    openPanel_("moveButton", "moveX");
    Model* model = model_();
    const int before = qRound(model->_m_position.x() * 10);
    program.typeInto(program.input("moveX"), QString::number(before / 10 + 9));
    QTRY_COMPARE(qRound(model->_m_position.x() * 10), (before / 10 + 9) * 10);
    QTRY_COMPARE(program.window()->activeFocusItem(), program.item("sceneView"));
    program.click(program.item("modelColor_0")->parentItem());
    // The list hands the keys on to its current row.
    QTRY_VERIFY(program.item("modelList")->hasActiveFocus());
    QTest::keyClick(program.window(), Qt::Key_Z, Qt::ControlModifier);
    QTRY_COMPARE(qRound(model->_m_position.x() * 10), before);
    QTest::keyClick(program.window(), Qt::Key_Y, Qt::ControlModifier);
    QTRY_COMPARE(qRound(model->_m_position.x() * 10), (before / 10 + 9) * 10);
    QTest::keyClick(program.window(), Qt::Key_Z, Qt::ControlModifier);
    QTRY_COMPARE(qRound(model->_m_position.x() * 10), before);
    closePanels_();
}

void TestModelPanelsWindow::undoKeysWorkInAnotherField_data()
{
    QTest::addColumn<QString>("typedIn");
    QTest::addColumn<QString>("thenClicked");
    QTest::newRow("X, then Y") << "moveX" << "moveY";
    QTest::newRow("X, then Z") << "moveX" << "moveZ";
    QTest::newRow("Y, then X") << "moveY" << "moveX";
}

// Typed into one field of the Move panel, with the cursor then in another
// field where nothing was typed: the keys undo and redo the move.
void TestModelPanelsWindow::undoKeysWorkInAnotherField()
{
    QFETCH(QString, typedIn);
    QFETCH(QString, thenClicked);
    openPanel_("moveButton", typedIn);
    Model* model = model_();
    const int axis = typedIn == QLatin1String("moveX") ? 0 : 1;
    const int before = qRound(model->_m_position[axis] * 10);
    const int moved = (before / 10 + 9) * 10;
    program.typeInto(program.input(typedIn), QString::number(moved / 10));
    QTRY_COMPARE(qRound(model->_m_position[axis] * 10), moved);
    QQuickItem* other = program.input(thenClicked);
    program.click(other);
    QTRY_VERIFY(other->hasActiveFocus());
    QQuickWindow* window = program.window();
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    QTRY_COMPARE(qRound(model->_m_position[axis] * 10), before);
    QTest::keyClick(window, Qt::Key_Y, Qt::ControlModifier);
    QTRY_COMPARE(qRound(model->_m_position[axis] * 10), moved);
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    QTRY_COMPARE(qRound(model->_m_position[axis] * 10), before);
    QVERIFY(other->hasActiveFocus());
    program.shot(QStringLiteral("undo-in-field-%1.png").arg(thenClicked));
    // The cursor leaves the field, as the next road expects it.
    other->setFocus(false);
    QTRY_VERIFY(!other->hasActiveFocus());
    closePanels_();
}

void TestModelPanelsWindow::menusShowTheirKeys()
{
    program.click(program.item("editMenu"));
    QQuickItem* undo = program.item("undoItem");
    QVERIFY(undo);
    QTRY_VERIFY(undo->isVisible() && undo->opacity() == 1.0);
    QQuickItem* keys = ProgramUnderTest::findInTree(undo, QStringLiteral("shortcutText"));
    QVERIFY(keys);
    QCOMPARE(keys->property("text").toString(), QStringLiteral("Ctrl+Z"));
    QVERIFY(keys->isVisible() && keys->width() > 0);
    // The key lies inside the entry, right of its text.
    const QRectF entry = undo->mapRectToScene(QRectF(0, 0, undo->width(), undo->height()));
    const QRectF key = keys->mapRectToScene(QRectF(0, 0, keys->width(), keys->height()));
    QVERIFY(entry.contains(key));
    program.shot(QStringLiteral("menu-keys.png"));
    program.dismissMenu();
    QTRY_VERIFY(!undo->isVisible());
}

// Shift+P and Shift+O switch the projection: the View menu's tick says so.
void TestModelPanelsWindow::perspectiveTickFollowsTheKeys()
{
    for (const bool perspective : {false, true}) {
        QQuickItem* view = program.item("sceneView");
        QVERIFY(view);
        view->forceActiveFocus();
        QTRY_VERIFY(view->hasActiveFocus());
        QTest::keyClick(program.window(), perspective ? Qt::Key_O : Qt::Key_P, Qt::ShiftModifier);
        QTRY_COMPARE(WindowOpPara::getInstance()->get_perspective(), perspective);
        program.click(program.item("viewMenu"));
        QQuickItem* tick = program.item("perspectiveItem");
        QVERIFY(tick);
        QTRY_VERIFY(tick->isVisible());
        QCOMPARE(tick->property("checked").toBool(), perspective);
        program.dismissMenu();
        QTRY_VERIFY(!tick->isVisible());
    }
}

// An entry the feature switches may hide keeps its height whether the menu
// is open or not: were it laid out only as the menu opens, the entries
// below it would move under a pointer aimed at one of them.
void TestModelPanelsWindow::menuEntriesKeepTheirPlaceWhileTheMenuOpens()
{
    QQuickItem* check = program.item("checkModelItem");
    QQuickItem* below = program.item("hollowItem");
    QVERIFY(check && below);
    for (int round = 0; round < 2; ++round) {
        QSignalSpy moved(below, &QQuickItem::yChanged);
        QSignalSpy resized(check, &QQuickItem::heightChanged);
        program.click(program.item("meshMenu"));
        QTRY_VERIFY(below->isVisible() && below->opacity() == 1.0);
        QVERIFY(program.frames(2));
        QVERIFY(check->height() > 0);
        QVERIFY(below->y() >= check->y() + check->height());
        // The first opening lays the menu out; later ones move nothing.
        if (round > 0) {
            QCOMPARE(resized.count(), 0);
            QCOMPARE(moved.count(), 0);
        }
        program.dismissMenu();
        QTRY_VERIFY(!below->isVisible());
    }
}

// With the wait by rest times the light-off delay is not shown (it would
// have no effect); switching the mode swaps the fields.
void TestModelPanelsWindow::printerDialogShowsTheFieldsOfTheWaitMode()
{
    CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    machine->setProperty("printWaitMode", 0);
    program.chooseFromMenu("printerMenu", "printerSettingsItem");
    auto* dialog = program.window()->findChild<QQuickWindow*>(QStringLiteral("settingDialog"));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(dialog, kPatientWaitMs));
    QQuickItem* lightOff = ProgramUnderTest::findInTree(dialog->contentItem(), "lightOffTimeRow");
    QQuickItem* rest = ProgramUnderTest::findInTree(dialog->contentItem(), "restBeforeLiftRow");
    QQuickItem* mode = ProgramUnderTest::findInTree(dialog->contentItem(), "printWaitMode");
    QVERIFY(lightOff && rest && mode);
    QTRY_VERIFY(rest->isVisible());
    QVERIFY(!lightOff->isVisible());
    program.shot(QStringLiteral("printer-rest-times.png"), dialog);
    // The combo box opens and the second entry is chosen with the keys.
    program.click(mode);
    // The keys reach the open list only in the active window; the main
    // window may have kept the activation.
    if (!dialog->isActive()) {
        dialog->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(dialog, kPatientWaitMs));
    }
    QTest::keyClick(dialog, Qt::Key_Down);
    QTest::keyClick(dialog, Qt::Key_Return);
    QTRY_COMPARE(machine->property("printWaitMode").toInt(), 1);
    QTRY_VERIFY(lightOff->isVisible());
    QVERIFY(!rest->isVisible());
    program.shot(QStringLiteral("printer-light-off.png"), dialog);
    dialog->close();
    QTRY_VERIFY(!dialog->isVisible());
}

// Dragging the top slider down hides the top of the model; the animation
// buttons move the plane by themselves and stop.
void TestModelPanelsWindow::heightSlidersCutTheView()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    QQuickItem* slider = program.item("topHeightSlider");
    QVERIFY(slider);
    QTRY_VERIFY(slider->isVisible());
    QVERIFY(program.frames(2));
    const QImage whole = program.shot(QStringLiteral("heights-whole.png"));
    const QPointF top = slider->mapToScene(QPointF(slider->width() / 2, 6));
    const QPointF low = slider->mapToScene(QPointF(slider->width() / 2, slider->height() * 0.7));
    QTest::mousePress(program.window(), Qt::LeftButton, Qt::NoModifier, top.toPoint());
    QTest::mouseMove(program.window(), low.toPoint());
    QTest::mouseRelease(program.window(), Qt::LeftButton, Qt::NoModifier, low.toPoint());
    QTRY_VERIFY(view->property("topVisibleHeight_Ratio").toDouble() < 0.6);
    QVERIFY(program.frames(3));
    const QImage cut = program.shot(QStringLiteral("heights-cut.png"));
    QVERIFY(changedPixels(whole, cut) > 100);
    QQuickItem* text = program.item("topHeightText");
    QVERIFY(text && !text->property("text").toString().isEmpty());

    const double before = view->property("topVisibleHeight_Ratio").toDouble();
    program.click(program.item("layerAnimDown"));
    QTRY_VERIFY(view->property("topVisibleHeight_Ratio").toDouble() < before - 0.02);
    program.click(program.item("layerAnimStop"));
    // Stopped: nothing steps the plane any more.
    QTRY_VERIFY(!WindowOpPara::getInstance()->layerPlanes.layerViewTimer.isActive());
    const double stopped = view->property("topVisibleHeight_Ratio").toDouble();
    QVERIFY(program.frames(2));
    QCOMPARE(view->property("topVisibleHeight_Ratio").toDouble(), stopped);
    view->setTopVisibleHeightRatio(1.0f);
    QVERIFY(program.frames(2));
}

void TestModelPanelsWindow::presetViewsFrameATallModel_data()
{
    QTest::addColumn<QString>("entry");
    QTest::newRow("home") << "homeViewItem";
    QTest::newRow("front") << "frontViewItem";
}

// A model as tall as the printer: after the preset its top and the plate's
// front edge are both in the view, below the bars.
void TestModelPanelsWindow::presetViewsFrameATallModel()
{
    QFETCH(QString, entry);
    Model* model = model_();
    openPanel_("scaleButton", "scaleLock");
    QQuickItem* lock = program.item("scaleLock");
    if (lock->property("checked").toBool())
        program.click(lock);
    QTRY_VERIFY(!lock->property("checked").toBool());
    const double height = CurrentMachinePara::getInstance()->machineHeight * 0.95;
    program.typeInto(program.input("scaleSizeZ"), QString::number(int(height)));
    QTRY_VERIFY(model->_m_scale.z > 2.0);
    QVERIFY(program.waitIdle());
    closePanels_();

    // Far away first, so the preset has to find the framing itself.
    WindowOpPara::getInstance()->viewDistance = -60;
    program.chooseFromMenu("viewMenu", entry);
    QTRY_VERIFY(!WindowOpPara::getInstance()->camera.viewAnimTimer.isActive());
    QVERIFY(program.frames(3));
    program.shot(QStringLiteral("framed-%1.png").arg(entry));
    const float top = model->_m_lift + model->_m_boxMax.z() - model->_m_boxMin.z();
    const QPoint head = program.project(QVector3D(model->_m_position.x(), model->_m_position.y(), top));
    QQuickItem* dock = program.item("sliceButton");
    const int barsBottom = int(dock->mapToScene(QPointF(0, dock->height())).y());
    QVERIFY2(head.y() > barsBottom && head.y() < program.window()->height(),
             qPrintable(QStringLiteral("top at %1, bars end at %2").arg(head.y()).arg(barsBottom)));
    const float d = float(CurrentMachinePara::getInstance()->machineDepth) / 2;
    const QPoint front = program.project(QVector3D(0, -d, 0));
    QVERIFY(front.y() > barsBottom && front.y() < program.window()->height());

    openPanel_("scaleButton", "scaleReset");
    program.click(program.item("scaleReset"));
    QTRY_COMPARE(qRound(model->_m_scale.z * 100), 100);
    program.click(lock);
    QVERIFY(program.waitIdle());
    closePanels_();
}

namespace {
// Visible texts whose item is narrower than the text it shows.
QStringList cutTexts(QQuickItem* root)
{
    QStringList found;
    if (!root || !root->isVisible() || root->opacity() == 0.0)
        return found;
    if (root->inherits("QQuickText")) {
        const QString text = root->property("text").toString();
        const bool truncated = root->property("truncated").toBool();
        const double contentWidth = root->property("contentWidth").toDouble();
        const bool wraps = root->property("wrapMode").toInt() != 0;
        if (!text.isEmpty() && root->width() > 0 && (truncated || (!wraps && contentWidth > root->width() + 1)))
            found << QStringLiteral("\"%1\" (%2 of %3)").arg(text).arg(root->width()).arg(contentWidth);
    }
    for (QQuickItem* child : root->childItems())
        found << cutTexts(child);
    return found;
}
} // namespace

// With the placement panels and the dig-hole panel open, every text shows whole.
void TestModelPanelsWindow::noTextIsCutOff()
{
    for (const QString button : {"moveButton", "rotateButton", "scaleButton", "mirrorButton", "digHoleButton"}) {
        program.click(program.item(button));
        QVERIFY(program.frames(2));
        const QStringList cut = cutTexts(program.item("sidePanels"));
        program.shot(QStringLiteral("texts-%1.png").arg(button));
        QVERIFY2(cut.isEmpty(), qPrintable(button + QStringLiteral(": ") + cut.join(", ")));
        program.click(program.item(button));
    }
    closePanels_();
}

void TestModelPanelsWindow::modelListHidesColoursAndRenames()
{
    Model* model = model_();
    QQuickItem* eye = program.item("modelVisible_0");
    QVERIFY(eye);
    program.click(eye);
    QTRY_VERIFY(!model->_m_visible);
    program.click(eye);
    QTRY_VERIFY(model->_m_visible);

    const QColor before = LoadedFileListModel::getInstance()->getModelColor(0);
    program.click(program.item("modelColor_0"));
    QQuickItem* red = program.item("paletteColor_1");
    QVERIFY(red);
    QTRY_VERIFY(red->isVisible() && red->width() > 0);
    program.shot(QStringLiteral("model-colours.png"));
    program.click(red);
    QTRY_VERIFY(LoadedFileListModel::getInstance()->getModelColor(0) != before);
    QCOMPARE(LoadedFileListModel::getInstance()->getModelColor(0), QColor("#c0504d"));

    QQuickItem* list = program.item("modelList");
    QVERIFY(list);
    renameFirstModel_(QStringLiteral("renamed"));
    QTRY_COMPARE(model->_m_displayName, QStringLiteral("renamed"));
}

// A double click on the name edits it; Enter ends the editing.
void TestModelPanelsWindow::renameFirstModel_(const QString& typed)
{
    QQuickItem* rename = program.item("modelRename_0");
    QVERIFY(rename);
    const QPointF row = rename->mapToScene(QPointF(rename->width() / 2, rename->height() / 2));
    QTest::mouseDClick(program.window(), Qt::LeftButton, Qt::NoModifier, row.toPoint());
    QTRY_VERIFY(rename->isVisible() && rename->hasActiveFocus());
    program.retype(typed);
    QTRY_VERIFY(!rename->isVisible());
}

void TestModelPanelsWindow::renameTakesTheTypedName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::newRow("letters beyond ASCII, a blank") << QString::fromUtf8("Würfel 部件") << QString::fromUtf8("Würfel 部件");
    QTest::newRow("blanks around") << "  padded  " << "padded";
}

void TestModelPanelsWindow::renameTakesTheTypedName()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    Model* model = model_();
    QVERIFY(model);
    renameFirstModel_(typed);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(model->_m_displayName, name);
}

void TestModelPanelsWindow::checkModelShowsItsFindings()
{
    program.chooseFromMenu("meshMenu", "checkModelItem");
    QVERIFY(program.waitIdle());
    QQuickItem* dialog = program.item("repairDialog");
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    // The branches of the findings, the broken surface first.
    QQuickItem* surface = nullptr;
    QTRY_VERIFY((surface = ProgramUnderTest::findInTree(dialog, QStringLiteral("repairBranch0"))) && surface->isVisible());
    QVERIFY2(surface->property("text").toString().contains(QStringLiteral("Broken Surface(")),
             qPrintable(surface->property("text").toString()));
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("check-model.png"));
    program.click(program.item("repairDialogClose"));
    QTRY_VERIFY(!dialog->isVisible());
}

// With models on the plate, opening a project first asks whether to merge.
void TestModelPanelsWindow::openProjectAsksFirst()
{
    program.chooseFromMenu("fileMenu", "openProjectItem");
    program.answerMessageBox(QStringLiteral("Merge The Imported File With The Current Project File?"),
                             "messageCancel");
    QCOMPARE(LoadedFileListModel::getInstance()->rowCount(), 1);
}

void TestModelPanelsWindow::newProjectAsksAndEmptiesThePlate()
{
    program.chooseFromMenu("fileMenu", "newProjectItem");
    program.answerMessageBox(QStringLiteral("Whether to save the current project?"), "messageNo");
    QTRY_COMPARE(LoadedFileListModel::getInstance()->rowCount(), 0);
    QVERIFY(!model_());
    // An empty plate has nothing to slice.
    QQuickItem* slice = program.item("sliceButton");
    QTRY_VERIFY(!slice->isEnabled());
}

QTEST_MAIN(TestModelPanelsWindow)
#include "tst_ModelPanelsWindow.moc"
