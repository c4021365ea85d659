/*
 * Builds small models triangle by triangle, puts them in the scene and measures meshes for the
 * tests. The builders fill a mesh in the model's own frame, then finish() marks the selection and
 * has the model placed over (x, y). The measuring functions walk the live triangles or vertices;
 * placedBox() and worldCorners() also map them through the model matrix, while volume() and
 * isClosed() stay in the model's frame. clear() waits for the jobs before it removes the models
 * they may be using.
 */
#include "layout/support/ModelScene.h"

#include <QMatrix4x4>

#include <cfloat>
#include <cmath>
#include <map>
#include <tuple>

#include "common/MeshCorners.h"
#include "common/SceneModels.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "view/WindowOpPara.h"

namespace modelscene {

namespace {

using scenemodels::addBoxTriangles;

Model* finish(Model* model, float x, float y, bool selected)
{
    model->_m_selected = selected;
    return scenemodels::placeInScene(model, x, y);
}

using Key = std::tuple<float, float, float>;

// Corners match only when their coordinates are exactly equal; there is no tolerance, so
// neighbouring triangles must be given the very same values.
Key keyOf(const QVector3D& v)
{
    return Key(v.x(), v.y(), v.z());
}

} // namespace

Model* addBox(const QVector3D& size, float x, float y, bool selected)
{
    auto* model = new Model("box.stl");
    addBoxTriangles(model->_m_mesh, -size / 2, size / 2);
    return finish(model, x, y, selected);
}

Model* addU(float width, float depth, float height, float x, float y, bool selected)
{
    auto* model = new Model("u.stl");
    // w, d and h are half sizes about the origin. For a width of 20 and a depth of 16 the base
    // covers y from -8 to -4, and the two arms run from there to 8.
    const float bar = 4.0f, w = width / 2, d = depth / 2, h = height / 2;
    // The bars meet face to face; the shared faces cancel in the volume and
    // the footprint is what the layouts look at.
    addBoxTriangles(model->_m_mesh, QVector3D(-w, -d, -h), QVector3D(w, -d + bar, h));
    addBoxTriangles(model->_m_mesh, QVector3D(-w, -d + bar, -h), QVector3D(-w + bar, d, h));
    addBoxTriangles(model->_m_mesh, QVector3D(w - bar, -d + bar, -h), QVector3D(w, d, h));
    return finish(model, x, y, selected);
}

Model* addSphere(float radius, float x, float y, int rings, int segments)
{
    auto* model = new Model("sphere.stl");
    const auto point = [&](int ring, int segment) {
        const double theta = M_PI * ring / rings;
        const double phi = 2 * M_PI * segment / segments;
        return QVector3D(float(radius * std::sin(theta) * std::cos(phi)),
                         float(radius * std::sin(theta) * std::sin(phi)), float(radius * std::cos(theta)));
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const QVector3D a = point(r, s), b = point(r + 1, s), c = point(r + 1, s + 1), d = point(r, s + 1);
            // At the poles a quad shrinks to one triangle: a and d meet at the top, b and c at the
            // bottom, and the half without area is left out. 64 rings of 128 segments thus give 2
            // * 63 * 128 = 16128 triangles.
            if (r > 0)
                model->_m_mesh.addTriangle(a, b, d);
            if (r < rings - 1)
                model->_m_mesh.addTriangle(b, c, d);
        }
    return finish(model, x, y, false);
}

std::vector<QVector3D> worldCorners(Model* model)
{
    QMatrix4x4 m;
    model->getModelMatrix(m);
    std::vector<QVector3D> corners = cornersInMeshOrder(model);
    for (QVector3D& c : corners)
        c = m.map(c);
    return corners;
}

Model* addTriangles(const std::vector<QVector3D>& corners, float x, float y, bool selected)
{
    auto* model = new Model("scan.stl");
    // Corners left over after the last full three are ignored: 7 corners make two triangles.
    for (size_t i = 0; i + 2 < corners.size(); i += 3)
        model->_m_mesh.addTriangle(corners[i], corners[i + 1], corners[i + 2]);
    return finish(model, x, y, selected);
}

Model* addFrame(float side, float bar, float height, float x, float y)
{
    auto* model = new Model("frame.stl");
    // o and i are the outer and inner half sides, 15 and 10 for a side of 30 and a bar of 5. Two
    // bars take the full width and the other two only fill y from -10 to 10 between them, so no
    // corner is built twice.
    const float o = side / 2, i = o - bar, h = height / 2;
    addBoxTriangles(model->_m_mesh, QVector3D(-o, -o, -h), QVector3D(o, -i, h));
    addBoxTriangles(model->_m_mesh, QVector3D(-o, i, -h), QVector3D(o, o, h));
    addBoxTriangles(model->_m_mesh, QVector3D(-o, -i, -h), QVector3D(-i, i, h));
    addBoxTriangles(model->_m_mesh, QVector3D(i, -i, -h), QVector3D(o, i, h));
    return finish(model, x, y, false);
}

SupportPart* addSupport(Model* model, const QVector3D& start, const QVector3D& end)
{
    return scenemodels::addSupportPart(model, start, end);
}

std::vector<Model*> liveModels()
{
    std::vector<Model*> live;
    for (Model* m : ModelSet::getInstance()->models())
        if (!m->_m_deleted)
            live.push_back(m);
    return live;
}

void clear()
{
    waitForJobs();
    scenemodels::removeModelsAndSupports();
    WindowOpPara::getInstance()->isSupportMode = false;
}

bool waitForJobs(int timeoutMs)
{
    return scenemodels::waitForJobsAndDoneSlots(timeoutMs);
}

double volume(Model* model)
{
    // Sums the signed tetrahedra between the origin and each triangle. Faces wound outwards make
    // the total positive, and two coinciding faces of opposite winding cancel. The sum is
    // independent of where the origin lies only if the mesh is closed.
    double sum = 0.0;
    MeshIterator it(&model->_m_mesh);
    QVector3D v[3];
    while (it.nextLiveTriangle(v))
        sum += double(QVector3D::dotProduct(v[0], QVector3D::crossProduct(v[1], v[2]))) / 6.0;
    return sum;
}

bool isClosed(Model* model)
{
    std::map<std::pair<Key, Key>, int> edges;
    MeshIterator it(&model->_m_mesh);
    QVector3D v[3];
    while (it.nextLiveTriangle(v)) {
        for (int k = 0; k < 3; ++k) {
            // A directed edge meets its reverse in the neighbouring triangle.
            ++edges[{keyOf(v[k]), keyOf(v[(k + 1) % 3])}];
        }
    }
    // Each directed edge must occur as often as its reverse. The count may exceed one, as where
    // touching boxes share an edge, but a single missing or flipped triangle upsets the balance. A
    // mesh without live triangles is not closed.
    for (const auto& e : edges) {
        const auto reverse = edges.find({e.first.second, e.first.first});
        if (reverse == edges.end() || reverse->second != e.second)
            return false;
    }
    return !edges.empty();
}

void placedBox(Model* model, QVector3D& lo, QVector3D& hi)
{
    QMatrix4x4 m;
    model->getModelMatrix(m);
    // Starting inside out lets the first corner set both ends; without live triangles lo stays
    // above hi.
    lo = QVector3D(FLT_MAX, FLT_MAX, FLT_MAX);
    hi = -lo;
    MeshIterator it(&model->_m_mesh);
    QVector3D v[3];
    while (it.nextLiveTriangle(v))
        for (const QVector3D& p : v) {
            const QVector3D q = m.map(p);
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], q[a]);
                hi[a] = std::max(hi[a], q[a]);
            }
        }
}

bool apart(Model* a, Model* b, float gap)
{
    QVector3D alo, ahi, blo, bhi;
    placedBox(a, alo, ahi);
    placedBox(b, blo, bhi);
    // Height is ignored, and a thousandth absorbs float rounding: with a gap of 2 and a ending at
    // x = 10, b may start at 11.9995 but not at 11.9 unless y separates them.
    return alo.x() >= bhi.x() + gap - 1e-3f || blo.x() >= ahi.x() + gap - 1e-3f || alo.y() >= bhi.y() + gap - 1e-3f ||
           blo.y() >= ahi.y() + gap - 1e-3f;
}

bool isMeshVertex(Model* model, const QVector3D& p)
{
    MeshIterator it(&model->_m_mesh);
    QVector3D v;
    while (it.nextVertex(&v))
        if ((v - p).length() < 1e-3f)
            return true;
    return false;
}

} // namespace modelscene
