/*
 * Works out the plate's size and draws it with the guides around the scene, each through a
 * renderer looked up by name. Drawing follows one order throughout: bind, setDat or drawModel,
 * draw, release; a pass whose renderer is not found draws nothing. The plate mesh is kept between
 * frames and rebuilt when the plate changes, while the outline and the translucent planes are put
 * together anew on each call. The plate is centred on the origin, so sizes are halved to get its
 * sides.
 */
#include "view/render/PlatformPasses.h"

#include <QOpenGLBuffer>
#include <QVector3D>
#include <QVector4D>

#include <cmath>

#include "core/CodeGenerateModel.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/RenderFeatures.h"
#include "core/VertexFill.h"
#include "picture/PreviewPaiter.h"
#include "settings/MultiProfileSwitchPort.h"
#include "view/WindowOpPara.h"
#include "view/render/FaceRender.h"
#include "view/render/PlatformExtents.h"
#include "view/render/RenderBase.h"
#include "view/render/RenderProxy.h"
#include "view/render/RenderViewState.h"

using platformPasses::Plate;

// Compares the floats exactly, which suits its use here: the same settings give the same values
// again, and any change has to rebuild the mesh.
bool Plate::operator==(const Plate& o) const
{
    return width == o.width && depth == o.depth && height == o.height && left == o.left && right == o.right &&
           top == o.top && bottom == o.bottom;
}

Plate platformPasses::currentPlate()
{
    const RenderViewState::Printer& printer = RenderViewState::getInstance()->printer;
    Plate plate;
    plate.width = float(printer.width);
    plate.depth = float(printer.depth);
    plate.height = float(printer.height);
    plate.left = plate.right = plate.width / 2;
    plate.top = plate.bottom = plate.depth / 2;
    // Offsets move each side on its own, so the printable area need not be centred. With a width
    // of 200 and a left offset of 5, left is 95 and right stays 100.
    if (printer.areaOffsets) {
        plate.left -= float(printer.offsetLeft);
        plate.right -= float(printer.offsetRight);
        plate.top -= float(printer.offsetTop);
        plate.bottom -= float(printer.offsetBottom);
    }
    const PreviewPaiter* preview = PreviewPaiter::getInstance();
    if (WindowOpPara::getInstance()->uiModeSnapshot() == QLatin1String("preview") && preview) {
        // The opened slice file's plate, where it names one.
        const PrintSummary summary = preview->printSummary();
        // A size of 0 means the file names none, and the printer's values stay. Otherwise both
        // sides are worked out afresh from the file's own offsets, without the printer's. X and Y
        // are decided separately, and the height is the printer's in either case.
        if (summary.plateSizeX != 0.0) {
            plate.width = float(summary.plateSizeX);
            plate.left = plate.width / 2 - float(summary.plateOffsets[0]);
            plate.right = plate.width / 2 - float(summary.plateOffsets[1]);
        }
        if (summary.plateSizeY != 0.0) {
            plate.depth = float(summary.plateSizeY);
            plate.top = plate.depth / 2 - float(summary.plateOffsets[2]);
            plate.bottom = plate.depth / 2 - float(summary.plateOffsets[3]);
        }
    }
    return plate;
}

namespace {

// The plate the buffer was built for. plateKept is false until the first build, so the first frame
// builds the mesh whatever keptPlate holds.
Plate keptPlate;
bool plateKept = false;
QOpenGLBuffer* plateBuffer = nullptr;
int plateFloats = 0;

// One vertex is six floats: a position, then a normal pointing up. The sheet lies 0.2 below z = 0,
// so model faces resting at z = 0 do not share its depth.
void appendFlatVertex(QVector<float>& out, float x, float y)
{
    out << x << y << -0.2f << 0.0f << 0.0f << 1.0f;
}

// Fills a new buffer with 12 vertices, two triangles for the plate and two for the front marker.
// Needs the context current, as it frees and creates GL buffers.
void rebuildPlate(const Plate& p)
{
    QVector<float> v;
    const float corners[][2] = {{-p.left, -p.bottom}, {-p.left, p.top},    {p.right, p.top},
                                {-p.left, -p.bottom}, {p.right, p.top},    {p.right, -p.bottom}};
    for (const auto& c : corners)
        appendFlatVertex(v, c[0], c[1]);
    // The marker sits at the middle of the printable front edge, not at x = 0: with left 100 and
    // right 90, cx is -5. Its two halves form one triangle 15 wide that points 6 out from the
    // edge.
    const float cx = (p.right - p.left) / 2;
    const float marker[][2] = {{cx - 7.5f, -p.bottom}, {cx, -p.bottom},        {cx, -p.bottom - 6},
                               {cx, -p.bottom},        {cx + 7.5f, -p.bottom}, {cx, -p.bottom - 6}};
    for (const auto& c : marker)
        appendFlatVertex(v, c[0], c[1]);
    if (plateBuffer) {
        plateBuffer->destroy();
        delete plateBuffer;
    }
    // The buffer size is in bytes, while plateFloats counts floats, which is what setDat is given
    // later.
    plateBuffer = createVertexBuffer(v.constData(), v.size() * int(sizeof(float)), QOpenGLBuffer::VertexBuffer);
    plateFloats = v.size();
}

void appendLine(QVector<float>& out, const QVector3D& a, const QVector3D& b, const QVector3D& colour)
{
    out << a.x() << a.y() << a.z() << colour.x() << colour.y() << colour.z();
    out << b.x() << b.y() << b.z() << colour.x() << colour.y() << colour.z();
}

// Draws the four edges at the printer's height and the four uprights. The edges at the foot are
// left out, as the plate is there.
void paintMachineOutline(const Plate& p)
{
    RenderBase* line = RenderProxy::getInstance()->getRenderByName("line");
    if (!line)
        return;
    const QVector3D colour = QVector3D(78, 174, 238) / 255.0f;
    const float h = p.height;
    QVector<float> v;
    appendLine(v, {-p.left, -p.bottom, h}, {p.right, -p.bottom, h}, colour);
    appendLine(v, {-p.left, -p.bottom, h}, {-p.left, p.top, h}, colour);
    appendLine(v, {p.right, p.top, h}, {p.right, -p.bottom, h}, colour);
    appendLine(v, {p.right, p.top, h}, {-p.left, p.top, h}, colour);
    for (const QVector3D& corner : {QVector3D(-p.left, -p.bottom, 0), QVector3D(-p.left, p.top, 0),
                                    QVector3D(p.right, -p.bottom, 0), QVector3D(p.right, p.top, 0)})
        appendLine(v, corner + QVector3D(0, 0, h), corner, colour);
    const float width = 1.2f;
    line->bind(&width);
    line->setDat(5, v.constData(), v.size());
    line->draw();
    line->release();
}

// "model2" translucent over the scene, then the see-through flag as the
// view mode has it.
void drawTranslucent(const QVector<float>& floats)
{
    RenderBase* model2 = RenderProxy::getInstance()->getRenderByName("model2");
    if (!model2 || floats.isEmpty())
        return;
    WindowOpPara* view = WindowOpPara::getInstance();
    RenderViewState* state = RenderViewState::getInstance();
    // Set only after the early return above, so a call that draws nothing leaves the flag alone.
    state->seeThrough = true;
    model2->bind(nullptr);
    model2->setExtraPara(nullptr, QString());
    model2->setDat(1, floats.constData(), floats.size());
    model2->draw();
    model2->release();
    // The flag is taken from xRayView after the refresh, not put back to the value it had on
    // entry.
    view->refreshXRayFlag();
    state->seeThrough = view->xRayView;
}

// Drops the alpha byte of the QRgb value, leaving 0xRRGGBB. Pure green gives 0x00FF00, the form
// the cut plane passes too.
int packedRgbOf(const QColor& colour)
{
    return int(colour.rgb() & 0xFFFFFF);
}

} // namespace

void paintPlatform()
{
    const Plate plate = platformPasses::currentPlate();
    PlatformExtents& extents = PlatformExtents::current();
    // Written before the draw, because the platform renderer reads the extents in its bind to
    // place the border band.
    extents.width = plate.width;
    extents.depth = plate.depth;
    extents.leftEdge = plate.left;
    extents.rightEdge = plate.right;
    extents.topEdge = plate.top;
    extents.bottomEdge = plate.bottom;
    if (!plateKept || !(plate == keptPlate)) {
        keptPlate = plate;
        plateKept = true;
        rebuildPlate(plate);
    }
    RenderBase* platform = RenderProxy::getInstance()->getRenderByName("platform");
    if (platform && plateBuffer) {
        platform->bind(nullptr);
        platform->setDat(3, plateBuffer, plateFloats);
        platform->draw();
        platform->release();
    }
    if (RenderViewState::getInstance()->machineOutline)
        paintMachineOutline(plate);
}

void paintShadows()
{
    RenderBase* shadow = RenderProxy::getInstance()->getRenderByName("shadow");
    if (!shadow)
        return;
    for (Model* model : ModelSet::getInstance()->models()) {
        // A model marked deleted casts no shadow even if it is still flagged visible.
        if (!model->_m_visible || model->_m_deleted)
            continue;
        shadow->bind(model);
        shadow->drawModel(model, false);
        shadow->release();
    }
}

void paintAxisIndicator()
{
    auto* face = static_cast<FaceRender*>(RenderProxy::getInstance()->getRenderByName("face"));
    if (!face)
        return;
    RenderViewState* state = RenderViewState::getInstance();
    // The override stays in force for everything drawn until it is cleared at the end, so an early
    // return added in between would have to clear it too.
    state->cameraOverride = &state->axisCamera;
    CodeGenerateModel* meshes = CodeGenerateModel::getInstance();
    // The arrow mesh is generated on first use and then kept by CodeGenerateModel. All three
    // arrows share it and differ in turn and colour.
    if (meshes->_m_arrowVertices.isEmpty())
        meshes->genTransformModel(meshes->_m_arrowVertices);
    const QVector<float>& arrow = meshes->_m_arrowVertices;
    const bool toScreen = false;
    face->setExtraPara(&toScreen, QString());
    QVector4D placement(0, 0, 0, 0);
    face->bind(&placement);
    face->setDat(5, arrow.constData(), arrow.size());
    struct Arrow
    {
        float angle;
        QVector3D axis;
        QVector3D colour;
    };
    // The turns suit a mesh that points along +X. 90 degrees about X leaves it there, 90 about Z
    // takes (1, 0, 0) to (0, 1, 0), and -90 about Y takes it to (0, 0, 1).
    const Arrow arrows[3] = {{90, {1, 0, 0}, {1, 0, 0}},
                             {90, {0, 0, 1}, {0, 200.0f / 255.0f, 0}},
                             {-90, {0, 1, 0}, {0, 0, 1}}};
    for (const Arrow& a : arrows) {
        QMatrix4x4 turn;
        turn.rotate(a.angle, a.axis);
        face->setColor(a.colour);
        face->setModelRotateMatrix(turn);
        face->draw();
    }
    face->release();
    state->cameraOverride = nullptr;
}

void paintCutPlane()
{
    const RenderViewState::CutPlane& cut = RenderViewState::getInstance()->cutPlane;
    const int axis = cut.axis;
    if (!cut.shown || axis < 0 || axis >= 3)
        return;
    const RenderViewState::Printer& printer = RenderViewState::getInstance()->printer;
    const float x = float(printer.width) / 2, y = float(printer.depth) / 2;
    const float h = float(printer.height);
    const float value = cut.value;
    QVector<float> plane;
    // The plane is given by two opposite corners that agree in the cut axis. With axis 0, value
    // 10, depth 120 and height 200 they are (10, -60, 0) and (10, 60, 200).
    switch (axis) {
    case 0:
        appendRectSwapY(plane, {value, -y, 0}, {value, y, h}, 0x00FF00);
        break;
    case 1:
        appendRectSwapZ(plane, {-x, value, 0}, {x, value, h}, 0x00FF00);
        break;
    default:
        appendRectSwapX(plane, {-x, -y, value}, {x, y, value}, 0x00FF00);
        break;
    }
    drawTranslucent(plane);
}

void paintProfilePlanes()
{
    const RenderViewState* state = RenderViewState::getInstance();
    if (!state->profileBandPlanes)
        return;
    const RenderViewState::Printer& printer = state->printer;
    const float x = float(printer.width) / 2, y = float(printer.depth) / 2;
    // The remainder keeps the sign of zRot, so negative turns are lifted into 0 to 359 for the
    // tests below: -30 becomes 330, which picks the wall at +y.
    int turn = int(state->pose.zRot) % 360;
    if (turn < 0)
        turn += 360;
    QVector<float> planes;
    // Each wall piece starts where the band before it ended, so the bands have to come in rising
    // order. End heights of 10 and 25 give walls from 0 to 10 and from 10 to 25.
    float previous = 0.0f;
    for (const MultiProfileSwitchPort::HeightBand& band : MultiProfileSwitchPort::instance()->heightBands()) {
        const float h = band.endHeight;
        const int colour = packedRgbOf(band.colour);
        appendRectSwapX(planes, {-x, -y, h}, {x, y, h}, colour);
        // The band goes on the wall on the far side as seen from the camera.
        if (turn < 45 || turn > 315)
            appendRectSwapZ(planes, {-x, y, previous}, {x, y, h}, colour);
        else if (turn < 135)
            appendRectSwapY(planes, {x, -y, previous}, {x, y, h}, colour);
        else if (turn < 225)
            appendRectSwapZ(planes, {-x, -y, previous}, {x, -y, h}, colour);
        else
            appendRectSwapY(planes, {-x, -y, previous}, {-x, y, h}, colour);
        previous = h;
    }
    drawTranslucent(planes);
}
