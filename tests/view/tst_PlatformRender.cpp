/*
 * Draws the plate through the platform pass and reads pixels back to check its outline, border
 * band, grid lines and turned printers. Each test sets the camera, then drawPlate() fills the
 * shared printer and extents objects, draws one rectangle and returns the picture, in which at()
 * looks up positions on the plate. The camera must stay the same between drawing and looking up.
 * Printer and settings are process-wide, so a value set by one row stays until it is set again or
 * cleaned up.
 */
#include <QGuiApplication>
#include <QOpenGLBuffer>
#include <QTemporaryDir>
#include <QTest>

#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"
#include "support/GlScene.h"
#include "view/OpenGLEnv.h"
#include "view/render/PlatformExtents.h"
#include "view/render/PlatformRender.h"
#include "view/render/RenderProxy.h"
#include "view/render/RenderViewState.h"

// The build plate: drawn at the printer's size, with the border band along
// the printable area and the grid inside.
class TestPlatformRender : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void plateOutlineAtPrinterSize_data();
    void plateOutlineAtPrinterSize();
    void gridLines_data();
    void gridLines();
    void turnedPlates_data();
    void turnedPlates();

private:
    // Sets the printer, fills the extents as the platform pass does, draws
    // the plate mesh of the printer's size and grabs the picture.
    QImage drawPlate(double width, double depth, const QVector4D& offsets = QVector4D());
    QColor at(const QImage& image, float x, float y) const;

    GlScene gl;
};

void TestPlatformRender::initTestCase()
{
    // The context has to exist before the render registry is used. A shader error stops the run
    // here instead of showing up later as wrong pixels.
    QVERIFY(gl.create());
    QVERIFY(RenderProxy::getInstance()->shaderErrors().isEmpty());
}

void TestPlatformRender::cleanup()
{
    // The printer object outlives each row; a type left in it could keep later plates turned.
    CurrentMachinePara::getInstance()->machineType.clear();
    CurrentMachinePara::getInstance()->bBuildAreaOffsetEnable = false;
}

// offsets: left, right, top, bottom.
QImage TestPlatformRender::drawPlate(double width, double depth, const QVector4D& offsets)
{
    CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    machine->machineWidth = width;
    machine->machineDepth = depth;
    machine->bBuildAreaOffsetEnable = !offsets.isNull();
    // The passes draw the printer the view's synchronisation copied.
    RenderViewState::getInstance()->copyPrinter();
    PlatformExtents& extents = PlatformExtents::current();
    extents.width = float(width);
    extents.depth = float(depth);
    // Edges are distances from the plate's centre, shortened by the offset on that side: width 100
    // with a left offset of 10 gives 40 on the left and 50 on the right.
    extents.leftEdge = float(width / 2) - offsets.x();
    extents.rightEdge = float(width / 2) - offsets.y();
    extents.topEdge = float(depth / 2) - offsets.z();
    extents.bottomEdge = float(depth / 2) - offsets.w();

    const float x = float(width / 2), y = float(depth / 2);
    // Two triangles in the z = 0 plane. Each vertex gets a position and an upward normal, so the
    // mesh holds 36 floats.
    const QVector3D corners[6] = {{-x, -y, 0}, {x, -y, 0}, {x, y, 0}, {-x, -y, 0}, {x, y, 0}, {-x, y, 0}};
    QVector<float> mesh;
    for (const QVector3D& corner : corners)
        mesh << corner.x() << corner.y() << corner.z() << 0 << 0 << 1;
    QOpenGLBuffer* buffer =
        createVertexBuffer(mesh.constData(), mesh.size() * int(sizeof(float)), QOpenGLBuffer::VertexBuffer);

    gl.bindTarget();
    RenderProxy* proxy = RenderProxy::getInstance();
    proxy->getRenderByName("model")->prepareTarget();
    RenderBase* platform = proxy->getRenderByName("platform");
    platform->bind(nullptr);
    platform->setDat(3, buffer, mesh.size());
    platform->draw();
    platform->release();
    buffer->destroy();
    delete buffer;
    return gl.grab();
}

QColor TestPlatformRender::at(const QImage& image, float x, float y) const
{
    return image.pixelColor(scene::toPixel({x, y, 0}).toPoint());
}

static bool isBandBlue(const QColor& c)
{
    // Margins rather than an exact colour, so shading may vary a little. A grey such as 90, 90, 90
    // fails both conditions.
    return c.blue() > c.red() + 60 && c.green() > c.red() + 30;
}

void TestPlatformRender::plateOutlineAtPrinterSize_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("depth");
    QTest::addColumn<QVector4D>("offsets");
    QTest::newRow("100 x 60") << 100.0 << 60.0 << QVector4D();
    QTest::newRow("80 x 80") << 80.0 << 80.0 << QVector4D();
    QTest::newRow("100 x 60, offsets") << 100.0 << 60.0 << QVector4D(10, 0, 5, 0);
}

void TestPlatformRender::plateOutlineAtPrinterSize()
{
    QFETCH(double, width);
    QFETCH(double, depth);
    QFETCH(QVector4D, offsets);
    scene::topCamera(60);
    const QImage image = drawPlate(width, depth, offsets);
    scene::saveSnapshot(image, QString("plate-%1x%2-%3").arg(width).arg(depth).arg(offsets.isNull() ? "plain" : "offsets"));

    const float x = float(width / 2), y = float(depth / 2);
    const QRect expected = scene::projectedBox({{-x, -y, 0}, {x, y, 0}});
    const QRect covered =
        scene::coveredBox(image, QColor(ConfigSet::getInstance()->getGlobalConfParaColor("windowBGColor", "#5a5a5a")).rgb());
    // The plate covers its full size whatever the offsets, which only move the band. One pixel of
    // difference is allowed for rounding at the edges.
    QVERIFY2(std::abs(covered.left() - expected.left()) <= 1 && std::abs(covered.right() - expected.right()) <= 1 &&
                 std::abs(covered.top() - expected.top()) <= 1 && std::abs(covered.bottom() - expected.bottom()) <= 1,
             qPrintable(QString("covered %1,%2 %3x%4, expected %5,%6 %7x%8")
                            .arg(covered.x()).arg(covered.y()).arg(covered.width()).arg(covered.height())
                            .arg(expected.x()).arg(expected.y()).arg(expected.width()).arg(expected.height())));

    // The border band: 3 mm inside the printable area's edge on every side.
    QVERIFY(isBandBlue(at(image, x - 1, 0)));
    QVERIFY(isBandBlue(at(image, 0, -y + 1)));
    // At width 100 the band runs from 47 to 50, so the sample at 49 is blue and this one at 45 is
    // not.
    QVERIFY(!isBandBlue(at(image, x - 5, 0.5f)));
    QVERIFY(!isBandBlue(at(image, 0.5f, -y + 5)));
    const bool leftOffset = offsets.x() > 0;
    // At width 100 this samples -42. With a left offset of 10 that lies between the plate's edge
    // at -50 and the printable edge at -40, and is blue; without one it is already inside the 3 mm
    // band's inner border.
    QCOMPARE(isBandBlue(at(image, -x + 8, 0.5f)), leftOffset);
    QCOMPARE(isBandBlue(at(image, 0.5f, y - 5)), offsets.z() > 0);
}

void TestPlatformRender::gridLines_data()
{
    QTest::addColumn<QString>("gridWidth");
    QTest::addColumn<QString>("gridSpacing");
    QTest::newRow("8 and 1") << "8" << "1";
    QTest::newRow("missing settings fall back to 8 and 1") << QString() << QString();
    QTest::newRow("settings not above 0 fall back") << "0" << "-2";
}

// Light lines of width 1 centred on every multiple of 9, dark cells of 8
// between them.
void TestPlatformRender::gridLines()
{
    QFETCH(QString, gridWidth);
    QFETCH(QString, gridSpacing);
    ConfigSet* store = ConfigSet::getInstance();
    // A null string stands for a setting that does not exist, so it is removed; storing an empty
    // text would be a different case.
    if (gridWidth.isNull()) {
        scene::removeGlobalSetting("platformGridWidth");
        scene::removeGlobalSetting("platformGridSpacing");
    } else {
        store->setGlobalConfParaS("platformGridWidth", gridWidth);
        store->setGlobalConfParaS("platformGridSpacing", gridSpacing);
    }
    scene::topCamera(30);
    const QImage image = drawPlate(100, 60);
    // The line around 9 runs from 8.5 to 9.5, and 4.5 is the middle of a cell. Sampling at 4.5 in
    // y keeps the crossing lines out of both values.
    const int line = at(image, 9, 4.5f).green();
    const int cell = at(image, 4.5f, 4.5f).green();
    QVERIFY2(line > cell + 8, qPrintable(QString("line %1, cell %2").arg(line).arg(cell)));
    QCOMPARE(at(image, 0, 13.5f).green(), line);
    QCOMPARE(at(image, 18.2f, 4.5f).green(), line);
    QCOMPARE(at(image, 13.5f, 13.5f).green(), cell);
    // 10 is half a unit past the line's end at 9.5, so a line drawn too wide fails here.
    QCOMPARE(at(image, 9 + 1, 4.5f).green(), cell);
}

void TestPlatformRender::turnedPlates_data()
{
    QTest::addColumn<QString>("machineType");
    QTest::addColumn<bool>("turned");
    QTest::newRow("Sonic Mini 8K") << "Phrozen Sonic Mini 8K" << true;
    QTest::newRow("Sonic Mini 8K S, lower case") << "phrozen sonic mini 8k s" << true;
    // The whole name has to match, apart from case; starting with a turned printer's name is not
    // enough.
    QTest::newRow("a longer name") << "Phrozen Sonic Mini 8K Pro" << false;
    QTest::newRow("another printer") << "Any Printer" << false;
}

// A turned plate puts the left build-area offset's band on the right.
void TestPlatformRender::turnedPlates()
{
    QFETCH(QString, machineType);
    QFETCH(bool, turned);
    QCOMPARE(PlatformRender::isPlateTurned(machineType), turned);
    CurrentMachinePara::getInstance()->machineType = machineType;
    scene::topCamera(60);
    const QImage image = drawPlate(100, 60, QVector4D(10, 0, 0, 0));
    // drawPlate() fills the same extents for both kinds of printer. The turn happens in the
    // drawing, which moves the blue from -42 to 42.
    QCOMPARE(isBandBlue(at(image, -50 + 8, 0.5f)), !turned);
    QCOMPARE(isBandBlue(at(image, 50 - 8, 0.5f)), turned);
}

VOLMIRAX_GL_TEST_MAIN(TestPlatformRender)
#include "tst_PlatformRender.moc"
