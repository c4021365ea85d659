#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "common/AsciiStl.h"
#include "common/DrilledModels.h"
#include "common/ProgramUnderTest.h"
#include "core/GuiRenderLock.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "meshedit/DigHoleOp.h"
#include "support/MeshGenerators.h"
#include "ui/DialogManage.h"
#include "view/WindowOpPara.h"


// Drilling a drain hole as a user does it in the running program: the dock
// bar's "Dig Hole" opens the panel, the size and depth are typed in, "Add a
// hole" waits for the click, and a click on the top of a hollowed cube opens
// its cavity and leaves the plug beside it.
class TestDigHoleWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void clickOnTheModelDrillsTheHole();
    void cleanupTestCase();

private:
    ProgramUnderTest program;
    Model* model = nullptr;
};

namespace {

// A 20 mm cube with a closed cavity 2 mm inside its faces, as an ASCII STL file.
bool writeHollowCube(const QString& path)
{
    MeshGenerators::TriangleList t = MeshGenerators::cube({0, 0, 0}, 20);
    MeshGenerators::TriangleList inner = MeshGenerators::cube({2, 2, 2}, 16);
    for (size_t i = 0; i + 2 < inner.size(); i += 3)
        t.insert(t.end(), {inner[i], inner[i + 2], inner[i + 1]});
    return writeAsciiStl(path, t, QStringLiteral("hollow"));
}

} // namespace

void TestDigHoleWindow::initTestCase()
{
    QVERIFY(program.home().isValid());
    const QString modelPath = program.homePath("hollow.stl");
    QVERIFY(writeHollowCube(modelPath));
    QVERIFY(program.start({modelPath}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitIdle());
    model = ModelSet::getInstance()->models().front();
}

void TestDigHoleWindow::cleanupTestCase()
{
    program.shutdown();
}

void TestDigHoleWindow::clickOnTheModelDrillsTheHole()
{
    QCOMPARE(weldedShellCount(model), 2);
    program.click(program.item("digHoleButton"));
    QTRY_VERIFY(DialogManage::getInstance()->getDialogDigHoleProVisible());
    program.typeInto(program.input("digHoleSize"), QStringLiteral("6"));
    program.typeInto(program.input("digHoleDepth"), QStringLiteral("5"));
    QQuickItem* keep = program.item("digHoleKeep");
    if (!keep->property("checked").toBool())
        program.click(keep);
    QTRY_VERIFY(keep->property("checked").toBool());
    // A scale the user typed is still pending in the matrix: "Add a hole"
    // bakes it into the mesh while the frames go on drawing the model.
    {
        GuiRenderLock frame;
        model->_m_scale = Vec3d(1.25, 1.25, 1.25);
    }
    QVERIFY(program.frames(2));
    program.click(program.item("digHoleAdd"));
    DigHoleOp* drill = DigHoleOp::getInstance();
    QVERIFY(drill->digHoleAppending);
    QCOMPARE(drill->size, 6.0f);
    QCOMPARE(drill->maxDepth, 5.0f);
    QVERIFY(drill->keepHole);
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("dighole-panel.png"));

    // The middle of the cube's top face, a little off the diagonal, taken
    // once the camera has come to rest.
    QVERIFY(program.waitViewAtRest());
    const QVector3D top = model->_m_position + QVector3D(1.3f, -0.7f, model->_m_lift + model->_m_boxMax.z());
    WindowOpPara* view = WindowOpPara::getInstance();
    const QPoint target = program.hoverUntil([&] { return program.project(top); },
                                             [&] { return view->isHoverModel && view->hoveredFaceIndex >= 0; });
    QVERIFY(target.x() >= 0);
    // The cutter is previewed under the mouse before the click.
    QVERIFY(program.frames(2));
    const QImage preview = program.shot(QStringLiteral("dighole-preview.png"));
    const QColor atMouse = preview.pixelColor(target * preview.devicePixelRatio());
    QVERIFY2(atMouse.green() > atMouse.red() + 60 && atMouse.green() > atMouse.blue() + 60,
             qPrintable(atMouse.name()));
    QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier, target);
    QTRY_VERIFY(livePlugOf(model));
    QVERIFY(program.waitIdle());
    QCOMPARE(weldedShellCount(model), 1);
    QVERIFY(program.frames(3));
    program.shot(QStringLiteral("dighole-drilled.png"));

    // Escape ends the wait for clicks.
    QTest::keyClick(program.window(), Qt::Key_Escape);
    QTRY_VERIFY(!drill->digHoleAppending);
    QTest::mouseMove(program.window(), QPoint(program.window()->width() - 40, program.window()->height() - 60));
    QVERIFY(program.frames(3));
    program.shot(QStringLiteral("dighole-done.png"));
}

QTEST_MAIN(TestDigHoleWindow)
#include "tst_DigHoleWindow.moc"
