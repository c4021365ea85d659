#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QVector3D>

#include <algorithm>
#include <cmath>

#include "common/ProgramUnderTest.h"
#include "core/Model.h"
#include "meshedit/support/EditScene.h"
#include "tools/ToolsBase.h"
#include "tools/ToolsProxy.h"
#include "view/WindowOpPara.h"

// The surface blur and the face reduction as a user runs them: Mesh ▸
// Surface blur… opens the blur's dialog, the typed step refines the cube
// and roughens it with progress shown, and Undo and Redo take it back and
// forth; Mesh ▸ Mesh tools… then reduces the fine mesh.
class TestMeshToolsWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void surfaceBlurRoughensTheCube();
    void undoAndRedoTheBlur();
    // Works on the fine mesh the blur left.
    void reduceFacesMergesTheFineMesh();
    void cleanupTestCase();

private:
    static int triangles(Model* model) { return int(editscene::corners(model).size() / 3); }
    static int shadeSpread(const QImage& image, const QPoint& centre);
    QPoint topFaceCentre() const;

    ProgramUnderTest program{ProgramUnderTest::kShownSoon | ProgramUnderTest::Opaque};
    Model* model = nullptr;
    int blurredTriangles = 0;
};

void TestMeshToolsWindow::initTestCase()
{
    // A 10 mm cube of 12 triangles.
    QVERIFY(program.start({VOLMIRAX_FIXTURES "/sample.stl"}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitIdle());
    QTRY_VERIFY(WindowOpPara::getInstance()->currentModel);
    model = WindowOpPara::getInstance()->currentModel;
    QCOMPARE(triangles(model), 12);
}

void TestMeshToolsWindow::cleanupTestCase()
{
    program.shutdown();
}

// How far the lightness of the pixels around a point spreads: a flat face
// is shaded evenly, a rough one in many shades.
int TestMeshToolsWindow::shadeSpread(const QImage& image, const QPoint& centre)
{
    const qreal ratio = image.devicePixelRatio();
    int darkest = 255, lightest = 0;
    for (int dy = -6; dy <= 6; ++dy)
        for (int dx = -6; dx <= 6; ++dx) {
            const int lightness = image.pixelColor(int((centre.x() + dx) * ratio), int((centre.y() + dy) * ratio)).lightness();
            darkest = std::min(darkest, lightness);
            lightest = std::max(lightest, lightness);
        }
    return lightest - darkest;
}

QPoint TestMeshToolsWindow::topFaceCentre() const
{
    return program.project(model->_m_position + QVector3D(0, 0, model->_m_lift + model->_m_boxMax.z() * 0.99f));
}

void TestMeshToolsWindow::surfaceBlurRoughensTheCube()
{
    QVERIFY(program.frames(3));
    const int smooth = shadeSpread(program.shot(QStringLiteral("blur-before.png")), topFaceCentre());
    QVERIFY2(smooth < 10, qPrintable(QString::number(smooth)));
    program.chooseFromMenu(QStringLiteral("meshMenu"), QStringLiteral("surfaceBlurItem"));
    QQuickItem* dialog = program.item(QStringLiteral("surfaceBlurDialog"));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible() && dialog->width() > 0);
    QVERIFY(program.frames(2));
    program.typeInto(program.input(QStringLiteral("surfaceBlurStep")), QStringLiteral("0.09"));
    program.typeInto(program.input(QStringLiteral("surfaceBlurOutward")), QStringLiteral("0.03"));
    program.typeInto(program.input(QStringLiteral("surfaceBlurInward")), QStringLiteral("0.02"));

    // The progress the window shows while the run goes on.
    QList<double> shown;
    WindowOpPara* view = WindowOpPara::getInstance();
    const QMetaObject::Connection watch = connect(view, &WindowOpPara::progressVal_Notify, this,
                                                  [&shown, view] { shown << view->getProgressVal(); });
    program.click(program.item(QStringLiteral("surfaceBlurApply")));
    QVERIFY(program.waitProgressGone());
    disconnect(watch);
    QVERIFY(std::any_of(shown.cbegin(), shown.cend(), [](double v) { return v > 0 && v < 1; }));

    // Every edge is now at most 0.09 mm long: thousands of triangles.
    blurredTriangles = triangles(model);
    QVERIFY2(blurredTriangles > 10000, qPrintable(QString::number(blurredTriangles)));
    // Vertices went out by the outward offset along the face normals.
    QVERIFY2(model->_m_boxSize.x() > 10.04f && model->_m_boxSize.x() < 10.07f,
             qPrintable(QString::number(model->_m_boxSize.x())));
    QVERIFY(program.frames(3));
    const int rough = shadeSpread(program.shot(QStringLiteral("blur-after.png")), topFaceCentre());
    QVERIFY2(rough > 30, qPrintable(QString::number(rough)));
    program.click(program.item(QStringLiteral("surfaceBlurDialogClose")));
    QTRY_VERIFY(!dialog->isVisible());
}

void TestMeshToolsWindow::undoAndRedoTheBlur()
{
    program.chooseFromMenu(QStringLiteral("editMenu"), QStringLiteral("undoItem"));
    QVERIFY(program.waitProgressGone());
    QTRY_COMPARE(triangles(model), 12);
    QCOMPARE(model->_m_boxSize, QVector3D(10, 10, 10));
    program.chooseFromMenu(QStringLiteral("editMenu"), QStringLiteral("redoItem"));
    QVERIFY(program.waitProgressGone());
    QTRY_COMPARE(triangles(model), blurredTriangles);
}

void TestMeshToolsWindow::reduceFacesMergesTheFineMesh()
{
    QVERIFY(blurredTriangles > 0);
    program.chooseFromMenu(QStringLiteral("meshMenu"), QStringLiteral("meshToolsItem"));
    QQuickItem* reduce = program.item(QStringLiteral("reduceFaces"));
    QVERIFY(reduce);
    QTRY_VERIFY(reduce->isVisible() && reduce->width() > 0);
    program.click(reduce);
    QVERIFY(program.waitProgressGone());
    // Replaced only when more than a fifth of the triangles went.
    QTRY_VERIFY2(triangles(model) < blurredTriangles * 0.8,
                 qPrintable(QStringLiteral("%1 of %2").arg(triangles(model)).arg(blurredTriangles)));
    const QVector<OperationRecord>& history = ToolsProxy::getInstance()->history();
    QVERIFY(!history.isEmpty());
    const OperationRecord& request = history.at(ToolsProxy::getInstance()->historyCursor() - 1);
    QVERIFY(request.tool);
    QCOMPARE(request.tool->name, QStringLiteral("reduceFaces"));
    QVERIFY(program.frames(3));
    program.shot(QStringLiteral("reduce-faces.png"));
    program.click(program.item(QStringLiteral("meshEditPanelClose")));
    QTRY_VERIFY(!reduce->isVisible());
}

QTEST_MAIN(TestMeshToolsWindow)
#include "tst_MeshToolsWindow.moc"
