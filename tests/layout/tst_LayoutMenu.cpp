#include <QMutexLocker>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QTest>

#include "app/GlobalPara.h"
#include "common/ProgramUnderTest.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ViewStatePort.h"
#include "layout/AutoLayoutOp.h"
#include "layout/AutoLayoutProOp.h"
#include "settings/CurrentMachinePara.h"
#include "tools/ToolsProxy.h"
#include "ui/DialogManage.h"

#include <cmath>
#include <vector>

// The layout menu as a user meets it in the running program: two models
// pushed onto each other are laid out apart from the menu, Undo puts them
// back, the settings panel's values reach both packers, and the plane cut
// opened from the same menu cuts a model in two, by an axis or along a line
// drawn over the view.
class TestLayoutMenu : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void arrangingSeparatesOverlappingModels();
    void layoutSettingsReachThePackers();
    void shownPlaneFollowsTheAxis_data();
    void shownPlaneFollowsTheAxis();
    void planeCutPanelCutsTheModel();
    void screenLineCutRunsAlongTheLine();
    void cleanupTestCase();

private:
    void chooseFromLayoutMenu_(const char* entry);
    std::vector<Model*> models_() const;

    ProgramUnderTest program;
};

namespace {
// A model's outline seen from above, in plate millimetres.
QRectF footprint(Model* model)
{
    QMutexLocker lock(&model->_m_mutex);
    const QVector3D lo = model->_m_position + model->_m_boxMin, hi = model->_m_position + model->_m_boxMax;
    return QRectF(QPointF(lo.x(), lo.y()), QPointF(hi.x(), hi.y()));
}

// Moved as the program moves it: the render thread draws the placement
// under the render mutex.
void moveTo(Model* model, float x, float y)
{
    QMutexLocker frame(&ViewStatePort::renderMutex());
    QMutexLocker lock(&model->_m_mutex);
    model->_m_position.setX(x);
    model->_m_position.setY(y);
}
} // namespace

void TestLayoutMenu::initTestCase()
{
    const QString path = QStringLiteral(VOLMIRAX_FIXTURES "/sample.stl");
    QVERIFY(program.start({path}));
    QTRY_COMPARE(int(models_().size()), 1);
    QVERIFY(program.waitIdle());
    // A second copy, opened with the Open button.
    ProgramUnderTest::answerFileDialogWith(path);
    program.click(program.item("openButton"));
    QTRY_COMPARE(int(models_().size()), 2);
    // The program's own layout after the load places the newcomer beside
    // the first; only then is the plate at rest.
    const std::vector<Model*> models = models_();
    QTRY_VERIFY(!footprint(models[0]).intersects(footprint(models[1])));
    QVERIFY(program.waitIdle());
}

void TestLayoutMenu::cleanupTestCase()
{
    program.shutdown();
}

void TestLayoutMenu::chooseFromLayoutMenu_(const char* entry)
{
    program.chooseFromMenu("layoutMenuButton", entry, QStringLiteral("layout-menu.png"));
}

std::vector<Model*> TestLayoutMenu::models_() const
{
    std::vector<Model*> live;
    for (Model* model : ModelSet::getInstance()->models())
        if (!model->_m_deleted)
            live.push_back(model);
    return live;
}

void TestLayoutMenu::arrangingSeparatesOverlappingModels()
{
    const std::vector<Model*> models = models_();
    QCOMPARE(int(models.size()), 2);
    moveTo(models[0], 10, 10);
    moveTo(models[1], 12, 11);
    QVERIFY(footprint(models[0]).intersects(footprint(models[1])));

    chooseFromLayoutMenu_("layoutAlongX");
    QTRY_VERIFY(!footprint(models[0]).intersects(footprint(models[1])));
    QVERIFY(program.waitIdle());
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    const QRectF plate(-machine->machineWidth / 2, -machine->machineDepth / 2, machine->machineWidth,
                       machine->machineDepth);
    for (Model* model : models)
        QVERIFY(plate.contains(footprint(model)));
    program.shot(QStringLiteral("layout-arranged.png"));

    // Undo puts both back on each other.
    ToolsProxy::getInstance()->undoOperation();
    QTRY_VERIFY(footprint(models[0]).intersects(footprint(models[1])));
    QCOMPARE(models[0]->_m_position.x(), 10.0f);
}

// Every value typed into the settings panel is what the next packing runs
// with; the box mode and alignment chosen there replace the "0,0" the menu
// handed on before.
void TestLayoutMenu::layoutSettingsReachThePackers()
{
    chooseFromLayoutMenu_("layoutSettings");
    // A popup, not an item of the scene.
    QObject* panel = program.window()->findChild<QObject*>(QStringLiteral("layoutSettingsPanel"));
    QVERIFY(panel);
    QTRY_VERIFY(panel->property("opened").toBool());
    GlobalPara* global = GlobalPara::getInstance();
    if (global->getBLayoutPlatformPlacement())
        program.click(program.item("layoutOneMargin"));
    QTRY_VERIFY(!global->getBLayoutPlatformPlacement());
    program.typeInto(program.input("layoutSpacing"), "4.5");
    program.typeInto(program.input("layoutMinDistance"), "3.3");
    program.typeInto(program.input("layoutMarginLeft"), "5");
    program.typeInto(program.input("layoutMarginRight"), "6");
    program.typeInto(program.input("layoutMarginBack"), "7");
    program.typeInto(program.input("layoutMarginFront"), "8");
    if (!global->getBLayoutFixRotationAngle())
        program.click(program.item("layoutFixedRotation"));
    QTRY_VERIFY(global->getBLayoutFixRotationAngle());
    program.typeInto(program.input("layoutRotationStep"), "90");
    if (global->getLayoutStrategy() == 0)
        program.click(program.item("layoutSeveralStrategies"));
    QTRY_VERIFY(global->getLayoutStrategy() != 0);
    program.typeInto(program.input("layoutTryCount"), "2");
    program.click(program.item("layoutBoxMode"));
    program.click(program.item("layoutAlignX"));
    program.shot(QStringLiteral("layout-settings.png"));
    QCOMPARE(global->getLayoutSpacing(), 4.5f);
    QCOMPARE(CurrentMachinePara::getInstance()->autoLayoutMinDistance, 3.5);
    QCOMPARE(global->getLayoutPlatformOffsetTop(), 7.0f);
    QCOMPARE(global->getLayoutFixRotationAngle(), 90.0f);
    QCOMPARE(global->getLayoutTryCnt(), 2);
    program.click(program.item("layoutSettingsClose"));
    QTRY_VERIFY(!panel->property("visible").toBool());

    chooseFromLayoutMenu_("layoutPackAll");
    QVERIFY(program.waitIdle());
    const AutoLayoutProOp* cluster = AutoLayoutProOp::getInstance();
    QVERIFY(cluster->packRectangles);
    QCOMPARE(cluster->anchor, 2);
    QCOMPARE(cluster->spacing, 4.5f);
    QCOMPARE(cluster->tryCount, 2);
    QVERIFY(cluster->fixedRotation);
    QVERIFY(std::fabs(cluster->rotationStep - float(M_PI / 2)) < 1e-6f);
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    const float w = float(machine->machineWidth), d = float(machine->machineDepth);
    QCOMPARE(cluster->plateArea.minX, 5 - w / 2);
    QCOMPARE(cluster->plateArea.maxX, w / 2 - 6);
    QCOMPARE(cluster->plateArea.maxY, d / 2 - 7);
    QCOMPARE(cluster->plateArea.minY, 8 - d / 2);
    // Packed against the left margin, inside the usable plate, apart.
    const std::vector<Model*> models = models_();
    const QRectF usable(QPointF(5 - w / 2, 8 - d / 2), QPointF(w / 2 - 6, d / 2 - 7));
    for (Model* model : models)
        QVERIFY(usable.adjusted(-0.01, -0.01, 0.01, 0.01).contains(footprint(model)));
    const auto describe = [](const QRectF& r) {
        return QStringLiteral("(%1, %2)-(%3, %4)").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom());
    };
    QVERIFY2(!footprint(models[0]).intersects(footprint(models[1])),
             qPrintable(describe(footprint(models[0])) + " and " + describe(footprint(models[1]))));
    program.shot(QStringLiteral("layout-packed.png"));

    for (Model* model : models)
        model->_m_selected = true;
    chooseFromLayoutMenu_("layoutPackSelected");
    QVERIFY(program.waitIdle());
    QCOMPARE(AutoLayoutOp::getInstance()->params, (QStringList{"1", "2"}));
}

void TestLayoutMenu::shownPlaneFollowsTheAxis_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("axis");
    QTest::newRow("X") << "cutAxisX" << 0;
    QTest::newRow("Y") << "cutAxisY" << 1;
    QTest::newRow("Z, horizontal") << "cutAxisZ" << 2;
}

// The plane the view shows while the panel is open stands square to the
// chosen axis at the typed position: a point on it turns green, and only
// the two upright planes reach up to the top of the view.
void TestLayoutMenu::shownPlaneFollowsTheAxis()
{
    QFETCH(QString, button);
    QFETCH(int, axis);
    const float at = 5;
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    const float x = float(machine->machineWidth) * 0.4f, y = float(machine->machineDepth) * 0.4f;
    // On the plane of each axis, low and clear of the models in the middle.
    const QVector3D onPlane[3] = {{at, -y, 20}, {x, at, 20}, {x, -y, at}};
    auto greenness = [](const QImage& image, const QPoint& p) {
        const qreal ratio = image.devicePixelRatio();
        const QColor c = image.pixelColor(int(p.x() * ratio), int(p.y() * ratio));
        return c.green() - (c.red() + c.blue()) / 2;
    };
    QVERIFY(program.frames(2));
    const QImage before = program.shot(QStringLiteral("layout-cut-plane-none.png"));
    chooseFromLayoutMenu_("layoutPlaneCut");
    QTRY_VERIFY(DialogManage::getInstance()->getDialogCutVisible());
    program.click(program.item(button));
    program.typeInto(program.input("cutPosition"), QString::number(double(at)));
    QTRY_COMPARE(DialogManage::getInstance()->getCutFaceAxis(), float(axis));
    QVERIFY(program.frames(3));
    const QImage shown = program.shot(QStringLiteral("layout-cut-plane-%1.png").arg(axis));
    const QPoint onIt = program.project(onPlane[axis]);
    const int tint = greenness(shown, onIt) - greenness(before, onIt);
    QVERIFY2(tint > 20, qPrintable(QStringLiteral("at (%1, %2): %3").arg(onIt.x()).arg(onIt.y()).arg(tint)));
    // Just below the bars, over the middle of the plate.
    QQuickItem* dock = program.item("sliceButton");
    const QPoint high(program.project(QVector3D(0, 0, 0)).x(),
                      int(dock->mapToScene(QPointF(0, dock->height())).y()) + 20);
    const int highTint = greenness(shown, high) - greenness(before, high);
    if (axis == 2)
        QVERIFY2(highTint < 5, qPrintable(QString::number(highTint)));
    else
        QVERIFY2(highTint > 20, qPrintable(QString::number(highTint)));
    program.click(program.item("cutClose"));
    QTRY_VERIFY(!DialogManage::getInstance()->getDialogCutVisible());
}

// The panel opens on the z axis; a cut square to x through the model's
// middle shows that the axis buttons choose the plane.
void TestLayoutMenu::planeCutPanelCutsTheModel()
{
    const std::vector<Model*> before = models_();
    chooseFromLayoutMenu_("layoutPlaneCut");
    QTRY_VERIFY(DialogManage::getInstance()->getDialogCutVisible());
    program.click(program.item("cutAxisX"));
    program.typeInto(program.input("cutPosition"), QString::number(qRound(before[0]->_m_position.x())));
    program.click(program.item("cutApply"));
    QTRY_VERIFY(models_().size() > before.size());
    QCOMPARE(DialogManage::getInstance()->getCutFaceAxis(), 0.0f);
    program.shot(QStringLiteral("layout-cut.png"));
}

// A line dragged over the view cuts the model by the plane seen edge-on
// along it.
void TestLayoutMenu::screenLineCutRunsAlongTheLine()
{
    const std::vector<Model*> before = models_();
    chooseFromLayoutMenu_("layoutPlaneCut");
    QTRY_VERIFY(DialogManage::getInstance()->getDialogCutVisible());
    Model* target = before.back();
    QVector3D centre;
    {
        QMutexLocker lock(&target->_m_mutex);
        centre = target->_m_position + (target->_m_boxMin + target->_m_boxMax) / 2;
    }
    const QPoint middle = program.project(centre);
    // The model to cut is the one clicked.
    QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier, middle);
    QTRY_COMPARE(ViewStatePort::instance()->currentModel, target);
    program.click(program.item("cutAxisLine"));
    QQuickItem* apply = program.item("cutApply");
    program.click(program.item("cutDrawLine"));
    QQuickItem* overlay = program.item("cutLineOverlay");
    QVERIFY(overlay);
    QTRY_VERIFY(overlay->property("armed").toBool());
    const QPoint from = middle - QPoint(0, 120), to = middle + QPoint(0, 120);
    QTest::mousePress(program.window(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(program.window(), middle);
    QTest::mouseMove(program.window(), to);
    QTest::mouseRelease(program.window(), Qt::LeftButton, Qt::NoModifier, to);
    QTRY_VERIFY(!overlay->property("armed").toBool());
    QTRY_VERIFY(DialogManage::getInstance()->getBCutReady());
    QTRY_VERIFY(apply->isEnabled());
    program.shot(QStringLiteral("layout-cut-line.png"));
    program.click(apply);
    QTRY_VERIFY(models_().size() > before.size());
    QCOMPARE(DialogManage::getInstance()->getCutFaceAxis(), 3.0f);
}

QTEST_MAIN(TestLayoutMenu)
#include "tst_LayoutMenu.moc"
