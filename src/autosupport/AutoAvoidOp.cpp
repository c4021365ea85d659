/*
 * Finds models that intersect and pushes them apart in the plate plane. A check peels the model
 * positions into nested convex hulls, derives outward directions from them, and tests pairs from
 * the innermost layer outwards, first by box and then by edges against a quadtree of triangles.
 * The avoidance walks the same pairs and shifts the second model of each, so it depends on the
 * layers, directions and serials the last check left behind. Redo checks, saves the positions,
 * avoids and then resets the slicing data of whatever moved; undo restores the saved positions.
 */
#include "autosupport/AutoAvoidOp.h"

#include <QHash>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>

#include "core/Box2f.h"
#include "core/BoxCoincidence.h"
#include "core/DistanceQueries.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ViewStatePort.h"
#include "geometry/ConvexHull2D.h"
#include "geometry/QuadTreeBase.h"
#include "geometry/QuadTreeDataBase.h"
#include "tools/OperationHelpers.h"

namespace {

// One world triangle of a model in a collision tree.
class AutoAvoidTri : public QuadTreeDataBase
{
public:
    // World x, y, z of the three corners in turn; buildTree_ fills them and edgesCross_ hands them
    // on as a flat array.
    float vertices[9];
    QVector3D normal;
};

constexpr double crossingTolerance = 0.002;

// World placement here is a pure shift, so rotation and scale have to be in the mesh already; run
// calls applyTransform before anything is measured.
QVector3D worldOffsetOf(const Model* model)
{
    return model->_m_position + QVector3D(0.0f, 0.0f, model->_m_lift);
}

Box2f xyOf(const Box3f& b) { return Box2f::fromExtents(b.minX, b.maxX, b.minY, b.maxY); }

// Touching counts as overlap, so the flat box of a vertical or axis-parallel edge still passes.
bool touchesXY(const Box2f& a, const Box2f& b)
{
    return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

// The offset tries a model at another place without moving it. Normals are passed on as they are,
// since a shift does not turn them.
template <typename Visit>
void forEachWorldTriangle(Model* model, const QVector3D& offset, Visit visit)
{
    const QVector3D shift = worldOffsetOf(model) + offset;
    MeshIterator it(&model->_m_mesh);
    QVector3D v[3];
    QVector3D n;
    while (it.nextLiveTriangle(v, &n)) {
        const QVector3D w[3] = {v[0] + shift, v[1] + shift, v[2] + shift};
        visit(w, n);
    }
}

} // namespace

struct AutoAvoidOp::TriangleTree
{
    explicit TriangleTree(const Box2f& bounds) : tree(bounds, 7) {}
    // Owns its items.
    QuadTreeBase tree;
};

AutoAvoidOp::AutoAvoidOp() : ToolsBase(QStringLiteral("autoAvoid")), hull(new ConvexHull2D) {}

AutoAvoidOp::~AutoAvoidOp() = default;

AutoAvoidOp* AutoAvoidOp::getInstance()
{
    static AutoAvoidOp* op = new AutoAvoidOp();
    return op;
}

Box3f AutoAvoidOp::worldBox(const Model* model)
{
    const QVector3D o = worldOffsetOf(model);
    return Box3f::fromTwoPoints(model->_m_boxMin + o, model->_m_boxMax + o, true);
}

bool AutoAvoidOp::run(const std::vector<Model*>& models)
{
    if (models.size() < 2)
        return false;
    positions.clear();
    directions.clear();
    // buildHullLayers only appends to layers, so indices of an earlier check would stay in the
    // list without this.
    layers.clear();
    modelSerials.clear();
    for (Model* m : models)
        m->applyTransform(false, nullptr, nullptr);
    buildHullLayers(models);
    return detectCollisions(models);
}

// Expects the layer in order around the hull. Each corner gets its incoming edge direction minus
// its outgoing one, which points outwards for either winding: on a unit square, corner (0, 0) has
// (0, -1) - (1, 0) = (-1, -1) before normalizing. Two models are pushed straight apart, and a lone
// one keeps a null direction, which avoid skips.
void AutoAvoidOp::directionsOfLayer_(const std::vector<int>& layer)
{
    const size_t m = layer.size();
    if (m == 2) {
        const QVector2D d = (positions[size_t(layer[1])] - positions[size_t(layer[0])]).normalized();
        directions[size_t(layer[0])] = -d;
        directions[size_t(layer[1])] = d;
        return;
    }
    if (m < 3)
        return;
    std::vector<QVector2D> edges(m);
    for (size_t k = 0; k < m; ++k)
        edges[k] = (positions[size_t(layer[(k + 1) % m])] - positions[size_t(layer[k])]).normalized();
    for (size_t k = 0; k < m; ++k)
        directions[size_t(layer[k])] = (edges[(k + m - 1) % m] - edges[k]).normalized();
}

bool AutoAvoidOp::buildHullLayers(const std::vector<Model*>& models)
{
    const size_t n = models.size();
    positions.assign(n, QVector2D());
    directions.assign(n, QVector2D());
    modelSerials.assign(n, 0);
    for (size_t j = 0; j < n; ++j) {
        positions[j] = QVector2D(models[j]->_m_position.x(), models[j]->_m_position.y());
        modelSerials[j] = models[j]->_m_serial;
    }
    spreadCoincident_();
    std::vector<int> remaining(n);
    for (size_t j = 0; j < n; ++j)
        remaining[j] = int(j);
    // working and remaining shrink together: entry w of one is the position of the model whose
    // index is entry w of the other.
    std::vector<QVector2D> working = positions;
    while (!working.empty()) {
        hull->compute(working, true);
        // The hull's points back to the working list: the nearest entry.
        std::vector<size_t> onHull;
        for (const QVector2D& h : hull->getHull()) {
            size_t best = 0;
            float bestDistance = -1.0f;
            for (size_t w = 0; w < working.size(); ++w) {
                const float d = (working[w] - h).lengthSquared();
                if (bestDistance < 0.0f || d < bestDistance) {
                    best = w;
                    bestDistance = d;
                }
            }
            // Two hull points can have the same nearest entry; a model must enter the layer only
            // once.
            if (std::find(onHull.begin(), onHull.end(), best) == onHull.end())
                onHull.push_back(best);
        }
        // Nothing would be erased for an empty hull, and the loop would never end.
        if (onHull.empty())
            break;
        // Built before onHull is sorted, because the directions need the order around the hull.
        std::vector<int> layer;
        for (size_t w : onHull)
            layer.push_back(remaining[w]);
        layers.push_back(layer);
        directionsOfLayer_(layer);
        // Models in a row leave a hull of its two ends: the ones between
        // are peeled as inner layers, not left out.
        std::sort(onHull.begin(), onHull.end());
        // Erasing from the highest index down keeps the rest valid: with 1 and 3, erasing 1 first
        // would shift entry 3 to 2.
        for (auto it = onHull.rbegin(); it != onHull.rend(); ++it) {
            working.erase(working.begin() + long(*it));
            remaining.erase(remaining.begin() + long(*it));
        }
    }
    return true;
}

// Models standing on one spot (copies pasted onto their original) give the
// hull one point and no outward direction: they are spread on a circle far
// smaller than any model, so each is pushed its own way.
void AutoAvoidOp::spreadCoincident_()
{
    // Positions closer than 0.05 form a group and go on a circle of twice that radius, so a pair
    // ends up 0.2 apart. Only the hull's input changes; the models stay where they are.
    const float radius = 0.05f;
    for (size_t j = 0; j < positions.size(); ++j) {
        std::vector<size_t> same{j};
        for (size_t k = j + 1; k < positions.size(); ++k)
            if ((positions[k] - positions[j]).lengthSquared() < radius * radius)
                same.push_back(k);
        if (same.size() < 2)
            continue;
        const QVector2D centre = positions[j];
        for (size_t i = 0; i < same.size(); ++i) {
            const double angle = 2.0 * M_PI * double(i) / double(same.size());
            positions[same[i]] = centre + radius * 2.0f * QVector2D(float(std::cos(angle)), float(std::sin(angle)));
        }
    }
}

// Visits the pairs inside a layer, then that layer against the next one outwards, with the outer
// model second. avoid moves the second model, so across layers the push goes to the outer one. A
// visit returning false ends the whole walk.
template <typename Visit>
void AutoAvoidOp::forEachPair_(Visit visit) const
{
    // A signed counter, as an unsigned one would wrap at 0 and never fail the test.
    for (int l = int(layers.size()) - 1; l >= 0; --l) {
        const std::vector<int>& layer = layers[size_t(l)];
        for (size_t i = 0; i < layer.size(); ++i)
            for (size_t j = i + 1; j < layer.size(); ++j)
                if (!visit(layer[i], layer[j]))
                    return;
        if (l == 0)
            continue;
        for (int a : layer)
            for (int b : layers[size_t(l - 1)])
                if (!visit(a, b))
                    return;
    }
}

std::unique_ptr<AutoAvoidOp::TriangleTree> AutoAvoidOp::buildTree_(Model* model, const Box3f& box) const
{
    Box2f bounds = xyOf(box);
    // The margin keeps triangles on the rim of the box inside the tree's bounds.
    bounds.expand(0.1);
    auto tree = std::make_unique<TriangleTree>(bounds);
    forEachWorldTriangle(model, QVector3D(), [&](const QVector3D* w, const QVector3D& n) {
        Box3f tb = Box3f::fromPoint(w[0]);
        tb.extend(w[1]).extend(w[2]);
        if (!tb.intersects(box))
            return;
        auto* item = new AutoAvoidTri();
        for (int k = 0; k < 3; ++k) {
            item->vertices[3 * k] = w[k].x();
            item->vertices[3 * k + 1] = w[k].y();
            item->vertices[3 * k + 2] = w[k].z();
        }
        item->normal = n;
        tree->tree.insert(item, xyOf(tb));
    });
    return tree;
}

bool AutoAvoidOp::edgesCross_(const TriangleTree& treeHolder, const Box3f& treeBox, Model* other,
                              const QVector3D& offset) const
{
    // search leaves its hits in the tree for searchResult, hence the cast; one tree must not be
    // searched by two threads at once.
    QuadTreeBase& tree = const_cast<QuadTreeBase&>(treeHolder.tree);
    const Box2f treeXY = xyOf(treeBox);
    bool crossed = false;
    forEachWorldTriangle(other, offset, [&](const QVector3D* w, const QVector3D&) {
        // The triangle walk cannot be stopped from here, so the rest are passed over after the
        // first hit.
        if (crossed)
            return;
        Box3f tb = Box3f::fromPoint(w[0]);
        tb.extend(w[1]).extend(w[2]);
        // Unlike the tree, which sorts by x and y alone, this test also drops triangles above or
        // below the other model.
        if (!tb.intersects(treeBox))
            return;
        for (int k = 0; k < 3 && !crossed; ++k) {
            const QVector3D& a = w[k];
            const QVector3D& b = w[(k + 1) % 3];
            const Box2f edgeBox = Box2f::fromTwoPoints(a.toVector2D(), b.toVector2D(), false);
            if (!touchesXY(edgeBox, treeXY))
                continue;
            tree.search(edgeBox);
            for (QuadTreeDataBase* found : tree.searchResult()) {
                const auto* tri = static_cast<const AutoAvoidTri*>(found);
                if (printerHelper::segmentCrossesTriangle(a, b, tri->vertices, tri->normal, crossingTolerance)) {
                    crossed = true;
                    break;
                }
            }
        }
    });
    return crossed;
}

bool AutoAvoidOp::pairCollides(Model* first, Model* second, const QVector3D& offset)
{
    const Box3f boxA = worldBox(first);
    Box3f boxB = worldBox(second);
    Box3f overlap;
    Box3f movedB = boxB;
    movedB.translate(offset);
    if (!boxA.intersect(movedB, overlap))
        return false;
    // Models whose boxes match within the tolerance, such as a copy on its original, count as
    // colliding without a look at their triangles.
    if (boxesCoincide(boxA, movedB, float(crossingTolerance)))
        return true;
    // Both ways: a thin model can pierce a face of the other with none of
    // its own faces crossed by the other's edges.
    if (edgesCross_(*buildTree_(first, boxA), boxA, second, offset))
        return true;
    // The second model's tree stands at its unmoved place, so the first is shifted the opposite
    // way: moving one by +3 is the same as moving the other by -3.
    return edgesCross_(*buildTree_(second, boxB), boxB, first, -offset);
}

bool AutoAvoidOp::detectCollisions(const std::vector<Model*>& models)
{
    bool found = false;
    forEachPair_([&](int a, int b) {
        // The layers hold indices of the list they were built from, which may be longer than this
        // one.
        if (size_t(a) >= models.size() || size_t(b) >= models.size())
            return true;
        found = pairCollides(models[size_t(a)], models[size_t(b)], QVector3D());
        return !found;
    });
    return found;
}

void AutoAvoidOp::avoid(const std::vector<Model*>& models)
{
    // The check's indices name models by serial; the scene may have changed.
    QHash<quint64, Model*> bySerial;
    for (Model* m : models)
        bySerial.insert(m->_m_serial, m);
    // Gives null when the index is out of range or the model has left the scene.
    auto modelAt = [&](int index) -> Model* {
        return size_t(index) < modelSerials.size() ? bySerial.value(modelSerials[size_t(index)], nullptr) : nullptr;
    };
    forEachPair_([&](int a, int b) {
        Model* first = modelAt(a);
        Model* second = modelAt(b);
        if (!first || !second || first == second)
            return true;
        const QVector2D dir = directions[size_t(b)];
        // Tested afresh, since a push for an earlier pair may have freed or moved either model.
        if (dir.isNull() || !pairCollides(first, second, QVector3D()))
            return true;
        Box3f overlap;
        worldBox(first).intersect(worldBox(second), overlap);
        // The longest push is the overlap's width plus its depth: 4 by 3 gives 7.
        const float s = (overlap.maxX - overlap.minX) + (overlap.maxY - overlap.minY);
        const QVector3D push(s * dir.x(), s * dir.y(), 0.0f);
        float lo = 0.0f;
        float hi = 1.0f;
        // lo rises to shares that still collide and hi drops to shares found free. Five halvings
        // leave 1/32 of the push between them, about 0.22 for a push of 7.
        for (int step = 0; step < bisectionSteps; ++step) {
            const float mid = (lo + hi) / 2.0f;
            if (pairCollides(first, second, push * mid))
                lo = mid;
            else
                hi = mid;
        }
        // Taken only for the move, so drawing is not held up during the collision tests.
        QMutexLocker frame(&ViewStatePort::renderMutex());
        second->_m_position += push * hi + QVector3D(clearance * dir.x(), clearance * dir.y(), 0.0f);
        return true;
    });
}

bool AutoAvoidOp::gatherOperation(OperationRecord& record, QString type, QString)
{
    type = type.toLower();
    record.params[0] = placements.newStepKey();
    return true;
}

void AutoAvoidOp::redo(OperationRecord& record)
{
    const std::vector<Model*> models = ModelSet::getInstance()->models();
    // The models may have moved since the last check: the directions of
    // that check would push them the wrong way.
    const bool colliding = run(models);
    const int step = int(record.params[0]);
    std::vector<QVector3D> before;
    // Saved after the check and before any push, for every model, so undo has an entry whichever
    // ones move.
    for (Model* m : models) {
        placements.savePosition(step, m);
        before.push_back(m->_m_position);
    }
    if (colliding)
        avoid(models);
    int moved = 0;
    // Only models whose position really changed lose their slicing data and are counted.
    for (size_t i = 0; i < models.size(); ++i)
        if (models[i]->_m_position != before[i]) {
            models[i]->resetSlicePreprocess(true);
            ++moved;
        }
    reportOutcome_(colliding, moved);
    emit ViewStatePort::instance()->updateRequestSig();
}

void AutoAvoidOp::reportOutcome_(bool colliding, int moved)
{
    QString text;
    if (moved > 0)
        text = tr("%n model(s) moved apart.", nullptr, moved);
    else if (colliding)
        text = tr("The colliding models could not be moved apart.");
    else
        text = tr("No models collide.");
    ViewStatePort* view = ViewStatePort::instance();
    view->setProgressText(text);
    view->setProgressText(QStringLiteral("@@:delay:5000"));
}

void AutoAvoidOp::undo(OperationRecord& record)
{
    if (placements.restore(int(record.params[0])))
        refreshViewAfterTransform();
}
