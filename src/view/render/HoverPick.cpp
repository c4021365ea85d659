/*
 * Finds the triangle under the mouse in two halves that share no lookup table: the draw numbers
 * triangles as it goes, and the decode counts the same triangles again until it reaches the id.
 * Both halves therefore need pickOrder(), isPickable() and the two element tests to give equal
 * answers, and the scene to stay unchanged between them. The decoded triangle is stored in mesh
 * coordinates but its normal in world coordinates. computeHoverPoint() and the paint functions
 * read both from WindowOpPara, so they belong after a successful decode.
 */
#include "view/render/HoverPick.h"

#include <QImage>
#include <QMutexLocker>
#include <QVector4D>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/DistanceQueries.h"
#include "core/HoleMarker.h"
#include "core/HoleMarkerPort.h"
#include "core/MeshElement.h"
#include "core/Model.h"
#include "core/ModelPanelPort.h"
#include "core/ModelSet.h"
#include "core/ScreenPicking.h"
#include "core/SupportSetPort.h"
#include "core/UnProject.h"
#include "core/VertexFill.h"
#include "scene/PickId.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"
#include "view/OpenGLEnv.h"
#include "view/render/RenderBase.h"
#include "view/render/RenderProxy.h"
#include "view/render/RenderViewState.h"
#include "view/render/SupportFilters.h"
#include "view/WindowOpPara.h"

namespace {

// Decides for both the draw and the decode whether a part takes up ids. A further condition
// belongs here rather than in one of the two loops, or every id after the affected part would
// resolve to the wrong triangle.
bool isPickable(const SupportPart* part, const SupportFilters& filters)
{
    if (!filters.passesHiding(part->type) || part->highlighted)
        return false;
    // A preview follows the cursor: the pick looks through it at what it
    // would be placed on.
    const std::vector<SupportPart*>& preview = SupportSetPort::instance()->highlightParts;
    if (std::find(preview.begin(), preview.end(), part) != preview.end())
        return false;
    return !(SupportFilters::isGroundType(part->type) && filters.cameraBelow);
}

// Filters a local copy, so the scene's own list keeps its hidden and deleted models. The remaining
// models stay in scene order, since remove_if is stable, and the id count depends on that order.
std::vector<Model*> pickOrder()
{
    std::vector<Model*> models = ModelSet::getInstance()->models();
    models.erase(std::remove_if(models.begin(), models.end(),
                                [](const Model* m) { return !m->_m_visible || m->_m_deleted; }),
                 models.end());
    return models;
}

// The elements the pick draw numbers: those it could draw (see RenderBase).
bool modelElementDrawn(const MeshElement* element)
{
    if (!element->_m_vertexBuffer)
        return false;
    return !OpenGLEnv::getInstance()->useGeometryShaders || element->_m_indexBuffer;
}

// Unlike a model's element, a part's element counts without a vertex buffer when geometry shaders
// are off, provided it holds render data. The test has to agree with what drawSupportPart()
// numbers.
bool partElementDrawn(const MeshElement* element)
{
    if (OpenGLEnv::getInstance()->useGeometryShaders)
        return element->_m_vertexBuffer && element->_m_indexBuffer;
    return element->_m_vertexBuffer || !element->_m_renderDat.isEmpty();
}

// Result of the walk, in mesh coordinates. A hit on the model fills face and leaves the part
// fields at -1; a hit on a support fills partIndex and partFace and leaves face at -1.
struct Hit
{
    bool found = false;
    int modelIndex = -1;
    int face = -1;
    int partIndex = -1;
    int partFace = -1;
    QVector3D normal;
    QVector3D triangle[3];
};

// Walks the model's own elements; ids count in corners from `base`.
bool findInModel(Model* model, quint64 corner, quint64& base, Hit& hit)
{
    // Two counts run side by side: base advances only over drawn elements, as the ids do, while
    // meshTriangles advances over all of them, so that the face index fits the whole mesh. With an
    // undrawn element of 300 indices followed by a drawn one of 150, id 20 gives corner 60, which
    // lies in the second element at base 0, and the face is 100 + 60 / 3 = 120.
    qint64 meshTriangles = 0;
    for (const MeshElement* element : qAsConst(model->_m_mesh.elements)) {
        const int indices = element->indexCount();
        if (modelElementDrawn(element)) {
            const quint64 end = base + quint64(indices);
            if (corner >= base && corner < end) {
                const qint64 face = meshTriangles + qint64((corner - base) / 3);
                hit.face = int(face);
                // faceNormalAt() is given the face's first corner, hence the factor 3. A face
                // without a normal gets straight up, so later steps still have a direction.
                hit.normal = model->_m_mesh.faceNormalAt(3 * face).value_or(QVector3D(0, 0, 1));
                model->_m_mesh.triangleVertices(face, hit.triangle);
                return true;
            }
            // Left advanced when nothing matches: the caller goes on with the model's supports and
            // then the next model from this value.
            base = end;
        }
        meshTriangles += indices / 3;
    }
    return false;
}

// Continues the count that findInModel() left in base. Parts that are not pickable are skipped
// without advancing it, because the draw gave them no ids, yet partIndex remains the position in
// the full parts list. The caller holds the group's mutex.
bool findInParts(SupportGroup* group, quint64 corner, quint64& base, const SupportFilters& filters, Hit& hit)
{
    for (int j = 0; j < group->parts.size(); ++j) {
        SupportPart* part = group->parts[j];
        if (!isPickable(part, filters))
            continue;
        qint64 partTriangles = 0;
        for (const MeshElement* element : qAsConst(part->mesh.elements)) {
            const int indices = element->indexCount();
            if (partElementDrawn(element)) {
                const quint64 end = base + quint64(indices);
                if (corner >= base && corner < end) {
                    const qint64 face = partTriangles + qint64((corner - base) / 3);
                    hit.face = -1;
                    hit.partIndex = j;
                    hit.partFace = int(face);
                    hit.normal = part->mesh.faceNormalAt(3 * face).value_or(QVector3D(0, 0, 1));
                    part->mesh.triangleVertices(face, hit.triangle);
                    return true;
                }
                base = end;
            }
            partTriangles += indices / 3;
        }
    }
    return false;
}

// The face's normal as the view shows the model. A turn alone turns it (the
// rotation matrix carries no translation); a scale not yet baked into the
// mesh tilts slanted faces, whose normal then follows the inverse transpose,
// or the hover point would leave the surface and the tools that work along
// the normal (lay on face, holes, tags, plane measures) would go astray.
QVector3D worldNormal(const Model* model, const QVector3D& normal)
{
    // The exact comparison picks out the plain turn, where the rotation alone suffices. Otherwise,
    // with a scale of 2 along x, the normal (0.71, 0.71, 0) becomes (0.35, 0.71, 0) under the
    // inverse transpose and (0.45, 0.89, 0) once normalised.
    QMatrix4x4 linear;
    model->getLinearMatrix(linear);
    if (linear == model->_m_rotationMatrix)
        return model->_m_rotationMatrix.map(normal);
    bool invertible = false;
    const QMatrix4x4 inverse = linear.inverted(&invertible);
    // A scale of zero along some axis has no inverse; the rotated normal is then the fallback, as
    // it is for a null result below.
    if (!invertible)
        return model->_m_rotationMatrix.map(normal);
    const QVector3D tilted = inverse.transposed().mapVector(normal);
    return tilted.isNull() ? model->_m_rotationMatrix.map(normal) : tilted.normalized();
}

// Takes one point from mesh coordinates to where the view shows it, working on a copy because
// mapPoints() writes in place.
QVector3D mapped(const Model* model, const QVector3D& point)
{
    QVector3D p = point;
    model->mapPoints(&p, 1);
    return p;
}

} // namespace

void renderHoverPickBuffer()
{
    RenderBase* pick = RenderProxy::getInstance()->getRenderByName("modelPick");
    if (!pick)
        return;
    // Numbering restarts with each fill, since the decode counts from zero as well.
    RenderViewState::getInstance()->pickBase = 0;
    const SupportFilters filters = SupportFilters::forPicking();
    pick->prepareTarget();
    SupportSetPort* supports = SupportSetPort::instance();
    for (Model* model : pickOrder()) {
        pick->bind(model);
        pick->drawModel(model, true);
        pick->release();
        SupportGroup* group = supports->findSupportGroup(model->_m_id);
        if (!group)
            continue;
        // Model first, then group: decodeHoverPick() takes the two locks in the same order, and
        // reversing it in one place could deadlock.
        QMutexLocker modelLock(&model->_m_mutex);
        QMutexLocker groupLock(&group->mutex);
        if (group->parts.isEmpty())
            continue;
        pick->bind(model);
        for (SupportPart* part : qAsConst(group->parts)) {
            if (isPickable(part, filters))
                pick->drawSupportPart(part, true);
        }
        pick->release();
    }
    pick->releaseFramebufferIfBound();
}

bool decodeHoverPick()
{
    RenderBase* pick = RenderProxy::getInstance()->getRenderByName("modelPick");
    if (!pick)
        return false;
    const QImage ids = pick->image();
    pick->releaseFramebufferIfBound();
    WindowOpPara* view = WindowOpPara::getInstance();
    const float dpr = view->devicePixelRatio;
    // The mouse position is in logical pixels and the picture in device pixels: at a ratio of 1.5,
    // x = 101 becomes 151. Positions outside the picture are turned away before the read.
    const int px = int(dpr * view->mousePos.x());
    const int py = int(dpr * view->mousePos.y());
    if (px < 0 || py < 0 || px >= ids.width() || py >= ids.height())
        return false;
    const quint32 id = PickId::at(ids, px, py);
    RenderViewState::getInstance()->pickBase = 0;
    if (!PickId::isTriangle(id))
        return false;
    // Ids number triangles but the walk counts indices, three to a triangle; 64 bits keep the
    // product from overflowing.
    const quint64 corner = 3 * quint64(id);
    const SupportFilters filters = SupportFilters::forPicking();
    SupportSetPort* supports = SupportSetPort::instance();
    const std::vector<Model*> scene = ModelSet::getInstance()->models();
    quint64 base = 0;
    Hit hit;
    Model* hitModel = nullptr;
    for (Model* model : pickOrder()) {
        QMutexLocker modelLock(&model->_m_mutex);
        bool found = findInModel(model, corner, base, hit);
        if (!found) {
            if (SupportGroup* group = supports->findSupportGroup(model->_m_id)) {
                QMutexLocker groupLock(&group->mutex);
                found = findInParts(group, corner, base, filters, hit);
            }
        }
        if (found) {
            hitModel = model;
            break;
        }
    }
    if (!hitModel)
        return false;
    // The index refers to the full scene list, hidden models included, and not to the shorter pick
    // order. The hover fields are written only from here on, so a failed decode leaves the earlier
    // values standing.
    view->hoveredModelIndex = int(std::find(scene.begin(), scene.end(), hitModel) - scene.begin());
    view->hoveredFaceIndex = hit.face;
    view->hoveredSupportIndex = hit.partIndex;
    view->hoveredSupportFace = hit.partFace;
    std::copy(hit.triangle, hit.triangle + 3, view->hoveredTriangle);
    view->pickNormal = worldNormal(hitModel, hit.normal);
    return true;
}

// Intersects the mouse ray with the plane through the triangle's first corner along pickNormal.
// The decode stores the model's index and not the hoveredModel pointer read here, so that pointer
// has to be set in between.
void computeHoverPoint(QVector3D* out)
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    const Model* model = view->hoveredModel;
    if (!model || view->viewportWidth <= 0 || view->viewportHeight <= 0)
        return;
    const double dpr = view->devicePixelRatio;
    // Device pixels become the range -1 to 1, with y turned upwards. In a viewport 800 wide and
    // 600 high at ratio 1, the mouse at (400, 599) gives x = 0 and y = -1.
    const double x = dpr * view->mousePos.x() * 2 / view->viewportWidth - 1;
    const double y = (view->viewportHeight - dpr * view->mousePos.y() - 1) * 2 / view->viewportHeight - 1;
    QVector3D a, b;
    screenToRay(x, y, &a, &b);
    printerHelper::linePlaneIntersection(a, b, mapped(model, view->hoveredTriangle[0]), view->pickNormal, *out, 1e-5f);
}

void paintHoveredFace()
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    const Model* model = view->hoveredModel;
    if (!view->isHoverModel || !model || view->isSupportMode || !ModelPanelPort::instance()->bSetAsBottom)
        return;
    QVector3D corners[3];
    // The lift of 0.1 is added after mapping, in world units, so a scaled model does not change
    // it; without it the triangle would coincide with the surface and fight it for depth.
    for (int i = 0; i < 3; ++i)
        corners[i] = mapped(model, view->hoveredTriangle[i]) + 0.1f * view->pickNormal;
    QVector<float> triangle;
    appendTriangleColored(triangle, corners[0], corners[1], corners[2], 0x00FF00);
    RenderBase* model2 = RenderProxy::getInstance()->getRenderByName("model2");
    if (!model2)
        return;
    model2->bind(nullptr);
    model2->setDat(1, triangle.constData(), triangle.size());
    model2->draw();
    model2->release();
}

void paintHoleMarker()
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    HoleMarkerPort* drill = HoleMarkerPort::instance();
    if (!drill->isHolePending() || !view->isHoverModel || !view->hoveredModel || view->isSupportMode
        || view->viewportWidth <= 0 || view->viewportHeight <= 0)
        return;
    // The marker follows the surface normal by default. With perspective 1 it follows the mouse
    // ray instead, pointing from the farther end back to the nearer one.
    QVector3D direction = view->pickNormal.normalized();
    if (drill->holePerspective() == 1) {
        const double dpr = view->devicePixelRatio;
        const double x = dpr * view->mousePos.x() * 2 / view->viewportWidth - 1;
        const double y = (view->viewportHeight - dpr * view->mousePos.y() - 1) * 2 / view->viewportHeight - 1;
        QVector3D nearer, farther;
        screenToRay(x, y, &nearer, &farther);
        direction = (nearer - farther).normalized();
    }
    const HoleMarkerPort::MarkerShape shape = drill->markerShape();
    if (shape.size <= 0.0f || shape.depth <= 0.0f)
        return;
    QVector<float> mesh;
    buildHoleMarkerMesh(shape.freeAxis, view->pickPoint, direction, shape.size, shape.depth, shape.sides,
                        shape.rotation, &mesh, shape.farScale);
    RenderBase* model2 = RenderProxy::getInstance()->getRenderByName("model2");
    if (!model2 || mesh.isEmpty())
        return;
    model2->bind(nullptr);
    model2->setDat(1, mesh.constData(), mesh.size());
    model2->draw();
    model2->release();
}

void paintHoverNormal()
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    const Model* model = view->hoveredModel;
    if (!view->isHoverModel || !model || !model->_m_visible || view->viewportWidth <= 0 || view->viewportHeight <= 0)
        return;
    const double dpr = view->devicePixelRatio;
    const double mouseX = view->mousePos.x();
    // The window's width as the synchronisation found it: moving or resizing
    // the window rewrites WindowOpPara's on the GUI thread meanwhile.
    const int windowWidth = RenderViewState::getInstance()->windowWidth;
    // The probe point lies 35 logical pixels towards the middle of the window, so it does not
    // leave the window at the side the mouse is near.
    const double offsetX = mouseX > windowWidth / 2 ? mouseX - 35 : mouseX + 35;
    const double x = offsetX * dpr * 2 / view->viewportWidth - 1;
    const double y = (view->viewportHeight - view->mousePos.y() * dpr - 1) * 2 / view->viewportHeight - 1;
    QVector3D beside = view->pickPoint;
    // Unprojecting at the depth of the picked point turns those 35 pixels into a world distance,
    // which becomes the line's length. Zoomed out, where 35 pixels span more than 1.5 units, the
    // cap takes over and the line looks shorter.
    UnProject::unProject(x, y, view->pickDepth, view->viewProjectionMatrix, &beside);
    const float length = std::min(view->pickPoint.distanceToPoint(beside), 1.5f);
    const QVector3D colour = double(view->pickNormal.z()) > 0.2 ? QVector3D(235, 5, 5) / 255.0f
                                                                : QVector3D(73, 208, 0) / 255.0f;
    const QVector3D from = view->pickPoint;
    const QVector3D to = from + length * view->pickNormal;
    // Two vertices of six floats each, position then colour.
    const float line[12] = {from.x(), from.y(), from.z(), colour.x(), colour.y(), colour.z(),
                            to.x(),   to.y(),   to.z(),   colour.x(), colour.y(), colour.z()};
    RenderBase* lines = RenderProxy::getInstance()->getRenderByName("line");
    if (!lines)
        return;
    const float width = 4.0f;
    lines->bind(&width);
    lines->setDat(5, line, 12);
    lines->draw();
    lines->release();
}
