/*
 * Marks the models of a list whose surfaces cross, taking them two at a time. Each pair first has
 * its placed boxes compared, which settles distant pairs and pairs with matching boxes. Otherwise
 * the triangles of both models near the shared box go, in scene coordinates, into one quadtree
 * over XY, and each is looked up there for edges of the other model that pierce it. The tree
 * points at triangles that triItems owns, so both are filled and emptied together, and they stay
 * in place after a test until the next one or the destructor clears them.
 */
#include "geometry/ColDetect.h"

#include <QMatrix4x4>

#include "core/Box2f.h"
#include "core/BoxCoincidence.h"
#include "core/Box3f.h"
#include "core/DistanceQueries.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "geometry/GeometryLog.h"

namespace {

// The model's mesh box placed in the scene: all eight corners go through
// the model matrix, so unbaked rotation and scale count too.
Box3f placedBox(const Model& m)
{
    QMatrix4x4 matrix;
    m.getModelMatrix(matrix);
    Box3f box;
    // The three bits of k pick max or min per axis: k = 5 (binary 101) gives max x, min y, max z.
    for (int k = 0; k < 8; ++k) {
        const QVector3D c((k & 1) ? m._m_boxMax.x() : m._m_boxMin.x(),
                          (k & 2) ? m._m_boxMax.y() : m._m_boxMin.y(),
                          (k & 4) ? m._m_boxMax.z() : m._m_boxMin.z());
        box.extend(matrix.map(c));
    }
    return box;
}

Box2f boxXY(const QVector3D* c)
{
    Box2f b;
    for (int k = 0; k < 3; ++k)
        b.extend(c[k].x(), c[k].y());
    return b;
}

} // namespace

ColDetect::~ColDetect()
{
    clear();
}

// The tree goes first because it holds bare pointers to the triangles that triItems frees.
// Triangles are stored only while a tree exists, so a null tree means there is nothing to do.
void ColDetect::clear()
{
    if (!triTree)
        return;
    triTree->clear();
    triItems.clear();
    triTree.reset();
}

void ColDetect::detectAll(const std::vector<Model*>& models)
{
    // The pair loop only ever sets marks, so those of an earlier run must be reset here.
    for (Model* m : models)
        m->_m_colliding = false;
    bool any = false;
    for (size_t i = 0; i < models.size(); ++i) {
        // Starting at i + 1 tests each unordered pair once and never a model against itself.
        for (size_t k = i + 1; k < models.size(); ++k) {
            qCDebug(geometryLog) << "detect ";
            if (!detect(models[i], models[k]))
                continue;
            models[i]->_m_colliding = true;
            models[k]->_m_colliding = true;
            any = true;
            qCDebug(geometryLog) << models[i]->_m_displayName << " Collides With " << models[k]->_m_displayName;
        }
    }
    if (!any)
        qCDebug(geometryLog) << "No Collision !";
}

void ColDetect::collect_(Model* m, int8_t side, const Box3f& overlap)
{
    QMatrix4x4 matrix;
    m->getModelMatrix(matrix);
    MeshIterator it(&m->_m_mesh);
    QVector3D c[3];
    while (it.nextLiveTriangle(c)) {
        auto tri = std::make_unique<ColDetectTri>();
        Box3f box;
        for (int k = 0; k < 3; ++k) {
            tri->corners[k] = matrix.map(c[k]);
            box.extend(tri->corners[k]);
        }
        // The tree knows only XY, so this test on the full box is what drops triangles lying above
        // or below the overlap.
        if (!box.intersects(overlap))
            continue;
        tri->normal = QVector3D::normal(tri->corners[0], tri->corners[1], tri->corners[2]);
        tri->side = side;
        // The move below hands over ownership but leaves the triangle at its address, so the
        // pointer in the tree stays valid, also when triItems grows.
        triTree->insert(tri.get(), boxXY(tri->corners));
        triItems.push_back(std::move(tri));
    }
}

bool ColDetect::detect(Model* a, Model* b)
{
    Box3f overlap;
    const Box3f boxA = placedBox(*a), boxB = placedBox(*b);
    if (!boxA.intersect(boxB, overlap))
        return false;
    // Boxes that match within 0.002 count as a collision without any triangle being looked at.
    if (boxesCoincide(boxA, boxB, 0.002f))
        return true;
    clear();
    Box2f area = Box2f::fromBox3fXY(overlap);
    area.expand(0.1);
    triTree = std::make_unique<QuadTreeBase>(area, 7);
    collect_(a, 0, overlap);
    collect_(b, 1, overlap);
    // Pass 0 tests edges of the second model against triangles of the first, pass 1 the reverse.
    // Both are needed: a small triangle's edge can pierce a large face while no edge of the large
    // one touches the small one.
    for (int8_t j = 0; j < 2; ++j) {
        for (const auto& p : triItems) {
            if (p->side != j)
                continue;
            float tri[9];
            for (int k = 0; k < 3; ++k) {
                tri[3 * k] = p->corners[k].x();
                tri[3 * k + 1] = p->corners[k].y();
                tri[3 * k + 2] = p->corners[k].z();
            }
            triTree->search(boxXY(p->corners));
            // The result list is replaced by the next search; copy it.
            const std::vector<QuadTreeDataBase*> found = triTree->searchResult();
            for (QuadTreeDataBase* item : found) {
                const auto* g = static_cast<ColDetectTri*>(item);
                // One tree holds both models, so a search also returns neighbours from the
                // triangle's own model, and the triangle itself.
                if (g->side == j)
                    continue;
                for (int m = 0; m < 3; ++m) {
                    if (printerHelper::segmentCrossesTriangle(g->corners[m], g->corners[(m + 1) % 3],
                                                              tri, p->normal, 0.002))
                        return true;
                }
            }
        }
    }
    return false;
}
