/*
 * Draws simple boxes and plates with the shaded model renderers and judges the result by pixels
 * read back from the target. A test sets the camera, the model and the state in WindowOpPara and
 * RenderViewState, then calls drawModel(), which clears, draws and grabs. Those singletons outlive
 * a test, so cleanup() resets what the tests change in them. Expected values come from projecting
 * known corners, blending known colours or comparing colour channels.
 */
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include "core/Model.h"
#include "scene/LoadedFileListModel.h"
#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"
#include "support/GlScene.h"
#include "view/render/ModelRender.h"
#include "view/render/RenderProxy.h"
#include "view/render/RenderViewState.h"
#include "view/WindowOpPara.h"

// The shaded model renderers drawing into a real context: where a model
// lands on screen, the colour it is drawn in, and the print warnings.
class TestModelRender : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void cubeCoversProjectedBox_data();
    void cubeCoversProjectedBox();
    void modelColour_data();
    void modelColour();
    void missingLightIntensityStillLights_data();
    void missingLightIntensityStillLights();
    void printWarnings_data();
    void printWarnings();
    void elementColourOverridesOnlyItsElement();
    void viewGrabIsUpright();

private:
    // Clears with `renderName`, draws the model with it, grabs the target.
    QImage drawModel(const char* renderName, Model* model);
    QRgb background() const;

    GlScene gl;
};

void TestModelRender::initTestCase()
{
    QVERIFY(gl.create());
    RenderProxy* proxy = RenderProxy::getInstance();
    QVERIFY2(proxy->shaderErrors().isEmpty(), qPrintable(proxy->shaderErrors().join('\n')));
    // The machine's size and layer height are set before copyPrinter() so that the copy in
    // RenderViewState carries them. The rows of printWarnings_data() are chosen to match these
    // numbers.
    CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    machine->machineWidth = 200;
    machine->machineDepth = 150;
    machine->machineHeight = 200;
    machine->layerHeight = 0.05;
    RenderViewState::getInstance()->copyPrinter();
}

// Runs after every test function and data row. The tests own their models through local
// unique_ptrs, so the current and hovered pointers left in the singletons must be cleared before
// the next draw. The light intensity is put back because one test removes the setting.
void TestModelRender::cleanup()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    view->currentModel = nullptr;
    RenderViewState::getInstance()->currentModel = nullptr;
    view->hoveredModel = nullptr;
    view->isHoverModel = false;
    RenderViewState::getInstance()->seeThrough = false;
    // A height this far down keeps the cut band away from the models; the warning rows that do not
    // test the band use the same value.
    RenderViewState::getInstance()->cutHeight = -100000.0f;
    ConfigSet::getInstance()->setGlobalConfParaF("lightIntensity", 1.0f);
}

// The caller must have set the camera and the view state already. The clear goes through the
// "model" renderer whichever renderer then draws, and has to come before the draw or it would wipe
// the model.
QImage TestModelRender::drawModel(const char* renderName, Model* model)
{
    RenderBase* render = RenderProxy::getInstance()->getRenderByName(renderName);
    gl.bindTarget();
    // Every model renderer clears with the view's background first.
    RenderProxy::getInstance()->getRenderByName("model")->prepareTarget();
    render->bind(model);
    render->drawModel(model, false);
    render->release();
    return gl.grab();
}

// Reads the setting with a grey fallback of 90 per channel. The tests need it to tell the model
// from the empty view and to work out blended colours.
QRgb TestModelRender::background() const
{
    return QColor(ConfigSet::getInstance()->getGlobalConfParaColor("windowBGColor", "#5a5a5a")).rgb();
}

// These rows also feed missingLightIntensityStillLights(), so a renderer added here is tested for
// its outline and for its lighting.
void TestModelRender::cubeCoversProjectedBox_data()
{
    QTest::addColumn<QByteArray>("render");
    QTest::newRow("model") << QByteArray("model");
    QTest::newRow("model2") << QByteArray("model2");
    QTest::newRow("modelPlatform") << QByteArray("modelPlatform");
}

// From the program's factory view, a 60 mm cube covers exactly the box
// its corners project to.
void TestModelRender::cubeCoversProjectedBox()
{
    QFETCH(QByteArray, render);
    scene::presetCamera();
    std::unique_ptr<Model> cube(scene::boxModel({-30, -30, 0}, {30, 30, 60}));
    const QImage image = drawModel(render.constData(), cube.get());
    scene::saveSnapshot(image, "cube-" + render);

    std::vector<QVector3D> corners;
    // The three low bits of i choose the x, y and z side: i = 5 has bits 0 and 2 set and gives
    // (30, -30, 60).
    for (int i = 0; i < 8; ++i)
        corners.push_back(QVector3D(i & 1 ? 30 : -30, i & 2 ? 30 : -30, i & 4 ? 60 : 0));
    const QRect expected = scene::projectedBox(corners);
    const QRect covered = scene::coveredBox(image, background());
    // These two checks guard the comparison below: a box cut off by the view's edge could not
    // match its projection, and a tiny one would match too easily within the tolerance.
    QVERIFY2(QRect(QPoint(0, 0), gl.size).contains(expected), "the cube lies in the view");
    QVERIFY2(expected.width() > 40 && expected.height() > 40, "the cube is large enough to judge");
    // One pixel of slack on each side takes up the rounding between projected corners and
    // rasterised edges.
    const auto near = [](int a, int b) { return std::abs(a - b) <= 1; };
    QVERIFY2(near(covered.left(), expected.left()) && near(covered.right(), expected.right()) &&
                 near(covered.top(), expected.top()) && near(covered.bottom(), expected.bottom()),
             qPrintable(QString("covered %1,%2 %3x%4, expected %5,%6 %7x%8")
                            .arg(covered.x()).arg(covered.y()).arg(covered.width()).arg(covered.height())
                            .arg(expected.x()).arg(expected.y()).arg(expected.width()).arg(expected.height())));
}

void TestModelRender::modelColour_data()
{
    QTest::addColumn<bool>("current");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<int>("displayColour");
    QTest::addColumn<bool>("ownSelected");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("plain") << false << false << 0 << false << QColor(126, 166, 200);
    QTest::newRow("current") << true << false << 0 << false << QColor(56, 165, 237);
    QTest::newRow("hovered") << false << true << 0 << false << QColor(132, 174, 208);
    QTest::newRow("hovered current") << true << true << 0 << false << QColor(78, 174, 238);
    // A display colour without selection changes nothing: the expected colour equals that of the
    // plain row. It takes effect in the next row, where the model is also selected and hovered and
    // blue stops at 255.
    QTest::newRow("coloured") << false << false << 0xff0000 << false << QColor(126, 166, 200);
    QTest::newRow("coloured selected hovered, clamped") << false << true << 0xff0000 << true
                                                       << QColor(86, 195, 255);
}

// See-through draws the model colour flat at alpha 0.5 over the background,
// which makes the colour itself readable from the pixels.
void TestModelRender::modelColour()
{
    QFETCH(bool, current);
    QFETCH(bool, hovered);
    QFETCH(int, displayColour);
    QFETCH(bool, ownSelected);
    QFETCH(QColor, expected);
    scene::topCamera(50);
    std::unique_ptr<Model> plate(scene::gridModel(-20, -20, 40, 1, 1, 10));
    plate->_m_colour = uint32_t(displayColour);
    plate->_m_selected = ownSelected;
    WindowOpPara* view = WindowOpPara::getInstance();
    view->currentModel = current ? plate.get() : nullptr;
    // The current model is set in both singletons, while hovering is described in WindowOpPara by
    // a flag and a pointer that have to agree.
    RenderViewState::getInstance()->currentModel = view->currentModel;
    view->isHoverModel = hovered;
    view->hoveredModel = hovered ? plate.get() : nullptr;
    RenderViewState::getInstance()->seeThrough = true;

    const QColor pixel = drawModel("model", plate.get()).pixelColor(200, 150);
    const QColor bg(background());
    // Half of each colour remains at alpha 0.5. Over the fallback background, the current model's
    // blue of 237 becomes (237 + 90) / 2 = 163.5; dividing by 2.0 keeps the half, and the
    // tolerance of 1 accepts rounding either way.
    const auto blended = [](int colour, int under) { return (colour + under) / 2.0; };
    QVERIFY2(std::abs(pixel.red() - blended(expected.red(), bg.red())) <= 1 &&
                 std::abs(pixel.green() - blended(expected.green(), bg.green())) <= 1 &&
                 std::abs(pixel.blue() - blended(expected.blue(), bg.blue())) <= 1,
             qPrintable(pixel.name()));
}

void TestModelRender::missingLightIntensityStillLights_data()
{
    cubeCoversProjectedBox_data();
}

// Without a "lightIntensity" setting every renderer lights at full
// intensity: nothing of the model is black.
void TestModelRender::missingLightIntensityStillLights()
{
    QFETCH(QByteArray, render);
    // The setting is removed rather than set to zero, so the renderer has to fall back to its
    // default. cleanup() writes it again afterwards.
    scene::removeGlobalSetting("lightIntensity");
    scene::topCamera(50);
    std::unique_ptr<Model> plate(scene::gridModel(-20, -20, 40, 1, 1, 10));
    const QColor pixel = drawModel(render.constData(), plate.get()).pixelColor(200, 150);
    QVERIFY2(pixel.red() > 60 && pixel.green() > 60 && pixel.blue() > 60, qPrintable(pixel.name()));
}

void TestModelRender::printWarnings_data()
{
    QTest::addColumn<QVector3D>("plateCentre");
    QTest::addColumn<float>("cutHeight");
    QTest::addColumn<QString>("dominant");
    // Pure-colour judgements: the red-brown of the volume warning, the
    // green of the first layer, the dark cut band, the plain blue model.
    QTest::newRow("inside the volume") << QVector3D(0, 0, 10) << -100000.0f << "blue";
    QTest::newRow("below the platform") << QVector3D(0, 0, -1) << -100000.0f << "red";
    // The plate is 10 mm wide, so it spans x from 105 to 115, wholly past the edge at 100 of a 200
    // mm wide platform centred on the origin.
    QTest::newRow("past the right edge") << QVector3D(110, 0, 10) << -100000.0f << "red";
    QTest::newRow("on the first layer") << QVector3D(0, 0, 0) << -100000.0f << "green";
    // The cut lies 0.02 mm above the plate, less than one layer of 0.05 mm.
    QTest::newRow("in the cut band") << QVector3D(0, 0, 10) << 10.02f << "dark";
}

void TestModelRender::printWarnings()
{
    QFETCH(QVector3D, plateCentre);
    QFETCH(float, cutHeight);
    QFETCH(QString, dominant);
    scene::topCamera(50);
    WindowOpPara* view = WindowOpPara::getInstance();
    // Panning by the opposite of the plate's x brings it back under the sampled pixel, so the
    // plate at x = 110 is seen with a pan of -110. Every row has y = 0 and needs no pan in y. The
    // matrix is updated afterwards to take in the new pan.
    view->panX = -plateCentre.x();
    view->updateViewMatrix(false);
    RenderViewState::getInstance()->cutHeight = cutHeight;
    std::unique_ptr<Model> plate(scene::gridModel(plateCentre.x() - 5, plateCentre.y() - 5, 10, 1, 1, plateCentre.z()));
    const QColor pixel = drawModel("model", plate.get()).pixelColor(200, 150);
    const int r = pixel.red(), g = pixel.green(), b = pixel.blue();
    // The margins ask for a clear winner instead of an exact shade, since lighting alters the
    // colour. The fallback background of 90, 90, 90 fails all four branches, so a plate that was
    // not drawn cannot pass for any of them; the last branch is "dark".
    if (dominant == "red")
        QVERIFY2(r > g + 60 && r > b + 60, qPrintable(pixel.name()));
    else if (dominant == "green")
        QVERIFY2(g > r + 60 && g > b + 60, qPrintable(pixel.name()));
    else if (dominant == "blue")
        QVERIFY2(b > r + 30 && b >= g, qPrintable(pixel.name()));
    else
        QVERIFY2(r < 80 && g < 80 && b < 80, qPrintable(pixel.name()));
}

// An element's own colour replaces the model colour for that element only.
void TestModelRender::elementColourOverridesOnlyItsElement()
{
    scene::topCamera(50);
    std::unique_ptr<Model> plates(new Model("two plates"));
    ElementMesh& mesh = plates->_m_mesh;
    mesh.addTriangle({-30, -10, 10}, {-10, -10, 10}, {-10, 10, 10});
    // The first triangle goes into an element that already exists, so two switches are enough for
    // three elements.
    mesh.switchToNewElement();
    mesh.addTriangle({10, -10, 10}, {30, -10, 10}, {30, 10, 10});
    mesh.switchToNewElement();
    mesh.addTriangle({10, 12, 10}, {30, 12, 10}, {30, 30, 10});
    QCOMPARE(mesh.elements.size(), 3);
    mesh.setHighlightFrom(1, QVector3D(1, 0, 0));
    // The zero colour ends the highlight begun at element 1. Element 2 must then look exactly like
    // element 0, which was never given one.
    mesh.setHighlightFrom(2, QVector3D(0, 0, 0));
    // Set after the last change to the mesh, so that the draw takes in the triangles and the
    // highlights together.
    plates->setBufferDirty(true);
    // See-through gives flat colours, which lets two separate plates be compared for equality
    // without lighting differences.
    RenderViewState::getInstance()->seeThrough = true;
    const QImage image = drawModel("model", plates.get());
    // The three points lie well inside their triangles. In the first, the slanted edge is at y = 5
    // where x = -15, and the sample at y = -5 is below it.
    const QColor plain = image.pixelColor(scene::toPixel({-15, -5, 10}).toPoint());
    const QColor highlighted = image.pixelColor(scene::toPixel({25, -5, 10}).toPoint());
    const QColor after = image.pixelColor(scene::toPixel({25, 17, 10}).toPoint());
    QVERIFY2(highlighted.red() > highlighted.blue() + 60, qPrintable(highlighted.name()));
    QCOMPARE(after, plain);
}

// Compares two ways of reading the same drawing: the test target's own grab and the renderer's
// image(). OpenGL stores rows from the bottom up, so a missing flip in one of them would show, as
// the cube does not look the same upside down from this camera.
void TestModelRender::viewGrabIsUpright()
{
    scene::presetCamera();
    std::unique_ptr<Model> cube(scene::boxModel({-30, -30, 0}, {30, 30, 60}));
    const QImage drawn = drawModel("model", cube.get());
    const QImage grabbed = RenderProxy::getInstance()->getRenderByName("model")->image();
    QCOMPARE(grabbed.size(), gl.size);
    // QImage treats images of different formats as unequal, so the grab is converted first; the
    // 32-bit RGB format also leaves alpha out of the comparison.
    QCOMPARE(grabbed.convertToFormat(QImage::Format_RGB32), drawn);
}

VOLMIRAX_GL_TEST_MAIN(TestModelRender)
#include "tst_ModelRender.moc"
