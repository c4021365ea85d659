/*
 * Fills the shared ModelSet with posed scans, sets the camera in WindowOpPara, and works out in
 * plain CPU geometry what a pick in that view ought to meet. A view point becomes a world ray
 * through the inverse view-projection matrix, the ray is tested against world triangles, and
 * surfaceProbes keeps the pixels where the answer doesn't hinge on rounding. Rays and pixel sizes
 * come from the camera state at the moment of the call, so probes hold only until the camera or a
 * model moves. Access to that state goes through the render mutex, which each helper takes for
 * itself.
 */
#include "ScanViewScene.h"

#include <QMutexLocker>
#include <QQuickItem>
#include <QTest>
#include <QVector4D>

#include <algorithm>
#include <cmath>

#include "common/PatientWaits.h"
#include "core/ElementMesh.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "view/MainWindow.h"
#include "view/WindowOpPara.h"
#include "ViewWindow.h"

namespace scanview {

TriangleList scanNamed(const QString& name, float size)
{
    for (const ScannedMeshes::Scan& s : ScannedMeshes::scans())
        if (name == QLatin1String(s.name))
            return ScannedMeshes::load(s, size);
    return {};
}

Model* addScan(const TriangleList& triangles, float x, float y, Pose pose, const QString& name)
{
    auto* model = new Model(name);
    // Three corners make a triangle; one or two left over at the end are dropped.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
        model->_m_mesh.addTriangle(triangles[i], triangles[i + 1], triangles[i + 2]);
    model->_m_mesh.finishBuilding();
    model->updateBoundingBox();
    model->_m_position = QVector3D(x, y, 0);
    switch (pose) {
    case Pose::asLoaded:
        break;
    case Pose::turned:
        model->_m_rotationMatrix.rotate(35.0f, QVector3D(1.0f, 0.4f, 0.2f).normalized());
        break;
    case Pose::scaled:
        model->_m_scale = Vec3d(1.6, 0.7, 1.3);
        break;
    case Pose::mirrored:
        model->mirror(0);
        break;
    }
    // Marked after the pose is set and before the model joins the set.
    model->setBufferDirty(true);
    ModelSet::getInstance()->addModel(model);
    return model;
}

// Each cavity corner is pulled towards the mean of the outer corners. With size 20 and wall 2 the
// factor is 1 - 4/20 = 0.8, so a point 10 from the centre moves to 8 and leaves a wall of 2. The
// wall must stay below half the size, or the factor reaches zero and then turns the copy inside
// out. The gap equals the wall only where the surface is size/2 from the centre.
TriangleList hollowPebble(float size, float wall)
{
    TriangleList outer = ScannedMeshes::pebble();
    ScannedMeshes::fit(outer, size);
    QVector3D centre;
    for (const QVector3D& p : outer)
        centre += p;
    centre /= float(outer.size());
    TriangleList all = outer;
    // The cavity's wall faces inwards: corners in the other order.
    const float shrink = 1.0f - 2.0f * wall / size;
    for (size_t i = 0; i + 2 < outer.size(); i += 3)
        for (size_t k : {size_t(2), size_t(1), size_t(0)})
            all.push_back(centre + (outer[i + k] - centre) * shrink);
    // The outer triangles come first: with n of them, cavity triangle i has index n + i.
    return all;
}

void setCamera(Camera camera, const QVector3D& lookAt)
{
    WindowOpPara* state = WindowOpPara::getInstance();
    // Held to the end of the function, so that code taking the same mutex can't see a half-set
    // camera.
    QMutexLocker lock(&ViewStatePort::renderMutex());
    // The cases below set only the angles they need, so whatever an earlier camera left must be
    // cleared first.
    state->xRot = state->yRot = state->zRot = 0;
    state->panX = state->panY = 0;
    state->centreOffset = -lookAt;
    switch (camera) {
    case Camera::top:
        state->viewDistance = -50;
        state->perspectiveFlag = false;
        break;
    case Camera::side:
        state->xRot = -90;
        state->viewDistance = -50;
        state->perspectiveFlag = false;
        break;
    case Camera::preset:
        state->xRot = -70;
        state->zRot = 15;
        state->viewDistance = -370;
        state->perspectiveFlag = true;
        break;
    case Camera::closeUp:
        state->xRot = -55;
        state->zRot = 35;
        state->viewDistance = -45;
        state->perspectiveFlag = true;
        break;
    case Camera::farOff:
        state->xRot = -50;
        state->zRot = -20;
        state->viewDistance = -700;
        state->perspectiveFlag = true;
        break;
    }
    // Comes last because it has to work from the angles, distance and projection flag chosen
    // above.
    state->updateViewMatrix(false);
}

TriangleList worldTriangles(const Model* model)
{
    TriangleList t = ScannedMeshes::trianglesOf(const_cast<Model*>(model)->_m_mesh);
    QMatrix4x4 m;
    model->getModelMatrix(m);
    for (QVector3D& p : t)
        p = m.map(p);
    return t;
}

namespace {

QVector3D unproject(const QMatrix4x4& inverse, double x, double y, double z)
{
    // The affine conversion divides by w, without which points under a perspective camera would be
    // wrong.
    return (inverse * QVector4D(float(x), float(y), float(z), 1.0f)).toVector3DAffine();
}

// Möller-Trumbore, both faces.
std::optional<float> crossing(const Ray& ray, const QVector3D& a, const QVector3D& b, const QVector3D& c)
{
    const QVector3D e1 = b - a, e2 = c - a;
    const QVector3D p = QVector3D::crossProduct(ray.direction, e2);
    // The sign of det tells which face the ray meets. Dividing by it below makes u and v come out
    // right for both, while a value near zero means a ray parallel to the plane or a triangle
    // without area.
    const double det = QVector3D::dotProduct(e1, p);
    if (std::abs(det) < 1e-12)
        return std::nullopt;
    const QVector3D s = ray.origin - a;
    const double u = QVector3D::dotProduct(s, p) / det;
    if (u < 0 || u > 1)
        return std::nullopt;
    const QVector3D q = QVector3D::crossProduct(s, e1);
    const double v = QVector3D::dotProduct(ray.direction, q) / det;
    if (v < 0 || u + v > 1)
        return std::nullopt;
    const double t = QVector3D::dotProduct(e2, q) / det;
    // Crossings behind the origin don't count. The result is a length in world units only because
    // rayAt gives a unit direction.
    return t > 0 ? std::optional<float>(float(t)) : std::nullopt;
}

} // namespace

Ray rayAt(const QPointF& at)
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    QMutexLocker lock(&ViewStatePort::renderMutex());
    const double dpr = view->devicePixelRatio;
    // Logical pixels become device pixels, then the range -1 to 1. At ratio 1 in an 800 by 600
    // viewport, x = 400 gives 0; y runs downwards, so row 299 gives (600 - 299 - 1) * 2 / 600 - 1
    // = 0 and row 599 gives -1.
    const double x = dpr * at.x() * 2 / view->viewportWidth - 1;
    const double y = (view->viewportHeight - dpr * at.y() - 1) * 2 / view->viewportHeight - 1;
    const QMatrix4x4 inverse = view->viewProjectionMatrix.inverted();
    // Two depths just inside the near and far planes fix the line, which works for parallel and
    // perspective cameras alike.
    const QVector3D nearer = unproject(inverse, x, y, -0.999);
    const QVector3D farther = unproject(inverse, x, y, 0.999);
    return {nearer, (farther - nearer).normalized()};
}

std::optional<Hit> nearestHit(const Ray& ray, const TriangleList& triangles)
{
    std::optional<Hit> best;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const std::optional<float> t = crossing(ray, triangles[i], triangles[i + 1], triangles[i + 2]);
        // Strictly nearer, so on a tie, such as an edge shared by two triangles, the lower index
        // wins.
        if (t && (!best || *t < best->distance))
            best = Hit{*t, i / 3};
    }
    return best;
}

float pixelSizeAt(const QVector3D& world)
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    QMutexLocker lock(&ViewStatePort::renderMutex());
    const QVector3D ndc = (view->viewProjectionMatrix * QVector4D(world, 1.0f)).toVector3DAffine();
    const QMatrix4x4 inverse = view->viewProjectionMatrix.inverted();
    // One device pixel, not a logical one: 0.0025 at a width of 800. The step is taken at the
    // point's own depth, since under perspective a pixel covers more the farther away it is.
    const double step = 2.0 / view->viewportWidth;
    return (unproject(inverse, ndc.x() + step, ndc.y(), ndc.z()) - unproject(inverse, ndc.x(), ndc.y(), ndc.z()))
        .length();
}

float distanceToTriangle(const QVector3D& p, const QVector3D& a, const QVector3D& b, const QVector3D& c)
{
    const QVector3D n = QVector3D::crossProduct(b - a, c - a).normalized();
    // The point is dropped onto the plane. If it lands inside all three edges the height above the
    // plane is the distance, otherwise the nearest edge decides.
    const QVector3D onPlane = p - QVector3D::dotProduct(p - a, n) * n;
    const QVector3D corners[3] = {a, b, c};
    bool inside = true;
    for (int k = 0; k < 3; ++k) {
        const QVector3D& u = corners[k];
        const QVector3D& v = corners[(k + 1) % 3];
        if (QVector3D::dotProduct(QVector3D::crossProduct(v - u, onPlane - u), n) < 0)
            inside = false;
    }
    if (inside)
        return std::abs(QVector3D::dotProduct(p - a, n));
    float best = 1e30f;
    for (int k = 0; k < 3; ++k) {
        const QVector3D& u = corners[k];
        const QVector3D& v = corners[(k + 1) % 3];
        const float len2 = (v - u).lengthSquared();
        // Clamping keeps the nearest point on the edge. For an edge from (0,0,0) to (10,0,0) and p
        // = (13,4,0), s is 1.3, clamped to 1, and the distance is 5.
        const float s = len2 > 0 ? std::clamp(QVector3D::dotProduct(p - u, v - u) / len2, 0.0f, 1.0f) : 0.0f;
        best = std::min(best, (p - (u + s * (v - u))).length());
    }
    return best;
}

namespace {

// Models are joined in the order of the scene, which surfaceProbes relies on to tell whose
// triangle was hit.
TriangleList sceneTriangles(const std::vector<const Model*>& scene)
{
    TriangleList all;
    for (const Model* m : scene) {
        const TriangleList t = worldTriangles(m);
        all.insert(all.end(), t.begin(), t.end());
    }
    return all;
}

bool insideView(const QPointF& at)
{
    const WindowOpPara* state = WindowOpPara::getInstance();
    QMutexLocker lock(&ViewStatePort::renderMutex());
    const double dpr = state->devicePixelRatio;
    const double width = state->viewportWidth / dpr;
    // The orientation cube takes the mouse in the top right corner.
    if (at.x() > width - 140 && at.y() < 140)
        return false;
    // The two-pixel margin keeps the neighbours that flatAround tries inside the view.
    return at.x() >= 2 && at.y() >= 2 && at.x() < width - 2 && at.y() < state->viewportHeight / dpr - 2;
}

// The triangle under the point and those under the points a pixel around it
// lie in one plane (within a tenth of a pixel), so whichever of them the
// pick's pixel shows, its plane gives the same point.
bool flatAround(const QPointF& at, const TriangleList& all, size_t triangle)
{
    const QVector3D a = all[3 * triangle], b = all[3 * triangle + 1], c = all[3 * triangle + 2];
    const QVector3D n = QVector3D::crossProduct(b - a, c - a).normalized();
    std::optional<float> size;
    for (const QPointF& d : {QPointF(0, 0), QPointF(1, 0), QPointF(-1, 0), QPointF(0, 1), QPointF(0, -1),
                             QPointF(1, 1), QPointF(-1, -1), QPointF(1, -1), QPointF(-1, 1)}) {
        const Ray ray = rayAt(at + d);
        const std::optional<Hit> hit = nearestHit(ray, all);
        if (!hit)
            return false;
        const QVector3D p = ray.origin + hit->distance * ray.direction;
        // Measured once, at the middle point, which is first in the list. With pixels of 0.05 mm
        // the tolerance is 0.005 mm to either side of the plane.
        if (!size)
            size = pixelSizeAt(p);
        if (std::abs(QVector3D::dotProduct(p - a, n)) > 0.1f * *size)
            return false;
    }
    return true;
}

} // namespace

std::vector<QPointF> surfaceProbes(const ViewWindow& window, const Model* model, const std::vector<const Model*>& scene,
                                   int count)
{
    const TriangleList own = worldTriangles(model);
    const TriangleList all = sceneTriangles(scene);
    // Index of the model's first triangle within the joined list. The model must be in the scene
    // by pointer; if it isn't, this ends up past the last triangle and no probe is accepted.
    size_t firstOwn = 0;
    for (const Model* m : scene) {
        if (m == model)
            break;
        firstOwn += worldTriangles(m).size() / 3;
    }
    std::vector<QPointF> probes;
    const size_t triangles = own.size() / 3;
    // Tries spread over the mesh by a large prime step; many fail near
    // silhouettes and folds or lie behind other parts.
    for (size_t k = 0; triangles > 0 && k < size_t(80 * count) && int(probes.size()) < count; ++k) {
        // With 1000 triangles the tries go to 13, 932, 851 and so on, far apart in the mesh. When
        // there are more tries than triangles the indexes repeat, and so can the probes.
        const size_t i = (k * 7919 + 13) % triangles;
        const QVector3D centre = (own[3 * i] + own[3 * i + 1] + own[3 * i + 2]) / 3;
        const QPointF at = window.toWindow(centre);
        if (!insideView(at))
            continue;
        // The ray is cast again from the whole pixel, because rounding down may move it off the
        // triangle whose centre was aimed at. A hit on another triangle of the same model is fine;
        // one on a different model is not.
        const QPointF pixel(std::floor(at.x()), std::floor(at.y()));
        const std::optional<Hit> hit = nearestHit(rayAt(pixel), all);
        if (!hit || hit->triangle < firstOwn || hit->triangle >= firstOwn + triangles)
            continue;
        if (flatAround(pixel, all, hit->triangle))
            probes.push_back(pixel);
    }
    return probes;
}

bool hoverPicked(ViewWindow& window, const QPointF& at)
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    // The picked position is compared exactly, so the point must first be in the view item's own
    // coordinates.
    const QPointF position = window.scene->mapFromScene(at);
    int attempt = 0;
    return QTest::qWaitFor(
        [&] {
            // A move to where the mouse already is is not delivered: every
            // other try comes from a pixel beside it.
            if (attempt++ % 8 == 0)
                window.hover(at);
            // The frame is awaited before the mutex is taken, and the lock covers just the reading
            // of the two fields.
            window.nextFrame();
            QMutexLocker lock(&ViewStatePort::renderMutex());
            return view->hoverPickRunning && view->hoverPickedAt == position;
        },
        kPatientWaitMs);
}

} // namespace scanview
