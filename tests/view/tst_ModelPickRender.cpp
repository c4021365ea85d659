/*
 * Draws small triangle grids through the "modelPick" renderer and reads back which triangle id
 * lies under chosen pixels. Each check goes through pick(), which sets the starting id in the
 * shared RenderViewState, runs one pass and returns the image that PickId::at() decodes. The
 * camera and visible height range must be set before a pass, which init() does. The remaining
 * tests cover the id ranges of triangles and guide marks, the saved image and the framebuffer's
 * size.
 */
#include <QGuiApplication>
#include <QOpenGLFramebufferObject>
#include <QTemporaryDir>
#include <QTest>

#include "core/Model.h"
#include "scene/ModelHintData.h"
#include "scene/PickId.h"
#include "support/GlScene.h"
#include "view/render/RenderBase.h"
#include "view/render/RenderProxy.h"
#include "view/render/RenderViewState.h"
#include "view/render/RenderViewState.h"
#include "view/WindowOpPara.h"

// The triangle-pick image: the id under a pixel is the triangle drawn there,
// numbered over every element and model of the pass from the pick base.
class TestModelPickRender : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void idUnderPixel_data();
    void idUnderPixel();
    void secondModelContinuesNumbering();
    void visibleHeightsClipThePick();
    void hintIdsNeverMeetTriangleIds();
    void savedPickImageOfNoHitsIsBlack();
    void resizedViewGetsNewFramebuffer();

private:
    // One pick pass over the models, starting at triangle id `firstId`.
    QImage pick(const std::vector<Model*>& models, quint64 firstId);

    GlScene gl;
};

namespace {
// A 10 x 6 grid of 8 mm cells centred on the platform: 120 triangles.
constexpr float gridX0 = -40, gridY0 = -24, gridCell = 8, gridZ = 5;
constexpr int gridColumns = 10, gridRows = 6;
} // namespace

void TestModelPickRender::initTestCase()
{
    // The context comes first because OpenGL cannot compile shaders without a current one.
    QVERIFY(gl.create());
    QVERIFY(RenderProxy::getInstance()->shaderErrors().isEmpty());
}

// Qt Test runs this before every test function and data row, so the heights narrowed by
// visibleHeightsClipThePick() never reach another test. The range -50 to 5000 keeps the grid at
// height 5 well inside.
void TestModelPickRender::init()
{
    scene::topCamera(50);
    // The renderers read the range the view item's synchronisation copied.
    RenderViewState* state = RenderViewState::getInstance();
    state->topVisibleHeight = 5000;
    state->bottomVisibleHeight = -50;
}

QImage TestModelPickRender::pick(const std::vector<Model*>& models, quint64 firstId)
{
    RenderBase* render = RenderProxy::getInstance()->getRenderByName("modelPick");
    // The base counts three per triangle, so it is a 64-bit value: an id just above 2^31 already
    // gives a base beyond 32 bits. The target is prepared once, before the loop, so that the
    // models share one image and the numbering runs on between them.
    RenderViewState::getInstance()->pickBase = 3 * firstId;
    render->prepareTarget();
    for (Model* model : models) {
        render->bind(model);
        render->drawModel(model, true);
        render->release();
    }
    const QImage image = render->image();
    render->releaseFramebufferIfBound();
    return image;
}

void TestModelPickRender::idUnderPixel_data()
{
    QTest::addColumn<quint64>("firstId");
    QTest::addColumn<int>("triangle");
    QTest::newRow("first triangle") << quint64(0) << 0;
    QTest::newRow("second half of a cell") << quint64(0) << 1;
    QTest::newRow("middle") << quint64(0) << 57;
    QTest::newRow("last") << quint64(0) << 119;
    // Ids that need the blue and the alpha byte.
    QTest::newRow("crossing 2^24") << quint64((1u << 24) - 60) << 77;
    // The row before starts 60 below 2^24, so its triangle 77 gets id 2^24 + 17; this one starts
    // on the boundary itself.
    QTest::newRow("above 2^24") << quint64(1u << 24) << 3;
    // Past the sign bit of a 32-bit int.
    QTest::newRow("above 2^31") << quint64(0x80000000u) + 12345 << 88;
    // The pass starts 100 below 2^31, so triangle 110 gets 2^31 + 10: the ids cross the sign bit
    // within one model.
    QTest::newRow("just below 2^31") << quint64(0x80000000u) - 100 << 110;
    // Triangle 119 gets firstHintRange - 1, the last id that still counts as a triangle.
    QTest::newRow("top of the triangle range") << quint64(PickId::firstHintRange) - 120 << 119;
}

void TestModelPickRender::idUnderPixel()
{
    QFETCH(quint64, firstId);
    QFETCH(int, triangle);
    std::unique_ptr<Model> grid(scene::gridModel(gridX0, gridY0, gridCell, gridColumns, gridRows, gridZ));
    const QImage ids = pick({grid.get()}, firstId);
    const QPoint pixel =
        scene::toPixel(scene::gridTriangleCentre(gridX0, gridY0, gridCell, gridColumns, triangle, gridZ)).toPoint();
    QCOMPARE(PickId::at(ids, pixel.x(), pixel.y()), quint32(firstId + quint64(triangle)));
    // The pixel near the image corner is off the grid and must read as no hit, whatever the first
    // id was.
    QCOMPARE(PickId::at(ids, 2, 2), PickId::none);
    // Drawing moves the base on by three for each of the 120 triangles, which is what lets a
    // following model continue the numbering.
    QCOMPARE(RenderViewState::getInstance()->pickBase, 3 * (firstId + 120));
}

// Two models of 10 and 20 triangles: the second one's ids are 10 to 29.
void TestModelPickRender::secondModelContinuesNumbering()
{
    std::unique_ptr<Model> first(scene::gridModel(-40, -20, 8, 5, 1, gridZ));
    std::unique_ptr<Model> second(scene::gridModel(0, 0, 8, 5, 2, gridZ));
    const QImage ids = pick({first.get(), second.get()}, 0);
    // The first and last triangle of a model are enough to show an offset at either end of its
    // range.
    for (int triangle : {0, 9}) {
        const QPoint p = scene::toPixel(scene::gridTriangleCentre(-40, -20, 8, 5, triangle, gridZ)).toPoint();
        QCOMPARE(PickId::at(ids, p.x(), p.y()), quint32(triangle));
    }
    for (int triangle : {0, 19}) {
        const QPoint p = scene::toPixel(scene::gridTriangleCentre(0, 0, 8, 5, triangle, gridZ)).toPoint();
        QCOMPARE(PickId::at(ids, p.x(), p.y()), quint32(10 + triangle));
    }
}

void TestModelPickRender::visibleHeightsClipThePick()
{
    std::unique_ptr<Model> grid(scene::gridModel(gridX0, gridY0, gridCell, gridColumns, gridRows, gridZ));
    // This point is a corner shared by several triangles. That does no harm here, since the
    // expected answer is no hit rather than a particular id.
    const QPoint p = scene::toPixel({0, 0, gridZ}).toPoint();
    RenderViewState* state = RenderViewState::getInstance();
    state->topVisibleHeight = gridZ - 1;
    QCOMPARE(PickId::at(pick({grid.get()}, 0), p.x(), p.y()), PickId::none);
    // The upper limit is opened again so that the lower one, now 1 mm above the grid, is the sole
    // reason for the miss.
    state->topVisibleHeight = 5000;
    state->bottomVisibleHeight = gridZ + 1;
    QCOMPARE(PickId::at(pick({grid.get()}, 0), p.x(), p.y()), PickId::none);
}

// Guide marks are numbered down from the top of the id range, where the
// alpha byte is 255: a triangle id never reads as a mark.
void TestModelPickRender::hintIdsNeverMeetTriangleIds()
{
    const quint32 firstMark = ModelHintData::getInstance()->pickIdBase;
    QVERIFY(PickId::isHint(firstMark));
    QVERIFY(PickId::isHint(firstMark - 1000));
    QVERIFY(!PickId::isHint(PickId::none));
    QVERIFY(PickId::isTriangle(PickId::firstHintRange - 1));
    QVERIFY(!PickId::isTriangle(firstMark));
    quint8 bytes[4];
    PickId::toBytes(firstMark, bytes);
    QCOMPARE(bytes[3], quint8(255));
}

void TestModelPickRender::savedPickImageOfNoHitsIsBlack()
{
    RenderBase* render = RenderProxy::getInstance()->getRenderByName("modelPick");
    // A pass without models still prepares the target, so ids drawn by earlier tests are gone
    // before the image is saved.
    pick({}, 0);
    QTemporaryDir folder;
    const QString path = folder.filePath("pick.png");
    render->savePickImage(path);
    const QImage saved(path);
    QCOMPARE(saved.size(), gl.size);
    QCOMPARE(saved.pixelColor(10, 10), QColor(Qt::black));
    QCOMPARE(saved.pixelColor(200, 150), QColor(Qt::black));
}

void TestModelPickRender::resizedViewGetsNewFramebuffer()
{
    RenderBase* render = RenderProxy::getInstance()->getRenderByName("modelPick");
    pick({}, 0);
    QCOMPARE(render->pickFramebuffer()->size(), gl.size);
    WindowOpPara* view = WindowOpPara::getInstance();
    view->viewportWidth = 200;
    view->viewportHeight = 100;
    pick({}, 0);
    QCOMPARE(render->pickFramebuffer()->size(), QSize(200, 100));
    QCOMPARE(render->pickSize, QSize(200, 100));
    // The view goes back to the size of the test target, because pixel positions and image sizes
    // elsewhere are judged against gl.size.
    view->viewportWidth = gl.size.width();
    view->viewportHeight = gl.size.height();
}

VOLMIRAX_GL_TEST_MAIN(TestModelPickRender)
#include "tst_ModelPickRender.moc"
