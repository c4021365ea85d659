/*
 * Draws small known scenes through the renderers and compares the pixels read back with colours,
 * positions or ids worked out beforehand. Each check returns an empty string when it passes and
 * otherwise a text on the first mismatch it meets. A frame begins with startFrame or
 * startPickFrame, which put the shared machine, view and render state back to known values. The
 * renderers are shared too, so a check that changes lasting state has to restore it. All of this
 * needs the context of a created GlScene to be current.
 */
#include "RendererChecks.h"

#include <QOpenGLBuffer>
#include <QOpenGLFunctions>
#include <QVector4D>

#include <memory>
#include <vector>

#include "core/MeshElement.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "GlScene.h"
#include "scene/PickId.h"
#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"
#include "view/OpenGLEnv.h"
#include "view/render/BadTriRender.h"
#include "view/render/CursorPickRequest.h"
#include "view/render/FaceRender.h"
#include "view/render/ModelHintRender.h"
#include "view/render/PlatformExtents.h"
#include "view/render/RenderBase.h"
#include "view/render/RenderProxy.h"
#include "view/render/RenderViewState.h"
#include "view/WindowOpPara.h"

namespace {

// The name must be one the proxy knows, as the checks use the result directly. The renderers are
// shared between checks and never deleted here.
RenderBase* render(const char* name)
{
    return RenderProxy::getInstance()->getRenderByName(name);
}

QRgb background()
{
    // The expected colour of pixels nothing was drawn on. Full alpha makes it comparable with the
    // opaque pixels that grab returns.
    return QColor(ConfigSet::getInstance()->getGlobalConfParaColor("windowBGColor", "#5a5a5a")).rgb() | 0xFF000000u;
}

// A cleared target seen straight from above, 4 pixels per millimetre.
void startFrame(GlScene& gl)
{
    // sectionLinesClip counts on this width: its section ratios are turned into millimetres with
    // it.
    CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    machine->machineWidth = 200;
    machine->machineDepth = 150;
    machine->machineHeight = 200;
    machine->layerHeight = 0.05;
    WindowOpPara* view = WindowOpPara::getInstance();
    view->currentModel = nullptr;
    // The renderers read what the view item's synchronisation copied.
    RenderViewState* state = RenderViewState::getInstance();
    // Both the view and the render state carry a current model, and both are cleared so that no
    // model of an earlier check is left in them.
    state->currentModel = nullptr;
    // The range is far wider than the scenes, whose heights run from 0 to 60, so it does not cut
    // them.
    state->topVisibleHeight = 5000;
    state->bottomVisibleHeight = -50;
    state->seeThrough = false;
    state->visibleAxialIndex = 2;
    // Follows the machine sizes above so that the copy holds the new values.
    state->copyPrinter();
    // On the default 400 x 300 target this shows x from -50 to 50 and y from -37.5 to 37.5. Points
    // read back have to lie inside that area.
    scene::topCamera(50);
    gl.bindTarget();
    render("model")->prepareTarget();
}

// A pick target: white means no hit.
void startPickFrame(GlScene& gl)
{
    startFrame(gl);
    QOpenGLFunctions* f = gl.context.functions();
    // Replaces the window colour startFrame left behind, which would otherwise read as an id.
    f->glClearColor(1, 1, 1, 1);
    f->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

QRgb pixel(const QImage& image, const QVector3D& world)
{
    // Rounds to the nearest pixel. The point has to project inside the image, as there is no range
    // check here.
    return image.pixel(scene::toPixel(world).toPoint());
}

// Any pixel within one of the point that satisfies the test: lines one
// pixel wide may fall on either side of a pixel boundary.
template <typename Test>
bool nearPixel(const QImage& image, const QVector3D& world, Test test)
{
    const QPoint centre = scene::toPixel(world).toPoint();
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint p = centre + QPoint(dx, dy);
            // The neighbours of a point at the border may lie outside the image, so they are
            // skipped before the read.
            if (image.rect().contains(p) && test(QColor(image.pixel(p))))
                return true;
        }
    }
    return false;
}

QString colourText(QRgb colour)
{
    return QColor(colour).name();
}

// Keeps a vertex buffer for the length of a check. The GL context must still be current when it
// goes out of scope, and there must be one owner per buffer, so hand on the pointer and not a copy
// of this struct.
struct OwnedBuffer
{
    explicit OwnedBuffer(const QVector<float>& data)
        : buffer(createVertexBuffer(data.constData(), data.size() * int(sizeof(float)), QOpenGLBuffer::VertexBuffer))
    {
    }
    ~OwnedBuffer()
    {
        buffer->destroy();
        delete buffer;
    }
    QOpenGLBuffer* buffer;
};

// Packs three floats per point without normals or colours. The counts passed to setDat are floats,
// so three points make 9.
QVector<float> positions(std::initializer_list<QVector3D> points)
{
    QVector<float> out;
    for (const QVector3D& p : points)
        out << p.x() << p.y() << p.z();
    return out;
}

} // namespace

namespace checks {

const std::vector<NamedCheck>& all()
{
    // Built on the first call and kept, so the returned reference stays valid. A new check runs
    // from this list once it has an entry here.
    static const std::vector<NamedCheck> list = {
        {"cube covers its projected box", cubeCoversProjectedBox},
        {"triangle pick ids", trianglePickIds},
        {"point pick ids", pointPickIds},
        {"line colours and depth", lineColoursAndDepth},
        {"section lines clip", sectionLinesClip},
        {"defect marks", defectMarks},
        {"hint primitives", hintPrimitives},
        {"simple points", simplePoints},
        {"shadow on the platform", shadowOnPlatform},
        {"face marker", faceMarker},
        {"wireframe", wireframe},
        {"vertex colours", vertexColours},
        {"support point sprites", supportPointSprites},
        {"platform band", platformBand},
    };
    return list;
}

QString cubeCoversProjectedBox(GlScene& gl)
{
    startFrame(gl);
    // Replaces the top view of startFrame: in perspective the projected box also depends on the
    // angles, the pan and the distance.
    scene::presetCamera();
    std::unique_ptr<Model> cube(scene::boxModel({-30, -30, 0}, {30, 30, 60}));
    RenderBase* model = render("model");
    model->bind(cube.get());
    model->drawModel(cube.get(), false);
    model->release();
    const QImage image = gl.grab();
    scene::saveSnapshot(image, "check-cube");
    std::vector<QVector3D> corners;
    // The bits of i choose the sides: 5 is binary 101, which gives x = 30, y = -30, z = 60. The
    // cube is convex, so the box around its eight projected corners holds the whole picture.
    for (int i = 0; i < 8; ++i)
        corners.push_back(QVector3D(i & 1 ? 30 : -30, i & 2 ? 30 : -30, i & 4 ? 60 : 0));
    const QRect expected = scene::projectedBox(corners);
    const QRect covered = scene::coveredBox(image, background());
    // One pixel of play on each side allows for rounding at the edges.
    const bool match = std::abs(covered.left() - expected.left()) <= 1 &&
                       std::abs(covered.right() - expected.right()) <= 1 &&
                       std::abs(covered.top() - expected.top()) <= 1 &&
                       std::abs(covered.bottom() - expected.bottom()) <= 1;
    if (!match)
        return QString("covered %1,%2 %3x%4, expected %5,%6 %7x%8")
            .arg(covered.x()).arg(covered.y()).arg(covered.width()).arg(covered.height())
            .arg(expected.x()).arg(expected.y()).arg(expected.width()).arg(expected.height());
    return QString();
}

// Ids across the byte boundaries of the encoding, past 2^24 and 2^31.
QString trianglePickIds(GlScene& gl)
{
    startFrame(gl);
    // 10 x 6 cells make 120 triangles, numbered 0 to 119.
    std::unique_ptr<Model> grid(scene::gridModel(-40, -24, 8, 10, 6, 5));
    RenderBase* pick = render("modelPick");
    // The second start puts the carry inside the grid: triangle 59 gets 2^24 - 1, the largest id
    // of three bytes, and triangle 60 gets 2^24.
    for (quint64 first : {quint64(0), quint64((1u << 24) - 60), quint64(0x80000000u) + 12345}) {
        // The base counts corners, three per triangle. For the last start it is 6442487979, more
        // than 32 bits can hold, which is why the sum is done in 64 bits.
        RenderViewState::getInstance()->pickBase = 3 * first;
        pick->prepareTarget();
        pick->bind(grid.get());
        pick->drawModel(grid.get(), true);
        pick->release();
        // This renderer keeps its own pick image, so the ids are read from it and not from the
        // scene's target.
        const QImage ids = pick->image();
        if (first == 0)
            scene::saveSnapshot(QImage(), "check-pick", [pick](const QString& path) { pick->savePickImage(path); });
        // Comes after the image has been fetched, and before the next round prepares the target
        // again.
        pick->releaseFramebufferIfBound();
        // Both halves of the first cell, one triangle on each side of the 2^24 carry, and the last
        // one.
        for (int triangle : {0, 1, 59, 77, 119}) {
            const QPoint p = scene::toPixel(scene::gridTriangleCentre(-40, -24, 8, 10, triangle, 5)).toPoint();
            const quint32 id = PickId::at(ids, p.x(), p.y());
            if (id != quint32(first + quint64(triangle)))
                return QString("triangle %1 from %2 reads %3").arg(triangle).arg(first).arg(id);
        }
        // Pixel (1, 1) lies near (-49.75, 37.25) in the world, outside the grid, which ends at -40
        // and 24.
        if (PickId::at(ids, 1, 1) != PickId::none)
            return "a pixel without triangles has an id";
    }
    // The pick pass drew elsewhere, so the scene's target is bound again for the next check.
    gl.bindTarget();
    return QString();
}

QString pointPickIds(GlScene& gl)
{
    startPickFrame(gl);
    // A model without triangles, there to give bind an owner for the points.
    std::unique_ptr<Model> owner(new Model("points"));
    OwnedBuffer points(positions({{-20, 0, 5}, {0, 0, 5}, {20, 10, 5}}));
    RenderBase* pick = render("areaSelectPnts");
    const quint64 first = quint64(0x80000000u) + 7;
    // Points use the same base of three per id as triangles, and the ids still go up by one from
    // point to point.
    RenderViewState::getInstance()->pickBase = 3 * first;
    pick->bind(owner.get());
    pick->setDat(2, points.buffer, 9);
    pick->draw();
    pick->release();
    // The raw bytes are needed because ids from 2^24 on use the alpha byte too, which grab would
    // drop.
    const QImage ids = gl.grabBytes();
    const QVector3D where[3] = {{-20, 0, 5}, {0, 0, 5}, {20, 10, 5}};
    for (int i = 0; i < 3; ++i) {
        const QPoint p = scene::toPixel(where[i]).toPoint();
        const quint32 id = PickId::at(ids, p.x(), p.y());
        if (id != quint32(first + quint64(i)))
            return QString("point %1 reads %2").arg(i).arg(id);
    }
    return QString();
}

// A red line in front of a plate shows; one behind it shows only with
// the depth test switched off.
QString lineColoursAndDepth(GlScene& gl)
{
    startFrame(gl);
    // A single cell of 60 mm covers -30 to 30 in x and y at height 10.
    std::unique_ptr<Model> plate(scene::gridModel(-30, -30, 60, 1, 1, 10));
    RenderBase* model = render("model");
    model->bind(plate.get());
    model->drawModel(plate.get(), false);
    model->release();
    // Six floats per vertex, the position and then the colour. Both lines run from -40 to 40, so
    // they stick out 10 mm on each side of the plate.
    const QVector<float> lines = {-40, 20, 20, 1, 0, 0, 40, 20, 20, 1, 0, 0,   // above the plate
                                  -40, -20, 0, 0, 1, 0, 40, -20, 0, 0, 1, 0}; // below it
    RenderBase* line = render("line");
    const float width = 3.0f;
    line->bind(&width);
    line->setDat(5, lines.constData(), lines.size());
    line->draw();
    line->release();
    QImage image = gl.grab();
    if (!nearPixel(image, {35, 20, 20}, [](const QColor& c) { return c.red() > 200 && c.green() < 50; }))
        return "the line in front is missing: " + colourText(pixel(image, {35, 20, 20}));
    // At x = 0 the plate lies over the green line. The next test, at x = 35, shows that the line
    // was drawn at all, so its absence here comes from the depth test.
    if (nearPixel(image, {0, -20, 0}, [](const QColor& c) { return c.green() > 200 && c.red() < 50; }))
        return "the hidden line shows";
    if (!nearPixel(image, {35, -20, 0}, [](const QColor& c) { return c.green() > 200; }))
        return "the line beside the plate is missing";
    line->bind(&width);
    // The null parameter is what switches the depth test off, so the same green line now has to
    // show at x = 0.
    line->setExtraPara(nullptr, QString());
    line->setDat(5, lines.constData(), lines.size());
    line->draw();
    // The parameter is set again before the release, because the renderer outlives this check.
    line->setExtraPara(&width, QString());
    line->release();
    image = gl.grab();
    if (!nearPixel(image, {0, -20, 0}, [](const QColor& c) { return c.green() > 200 && c.red() < 50; }))
        return "the overlay line is hidden";
    return QString();
}

// "line_1" clips on x and z: with the section along x from 0 to 20 mm only
// that part of the line is drawn.
QString sectionLinesClip(GlScene& gl)
{
    startFrame(gl);
    RenderViewState* state = RenderViewState::getInstance();
    // startFrame does not reset the two ratios, so this check saves them and puts them back
    // itself.
    const double top = state->topVisibleRatio, bottom = state->bottomVisibleRatio;
    // The ratios run across the 200 mm machine width with 0 in its middle: 0.5 is x = 0 and 0.6 is
    // 0.1 * 200 = 20.
    state->topVisibleRatio = 0.6;
    state->bottomVisibleRatio = 0.5;
    state->visibleAxialIndex = 0;
    const QVector<float> lines = {-40, 0, 5, 1, 1, 0, 40, 0, 5, 1, 1, 0};
    RenderBase* line = render("line_1");
    const float width = 3.0f;
    line->bind(&width);
    line->setDat(5, lines.constData(), lines.size());
    line->draw();
    line->release();
    // Restored before the tests below, so that an early return cannot leave the section in place
    // for later checks.
    state->visibleAxialIndex = 2;
    state->topVisibleRatio = top;
    state->bottomVisibleRatio = bottom;
    const QImage image = gl.grab();
    auto yellow = [](const QColor& c) { return c.red() > 200 && c.green() > 200 && c.blue() < 80; };
    // x = 10 lies inside the section, while -20 and 30 lie on either side of it.
    if (!nearPixel(image, {10, 0, 5}, yellow))
        return "the visible part is missing";
    if (nearPixel(image, {-20, 0, 5}, yellow) || nearPixel(image, {30, 0, 5}, yellow))
        return "the clipped part shows";
    return QString();
}

QString defectMarks(GlScene& gl)
{
    startFrame(gl);
    OwnedBuffer triangle(positions({{-20, -20, 5}, {0, -20, 5}, {0, 0, 5}}));
    OwnedBuffer edge(positions({{-40, 20, 5}, {40, 20, 5}}));
    // The cast gives access to setColor, which is called on the concrete renderer here.
    auto* badTri = static_cast<BadTriRender*>(render("badTri"));
    badTri->bind(nullptr);
    badTri->setColor(QVector4D(0, 0, 1, 1));
    badTri->setDat(0, triangle.buffer, 9);
    badTri->draw();
    badTri->release();
    RenderBase* badEdge = render("badEdge");
    badEdge->bind(nullptr);
    badEdge->setDat(0, edge.buffer, 6);
    badEdge->draw();
    badEdge->release();
    const QImage image = gl.grab();
    // (-5, -15) is well inside the triangle, away from its edges, so the pure blue can be compared
    // exactly.
    const QColor filled(pixel(image, {-5, -15, 5}));
    if (filled != QColor(0, 0, 255))
        return "the bad triangle is " + filled.name();
    // A smoothed line of one pixel: translucent red, weakened by coverage.
    if (!nearPixel(image, {0, 20, 5}, [](const QColor& c) { return c.red() > c.green() + 60; }))
        return "the bad edge is missing";
    return QString();
}

QString hintPrimitives(GlScene& gl)
{
    startFrame(gl);
    // Three vertices of position and colour, 18 floats in all, with green at each corner.
    const QVector<float> triangle = {-20, -20, 5, 0, 1, 0, 0, -20, 5, 0, 1, 0, 0, 0, 5, 0, 1, 0};
    OwnedBuffer buffer(triangle);
    auto* hint = static_cast<ModelHintRender*>(render("modelHint"));
    hint->setHasColour(true);
    // The same buffer is used for all three primitive values, so a difference in the picture can
    // come from the value alone. This renderer also wants its program bound before bind and
    // released after release.
    for (int primitive : {0, 4}) {
        hint->setPrimitive(primitive);
        hint->bindProgram();
        hint->bind(nullptr);
        hint->setDat(0, buffer.buffer, triangle.size());
        hint->draw();
        hint->release();
        hint->releaseProgram();
    }
    // One look after both rounds is enough, as nothing clears the target between them.
    if (QColor(pixel(gl.grab(), {-5, -15, 5})).rgb() != background())
        return "primitive 0 or 4 drew something";
    hint->setPrimitive(3);
    hint->bindProgram();
    hint->bind(nullptr);
    hint->setDat(0, buffer.buffer, triangle.size());
    hint->draw();
    hint->release();
    hint->releaseProgram();
    // No new frame is needed, since the test above found this pixel still at the background
    // colour.
    const QColor drawn(pixel(gl.grab(), {-5, -15, 5}));
    if (drawn != QColor(0, 255, 0))
        return "the hint triangle is " + drawn.name();
    return QString();
}

QString simplePoints(GlScene& gl)
{
    startFrame(gl);
    OwnedBuffer points(positions({{-10, 10, 5}, {25, -5, 5}}));
    RenderBase* simple = render("pointsSimple");
    simple->bind(nullptr);
    simple->setDat(0, points.buffer, 6);
    simple->draw();
    simple->release();
    // Called after the drawing in this check, and the points must still be on the target
    // afterwards.
    simple->prepareTarget();
    const QImage image = gl.grab();
    for (const QVector3D& p : {QVector3D(-10, 10, 5), QVector3D(25, -5, 5)}) {
        // The points carry no colour of their own; the renderer gives them a fixed grey of 0.8,
        // and 0.8 * 255 is 204.
        if (QColor(pixel(image, p)) != QColor(204, 204, 204))
            return "a point is " + colourText(pixel(image, p));
    }
    return QString();
}

// A box floating above the platform casts its shadow below it, darker for
// the current model.
QString shadowOnPlatform(GlScene& gl)
{
    std::unique_ptr<Model> box(scene::boxModel({-10, -10, 10}, {10, 10, 30}));
    RenderBase* shadow = render("shadow");
    int levels[2];
    // Round 0 draws the box as an ordinary model, round 1 as the current one, each on a cleared
    // frame.
    for (int current = 0; current < 2; ++current) {
        startFrame(gl);
        // Set after startFrame, which clears the current model, and passed on to the render state
        // as the view's synchronisation would do.
        WindowOpPara::getInstance()->currentModel = current ? box.get() : nullptr;
        RenderViewState::getInstance()->currentModel = WindowOpPara::getInstance()->currentModel;
        shadow->bind(box.get());
        shadow->drawModel(box.get(), false);
        shadow->release();
        // The shadow renderer does not draw the box itself, so the platform under it can be read
        // from above. One channel is enough to compare brightness.
        levels[current] = QColor(pixel(gl.grab(), {5, 5, 0})).green();
    }
    // Both pointers refer to the local box and have to be gone before it is destroyed, also when
    // the next test returns early.
    WindowOpPara::getInstance()->currentModel = nullptr;
    RenderViewState::getInstance()->currentModel = nullptr;
    const int bg = QColor(background()).green();
    // Expects the current model's shadow to be darker than the ordinary one, and that one darker
    // than the background.
    if (!(levels[0] < bg && levels[1] < levels[0]))
        return QString("shadow levels %1 and %2 over %3").arg(levels[0]).arg(levels[1]).arg(bg);
    startFrame(gl);
    // Binding no model has to suppress the shadow even though drawModel still receives the box.
    shadow->bind(nullptr);
    shadow->drawModel(box.get(), false);
    shadow->release();
    if (QColor(pixel(gl.grab(), {5, 5, 0})).rgb() != background())
        return "a shadow without a model was drawn";
    return QString();
}

// A placement with w = 0 draws the marker at the origin at a fixed screen
// size and resets the caller's position; black is never drawn.
QString faceMarker(GlScene& gl)
{
    startFrame(gl);
    auto* face = static_cast<FaceRender*>(render("face"));
    const QVector<float> triangle = {0, 0, 0, 100, 0, 0, 0, 100, 0};
    // Values other than zero, so that the reset through the pointer given to bind can be seen.
    QVector4D placement(7, 8, 9, 0);
    face->bind(&placement);
    face->setColor(QVector3D(1, 1, 0));
    face->setDat(0, triangle.constData(), triangle.size());
    face->draw();
    face->release();
    if (placement != QVector4D(0, 0, 0, 0))
        return "the placement was not reset";
    // Scale (1920 / 400) * 0.031: the triangle's legs are 14.88 mm long.
    QImage image = gl.grab();
    // A point is inside the marker while x + y is below 14.88: 3 + 3 = 6 is inside, 16 + 3 = 19 is
    // not.
    if (QColor(pixel(image, {3, 3, 0})) != QColor(255, 255, 0))
        return "the marker is " + colourText(pixel(image, {3, 3, 0}));
    if (QColor(pixel(image, {16, 3, 0})).rgb() != background())
        return "the marker is too large";
    // Clears the yellow marker, which would otherwise still cover the pixel tested below.
    startFrame(gl);
    placement = QVector4D(0, 0, 0, 0);
    face->bind(&placement);
    face->setColor(QVector3D(0, 0, 0));
    face->setDat(0, triangle.constData(), triangle.size());
    face->draw();
    face->release();
    if (QColor(pixel(gl.grab(), {3, 3, 0})).rgb() != background())
        return "a black marker was drawn";
    return QString();
}

// The edges of a two-triangle cell are drawn, its inside is not.
QString wireframe(GlScene& gl)
{
    startFrame(gl);
    std::unique_ptr<Model> cell(scene::gridModel(-20, -20, 40, 1, 1, 5));
    RenderBase* lines = render("triangleLine");
    const QVector3D green(0, 1, 0);
    // What the drawing pass feeds: the indexed element on the geometry
    // path, the per-corner buffer otherwise.
    lines->bind(cell.get());
    lines->setExtraPara(&green, QString());
    // The buffers are handed to the renderer directly, so they must be brought up to date before
    // the loop reads them from the elements.
    cell->_m_mesh.updateGLBuffers(cell->_m_buffersDirty);
    for (MeshElement* element : cell->_m_mesh.elements) {
        // The count differs with the path. The cell's 6 indices are counted as they are on the
        // geometry path and as 6 * 6 = 36 floats, six per corner, on the other.
        if (OpenGLEnv::getInstance()->useGeometryShaders)
            lines->setDat(4, element, element->indexCount());
        else
            lines->setDat(3, element->_m_vertexBuffer, element->indexCount() * 6);
        lines->draw();
    }
    lines->release();
    const QImage image = gl.grab();
    scene::saveSnapshot(image, "check-wireframe");
    auto isGreen = [](const QColor& c) { return c.green() > 150 && c.red() < 100; };
    // The middle of the bottom and right edges, the diagonal both triangles share, and a point on
    // the left edge.
    for (const QVector3D& p : {QVector3D(0, -20, 5), QVector3D(20, 0, 5), QVector3D(0, 0, 5), QVector3D(-20, 10, 5)}) {
        if (!nearPixel(image, p, isGreen))
            return QString("no edge at %1, %2").arg(p.x()).arg(p.y());
    }
    // (8, -8) is about 11 mm from the diagonal and 12 mm from the nearest outer edges, far beyond
    // the width of a line.
    if (QColor(pixel(image, {8, -8, 5})).rgb() != background())
        return "the inside of a triangle was drawn";
    return QString();
}

// Per-vertex colours: flat in "SlicerData", lit in "model2".
QString vertexColours(GlScene& gl)
{
    startFrame(gl);
    // Nine floats per vertex: position, a normal pointing up, and colour.
    const QVector<float> magenta = {-30, -20, 5, 0, 0, 1, 1, 0, 1, -10, -20, 5, 0, 0, 1, 1, 0, 1,
                                    -10, 0, 5, 0, 0, 1, 1, 0, 1};
    RenderBase* slicer = render("SlicerData");
    slicer->bind(nullptr);
    slicer->setDat(1, magenta.constData(), magenta.size());
    slicer->draw();
    slicer->release();
    const QVector<float> cyan = {10, -20, 5, 0, 0, 1, 0, 1, 1, 30, -20, 5, 0, 0, 1, 0, 1, 1,
                                 30, 0, 5, 0, 0, 1, 0, 1, 1};
    RenderBase* model2 = render("model2");
    model2->bind(nullptr);
    model2->setDat(1, cyan.constData(), cyan.size());
    model2->draw();
    model2->release();
    const QImage image = gl.grab();
    // Drawn without lighting, so the vertex colour must come through exactly.
    if (QColor(pixel(image, {-15, -15, 5})) != QColor(255, 0, 255))
        return "the slice data triangle is " + colourText(pixel(image, {-15, -15, 5}));
    const QColor lit(pixel(image, {25, -15, 5}));
    // Lighting changes the levels, so only the relation is tested: cyan keeps green and blue well
    // above red.
    if (!(lit.green() > lit.red() + 60 && lit.blue() > lit.red() + 60))
        return "the model2 triangle is " + lit.name();
    return QString();
}

// Sprites of a model's support points, and their pick colours.
QString supportPointSprites(GlScene& gl)
{
    startFrame(gl);
    auto* owner = new Model("sprites");
    // The sprite renderers get neither bind nor setDat. They find their work in shared state: the
    // models of the set and the point buffers stored for each.
    ModelSet::getInstance()->addModel(owner);
    OwnedBuffer points(positions({{-15, 0, 5}, {15, 5, 5}}));
    // Pick colours of ids 5 and 0x012345 (alpha comes as 1).
    OwnedBuffer colours({5 / 255.0f, 0, 0, 0x45 / 255.0f, 0x23 / 255.0f, 0x01 / 255.0f});
    PointBufferSet set;
    set.pointCount = 2;
    set.positions = points.buffer;
    set.pickColours = colours.buffer;
    CursorPickRequest* holder = CursorPickRequest::getInstance();
    // Drawn once before the buffers are registered; a model without an entry must leave the target
    // untouched.
    render("supportPnt")->draw();
    if (scene::coveredBox(gl.grab(), background()).isValid())
        return "sprites without buffers were drawn";
    // The map now holds the address of a local, so the entry has to be erased before the function
    // ends. From here on a mismatch is kept in failure instead of returned at once, so that the
    // clean-up below still runs.
    holder->pointBuffers[owner] = &set;
    render("supportPnt")->draw();
    const QImage image = gl.grab();
    QString failure;
    if (QColor(pixel(image, {-15, 0, 5})).lightness() < 180)
        failure = "the sprite centre is " + colourText(pixel(image, {-15, 0, 5}));
    startPickFrame(gl);
    render("supportPntPick")->draw();
    const QImage ids = gl.grabBytes();
    const QPoint first = scene::toPixel({-15, 0, 5}).toPoint();
    const QPoint second = scene::toPixel({15, 5, 5}).toPoint();
    // The alpha of 1 fills the top byte, so id 5 reads as 0xFF000005.
    if (failure.isEmpty() && PickId::at(ids, first.x(), first.y()) != (5u | 0xFF000000u))
        failure = QString("the first sprite's id is %1").arg(PickId::at(ids, first.x(), first.y()), 0, 16);
    // A sprite of 20 pixels reaches 10 from its centre, so a pixel 6 to the right and 6 up must
    // still carry its id.
    if (failure.isEmpty() && PickId::at(ids, second.x() + 6, second.y() - 6) != (0x012345u | 0xFF000000u))
        failure = "the second sprite does not cover its 20 pixels";
    // The shared containers let go of the model before it is deleted, so neither keeps a dangling
    // pointer.
    holder->pointBuffers.erase(owner);
    ModelSet::getInstance()->removeModel(owner);
    delete owner;
    gl.bindTarget();
    return failure;
}

// The blue band along a 100 x 60 plate's border.
QString platformBand(GlScene& gl)
{
    startFrame(gl);
    PlatformExtents& extents = PlatformExtents::current();
    // Writes through the reference into the shared extents. The sizes match the mesh below, which
    // spans -50 to 50 and -30 to 30.
    extents = PlatformExtents{100, 60, 50, 50, 30, 30};
    QVector<float> mesh;
    for (const QVector3D& c : {QVector3D(-50, -30, 0), QVector3D(50, -30, 0), QVector3D(50, 30, 0),
                               QVector3D(-50, -30, 0), QVector3D(50, 30, 0), QVector3D(-50, 30, 0)})
        mesh << c.x() << c.y() << c.z() << 0 << 0 << 1;
    OwnedBuffer buffer(mesh);
    // A half width of 60 leaves 10 mm free beside the plate. With the 50 of startFrame the plate
    // would end at the image border and x = 52 could not be read.
    scene::topCamera(60);
    RenderBase* platform = render("platform");
    platform->bind(nullptr);
    platform->setDat(3, buffer.buffer, mesh.size());
    platform->draw();
    platform->release();
    const QImage image = gl.grab();
    // 48.5 is 1.5 mm inside the right edge and falls on the band; 40 is 10 mm inside and has to be
    // plain plate.
    const QColor band(pixel(image, {48.5f, 0, 0}));
    const QColor inside(pixel(image, {40, 0.5f, 0}));
    if (!(band.blue() > band.red() + 60))
        return "the band is " + band.name();
    if (inside.blue() > inside.red() + 30)
        return "the plate inside the band is " + inside.name();
    if (QColor(pixel(image, {52, 0, 0})).rgb() != background())
        return "the plate reaches past its size";
    return QString();
}

} // namespace checks
