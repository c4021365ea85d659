// Cutting of the crossed triangles into outside and inside pieces, the choice
// of kept triangles for each operation and the writing of the result.
#include "geometry/TrisBoolOp.h"

#include <QMutexLocker>

#include <algorithm>
#include <future>
#include <memory>
#include <new>
#include <tuple>

#include "core/MeshElement.h"
#include "core/MeshIterator.h"
#include "core/MeshTopology.h"
#include "core/Model.h"
#include "core/Quatd.h"
#include "core/printerHelper.h"
#include "geometry/KernelLog.h"
#include "geometry/MeshSlotWalk.h"
#include "geometry/ParallelChunks.h"
#include "geometry/ParallelFirstUse.h"
#include "geometry/ParallelSort.h"
#include "geometry/ParallelTasks.h"
#include "geometry/Triangulate.h"
#include "geometry/TrisBoolOpEdge.h"
#include "geometry/TrisBoolOpMath.h"
#include "geometry/TrisBoolOpPinches.h"
#include "geometry/TrisBoolOpSeamRepair.h"
#include "geometry/TrisBoolOpShells.h"
#include "geometry/TrisBoolOpSlivers.h"
#include "geometry/TrisBoolOpSteps.h"
#include "geometry/TrisBoolOpTri.h"
#include "geometry/UntouchedHugePageAllocator.h"

namespace {

// Planar keys are ten times finer than the integer vertex grid.
constexpr double planarScale = 10.0;

// Both halves as unsigned bits: a negative y must not spill into x, or
// points left of the plane's origin would share keys.
int64_t planarKey(const Vec2i& p)
{
    return int64_t(printerHelper::intPointKey(p));
}

// Removed triangles keep their slots until the mesh is finalized.
bool isRemoved(int flags)
{
    return uint32_t(flags) == (MeshElement::removedFlag >> 28);
}

// Two triangles on the same three corners wound against each other enclose
// nothing and share each side only with each other: where nearly coincident
// surfaces cross, the cut can keep such a pair, a loose shell the welded
// check takes for closed. Taking a pair out leaves every other side's
// triangles as they were. The triangles on one set of corners are found on
// the threads; those of the pairs are marked.
std::vector<char> backToBackPairs(const std::vector<std::array<int, 3>>& triangles)
{
    struct Keyed
    {
        std::array<int, 3> corners; // ascending
        bool ascending;             // the corner after the smallest is the smaller of the other two
        size_t index;

        bool operator<(const Keyed& o) const
        {
            return std::tie(corners, ascending, index) < std::tie(o.corners, o.ascending, o.index);
        }
        uint64_t cornerHash() const
        {
            return (uint64_t(uint32_t(corners[0])) << 32 | uint32_t(corners[1])) ^
                   (uint64_t(uint32_t(corners[2])) * 0x9e3779b97f4a7c15ull);
        }
    };
    const size_t count = triangles.size();
    // Each item written on the threads before it is read: left for them to touch.
    std::vector<Keyed, UntouchedHugePageAllocator<Keyed>> keyed(count);
    ParallelChunks::run(count, [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            const std::array<int, 3>& t = triangles[i];
            const size_t low = size_t(std::min_element(t.begin(), t.end()) - t.begin());
            Keyed k{t, t[(low + 1) % 3] < t[(low + 2) % 3], i};
            std::sort(k.corners.begin(), k.corners.end());
            keyed[i] = k;
        }
    });
    ParallelSort::groupByHash(keyed, [](const Keyed& k) { return k.cornerHash(); });
    std::vector<char> dropped(count, 0);
    const auto sameCorners = [&keyed](size_t a, size_t b) { return keyed[a].corners == keyed[b].corners; };
    ParallelChunks::run(count, [&](size_t, size_t begin, size_t end) {
        ParallelFirstUse::forRunsStartingIn(begin, end, count, sameCorners, [&](size_t head, size_t last) {
            size_t split = head;
            while (split < last && !keyed[split].ascending)
                ++split;
            for (size_t i = head, j = split; i < split && j < last; ++i, ++j)
                dropped[keyed[i].index] = dropped[keyed[j].index] = 1;
        });
    });
    return dropped;
}

} // namespace

TrisBoolOp::Outcome TrisBoolOp::run(Model* a, Model* b, uint8_t kind)
{
    clear();
    setInputs_(a, b, kind);
    return execute_();
}

TrisBoolOp::Outcome TrisBoolOp::execute_()
{
    // Without both models there is nothing to combine: an intersection with
    // a missing model would empty A.
    if (!modelA_ || !modelB_) {
        KernelLog::errorLine(2131, __FILE__, "TrisBoolOp::genResult_");
        return Outcome::MissingModel;
    }
    modelA_->applyTransform(false, nullptr, nullptr);
    if (!secondPlaced)
        modelB_->applyTransform(false, nullptr, nullptr);
    // The inputs' report only reads the meshes, as everything before the
    // result does: it is made beside that work, whose one-thread steps leave
    // the pool idle, and waited for before A's mesh is written. On a thread
    // of its own: waiting on a pool thread for the pool's work could take
    // the pool's last thread.
    std::future<MeshSealReport> sealOfInputs = std::async(std::launch::async, [this] { return sealOfInputs_(); });
    prepareInput_();
    if (overlap_) {
        findIntersections_();
        splitEdges_();
        // Without a seed the classes come from where the parts lie instead.
        buildCutSegments_();
        retriangulateCut_();
    }
    const MeshSealReport inputs = sealOfInputs.get();
    genResult_();
    finishModel_();
    return outcomeOf_(inputs);
}

MeshSealReport TrisBoolOp::sealOfInputs_() const
{
    MeshSealReport both;
    for (Model* model : {modelA_, modelB_}) {
        QMutexLocker lock(&model->_m_mutex);
        const MeshSealReport own = MeshSealReport::of(&model->_m_mesh);
        both.open += own.open;
        both.nonManifold += own.nonManifold;
        both.misoriented += own.misoriented;
    }
    return both;
}

// The seam repair's own count works on the grid's corners of the rewritten
// part only and excuses the sides it takes for that part's border with the
// triangles left as they were: such a side can stay open with nothing left
// to join it, and a side it counts as a fault can be closed by a triangle
// left as it was or by corners that come out as one float point.
TrisBoolOp::Outcome TrisBoolOp::outcomeOf_(const MeshSealReport& inputs) const
{
    MeshSealReport result;
    {
        QMutexLocker lock(&modelA_->_m_mutex);
        result = MeshSealReport::of(meshA_);
    }
    if (result.sealed())
        return Outcome::Combined;
    const bool noFaultGained = !inputs.sealed() && result.open <= inputs.open &&
                               result.nonManifold <= inputs.nonManifold && result.misoriented <= inputs.misoriented;
    return noFaultGained ? Outcome::Combined : Outcome::SeamLeftOpen;
}

void TrisBoolOp::finishModel_()
{
    if (!modelA_)
        return;
    QMutexLocker lock(&modelA_->_m_mutex);
    if (standResultOnPlate)
        modelA_->recenterMeshZ();
    else
        modelA_->centreMeshZ();
    modelA_->recenterMesh(false);
    meshA_->backupToSimpleVertex(&modelA_->_m_boolBackups);
    modelA_->setBufferDirty(true);
}

uint8_t TrisBoolOp::tableKind_() const
{
    return kind_ <= Intersection ? kind_ : uint8_t(Union);
}

void TrisBoolOp::retriangulateCut_()
{
    const ClassTable* tables[3] = {&unionTable, &differenceTable, &intersectionTable};
    table_ = *tables[tableKind_()];
    const auto isCut = [this](size_t i) {
        return triangles_[i]->mask != BothMeshes && triangles_[i]->segments.size() > 3;
    };
    // An uncut triangle's class comes from the classes of its sides, which
    // the cutting leaves as they are: found on the threads beforehand.
    constexpr uint8_t noClass = 0xff;
    std::vector<uint8_t> uncutClasses(inputTriangleCount_, noClass);
    ParallelChunks::run(inputTriangleCount_, [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            if (triangles_[i]->mask != BothMeshes && !isCut(i))
                uncutClasses[i] = uncutClass_(*triangles_[i]);
    });
    // Only the cut triangles, in their order, change what later ones see:
    // they are listed on the threads.
    const std::vector<size_t> cut = TrisBoolOpSteps::itemsInOrder(inputTriangleCount_, isCut);
    // The pieces are found beforehand on the threads. Adding pieces
    // registers their sides, which can make an edge of the other mesh alone
    // one of both meshes and so change what a later triangle takes: where
    // its segments are no longer those found, its pieces are found again.
    std::vector<std::array<CutPlan, 2>> plans;
    if (inputTriangleCount_ >= parallelFrom)
        plans = planCuts_(cut);
    madeShared_.clear();
    // The look-ups of the triangles a few ahead are started while those at
    // hand are waited for: nearly every one misses the cache.
    constexpr size_t plansAhead = 4;
    for (size_t next = 0; next < cut.size(); ++next) {
        if (next + plansAhead < plans.size())
            for (const CutPlan& ahead : plans[next + plansAhead])
                prefetchCutPlan_(ahead);
        TrisBoolOpTri& tri = *triangles_[cut[next]];
        // A piece of the other mesh's cut can have made the triangle shared.
        if (tri.mask == BothMeshes)
            continue;
        cutTurn_ = int(cut[next]);
        for (uint8_t pieceClass : {Outside, Inside}) {
            CutPlan found;
            CutPlan* planned = plans.empty() ? nullptr : &plans[next][pieceClass - Outside];
            if (planned && !takesLeftOutSegment_(*planned, pieceClass))
                found = std::move(*planned);
            else
                found = planCut_(tri, pieceClass, *triangulate_);
            addCutPieces_(tri, pieceClass, found.pieces);
        }
        tri.classValue = Replaced;
    }
    cutTurn_ = -1;
    // An uncut triangle takes its class in its turn, unless an earlier
    // triangle's piece has made it shared by then: set on the threads.
    std::vector<char> sharedBeforeItsTurn(madeShared_.empty() ? 0 : inputTriangleCount_, 0);
    for (const auto& [triangle, turn] : madeShared_)
        if (turn < triangle)
            sharedBeforeItsTurn[size_t(triangle)] = 1;
    madeShared_.clear();
    ParallelChunks::run(inputTriangleCount_, [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            if (uncutClasses[i] != noClass && (sharedBeforeItsTurn.empty() || !sharedBeforeItsTurn[i]))
                triangles_[i]->classValue = uncutClasses[i];
    });
    splitAcrossStrandedSlivers_();
    classifyUnreached_();
}

std::vector<std::pair<int, int>> TrisBoolOp::takenSegments_(const TrisBoolOpTri& tri, uint8_t pieceClass,
                                                            std::vector<std::pair<int64_t, int>>* leftOut) const
{
    std::vector<std::pair<int, int>> taken;
    for (int64_t key : tri.segments) {
        int a, b;
        printerHelper::unpackIntPair(key, a, b);
        const int index = edgeIndex(a, b);
        if (index >= 0 && segmentTaken_(index, pieceClass))
            taken.emplace_back(a, b);
        else if (leftOut)
            leftOut->emplace_back(key, index);
    }
    return taken;
}

bool TrisBoolOp::segmentTaken_(int edge, uint8_t pieceClass) const
{
    const TrisBoolOpEdge& e = *edges_[size_t(edge)];
    return e.mask == BothMeshes || e.classBits == pieceClass;
}

// Adding pieces only adds mesh bits to edges and makes new ones without a
// class: a segment taken when the plan was made stays taken, and the plan
// still holds unless a segment left out then is taken now.
bool TrisBoolOp::takesLeftOutSegment_(const CutPlan& plan, uint8_t pieceClass) const
{
    for (const auto& [key, planned] : plan.leftOut) {
        int edge = planned;
        if (edge < 0) {
            int a, b;
            printerHelper::unpackIntPair(key, a, b);
            edge = edgeIndex(a, b);
        }
        if (edge >= 0 && segmentTaken_(edge, pieceClass))
            return true;
    }
    return false;
}

void TrisBoolOp::prefetchCutPlan_(const CutPlan& plan) const
{
    for (const TrisBoolOpSlivers::Corners& v : plan.pieces)
        for (size_t k = 0; k < 3; ++k)
            edgeHash_.prefetch(printerHelper::edgeKey(v[k], v[(k + 1) % 3]));
    for (const auto& [key, edge] : plan.leftOut)
        if (edge >= 0)
            __builtin_prefetch(edges_[size_t(edge)]);
}

TrisBoolOp::CutPlan TrisBoolOp::planCut_(const TrisBoolOpTri& tri, uint8_t pieceClass, Triangulate& triangulate) const
{
    CutPlan plan;
    plan.taken = takenSegments_(tri, pieceClass, &plan.leftOut);
    std::vector<int> vertices;
    for (const auto& [a, b] : plan.taken) {
        vertices.push_back(a);
        vertices.push_back(b);
    }
    std::map<int64_t, int> keyToVertex;
    std::map<int, Vec2i> vertexToKey;
    projectVertices_(vertices, tri.normal, keyToVertex, vertexToKey, &tri);
    std::vector<Vec2i> corners;
    triangulateEdges_(plan.taken, vertexToKey, corners, triangulate);
    plan.pieces = mappedPieces_(corners, keyToVertex);
    return plan;
}

std::vector<std::array<TrisBoolOp::CutPlan, 2>> TrisBoolOp::planCuts_(const std::vector<size_t>& cut) const
{
    // Cuts cost much more than a chunk's triangulation takes to make.
    constexpr size_t cutsPerTask = 16;
    std::vector<std::array<CutPlan, 2>> plans(cut.size());
    ParallelTasks::run((cut.size() + cutsPerTask - 1) / cutsPerTask, [&](size_t task) {
        Triangulate triangulate(scale, false);
        for (size_t k = task * cutsPerTask; k < std::min(cut.size(), (task + 1) * cutsPerTask); ++k) {
            const TrisBoolOpTri& tri = *triangles_[cut[k]];
            plans[k] = {planCut_(tri, Outside, triangulate), planCut_(tri, Inside, triangulate)};
        }
    });
    return plans;
}

void TrisBoolOp::addCutPieces_(const TrisBoolOpTri& tri, uint8_t pieceClass,
                               const std::vector<TrisBoolOpSlivers::Corners>& pieces)
{
    const uint8_t m = tri.mask;
    for (const TrisBoolOpSlivers::Corners& v : pieces) {
        if (addedAgainstFoldedTwin_(v.data(), m, pieceClass))
            continue;
        int64_t normal[3];
        if (!registerTriangle_(v.data(), m, normal)) {
            keepStrandedSliver_(v, m);
            continue;
        }
        appendTriangle_(v.data(), normal, m)->classValue = pieceClass;
    }
}

int TrisBoolOp::triangleWithCorners_(const int* v) const
{
    const int index = edgeIndex(v[0], v[1]);
    if (index < 0)
        return -1;
    const TrisBoolOpEdge& edge = *edges_[size_t(index)];
    for (size_t k = 0; k < edge.opposite.size(); ++k)
        if (edge.opposite[k] == v[2])
            return edge.triangles[k];
    return -1;
}

bool TrisBoolOp::addedAgainstFoldedTwin_(const int* v, uint8_t mesh, uint8_t pieceClass)
{
    const int twin = triangleWithCorners_(v);
    if (twin < 0 || size_t(twin) < inputTriangleCount_)
        return false;
    TrisBoolOpTri& other = *triangles_[size_t(twin)];
    if (other.mask != mesh || other.classValue == Replaced)
        return false;
    int64_t normal[3];
    TrisBoolOpMath::triangleNormal(intVertices_[size_t(v[0])], intVertices_[size_t(v[1])], intVertices_[size_t(v[2])],
                                   normal);
    if (TrisBoolOpMath::dotSign(normal, other.normal) >= 0)
        return false;
    if (other.classValue == pieceClass) {
        other.classValue = Replaced;
        return true;
    }
    // Pieces of both classes: each stays with its own, as a triangle of its own.
    for (int k = 0; k < 3; ++k) {
        TrisBoolOpEdge& edge = *edges_[size_t(edgeIndex(v[k], v[(k + 1) % 3]))];
        edge.triangles.push_back(int32_t(triangles_.size()));
        edge.opposite.push_back(v[(k + 2) % 3]);
    }
    appendTriangle_(v, normal, mesh)->classValue = pieceClass;
    return true;
}

void TrisBoolOp::keepStrandedSliver_(const TrisBoolOpSlivers::Corners& piece, uint8_t mesh)
{
    const int middle = TrisBoolOpSlivers::middleCorner(piece, intVertices_);
    if (middle >= 0)
        strandedSlivers_.push_back({piece[size_t((middle + 1) % 3)], piece[size_t((middle + 2) % 3)],
                                    piece[size_t(middle)], mesh});
}

// Where seam points close to a corner of a cut triangle come out on one line
// with it, the pieces on one side of that corner collapse into a sliver,
// which has no area to write. The triangle across the sliver's long side
// (a piece of the neighbouring triangle, or that triangle whole) would leave
// the middle corner as a T-junction: it is split there.
void TrisBoolOp::splitAcrossStrandedSlivers_()
{
    // Slivers in a row along one line of the grid: the long side of one may
    // be a side that only the split across another makes, so those left are
    // gone through again as long as a round splits anything.
    bool split = true;
    while (split && !strandedSlivers_.empty()) {
        split = false;
        std::vector<StrandedSliver> left;
        for (const StrandedSliver& sliver : strandedSlivers_) {
            if (splitAcross_(sliver))
                split = true;
            else
                left.push_back(sliver);
        }
        strandedSlivers_.swap(left);
    }
    strandedSlivers_.clear();
}

bool TrisBoolOp::splitAcross_(const StrandedSliver& sliver)
{
    const int index = edgeIndex(sliver.from, sliver.to);
    if (index < 0)
        return false;
    const SmallIntList& across = edges_[size_t(index)]->triangles;
    const std::vector<int32_t> candidates(across.begin(), across.end());
    bool split = false;
    for (int32_t t : candidates) {
        TrisBoolOpTri& tri = *triangles_[size_t(t)];
        if (tri.mask != sliver.mesh || tri.classValue == Replaced)
            continue;
        const int side = TrisBoolOpSlivers::sideOf(tri.v, sliver.from, sliver.to);
        if (side >= 0) {
            splitAtMiddle_(tri, side, sliver.middle);
            split = true;
        }
    }
    return split;
}

void TrisBoolOp::splitAtMiddle_(TrisBoolOpTri& tri, int side, int middle)
{
    const int from = tri.v[side], to = tri.v[(side + 1) % 3], apex = tri.v[(side + 2) % 3];
    const int halves[2][3] = {{from, middle, apex}, {middle, to, apex}};
    const uint8_t pieceClass = tri.classValue;
    const int8_t orientation[2] = {tri.orientation[0], tri.orientation[1]};
    const uint8_t mask = tri.mask;
    tri.classValue = Replaced;
    for (const auto& v : halves) {
        int64_t normal[3];
        if (!registerTriangle_(v, mask, normal))
            continue;
        TrisBoolOpTri* half = appendTriangle_(v, normal, mask);
        half->classValue = pieceClass;
        std::copy(orientation, orientation + 2, half->orientation);
    }
}

std::vector<TrisBoolOpSlivers::Corners> TrisBoolOp::mappedPieces_(const std::vector<Vec2i>& corners,
                                                                  const std::map<int64_t, int>& keyToVertex) const
{
    std::vector<TrisBoolOpSlivers::Corners> pieces;
    for (size_t k = 0; k + 2 < corners.size(); k += 3) {
        TrisBoolOpSlivers::Corners v;
        if (mapCorners_(&corners[k], keyToVertex, v.data()))
            pieces.push_back(v);
    }
    TrisBoolOpSlivers::splitAcross(pieces, intVertices_);
    return pieces;
}

bool TrisBoolOp::mapCorners_(const Vec2i* corners, const std::map<int64_t, int>& keyToVertex, int* v) const
{
    for (int c = 0; c < 3; ++c) {
        const auto it = keyToVertex.find(planarKey(corners[c]));
        if (it == keyToVertex.end())
            return false;
        v[c] = it->second;
    }
    return true;
}

uint8_t TrisBoolOp::uncutClass_(const TrisBoolOpTri& tri) const
{
    const uint8_t keep = keepClass_(tri.mask);
    bool anyClass = false;
    for (int k = 0; k < 3; ++k) {
        const uint8_t bits = edges_[size_t(edgeIndex(tri.v[k], tri.v[(k + 1) % 3]))]->classBits;
        if (bits == keep)
            return keep;
        anyClass |= bits != 0;
    }
    return anyClass ? Replaced : Unclassified;
}

void TrisBoolOp::projectVertices_(const std::vector<int>& vertices, const int64_t* normal,
                                  std::map<int64_t, int>& keyToVertex,
                                  std::map<int, Vec2i>& vertexToKey, const TrisBoolOpTri* cut) const
{
    const Quatd q = Quatd::fromTwoVectors(Vec3d{double(normal[0]), double(normal[1]), double(normal[2])},
                                          Vec3d{0, 0, 1});
    for (int v : vertices) {
        const Vec3d p = q.rotate(cut ? placeIn_(v, *cut) : exactPosition_(v));
        const Vec2i key(int32_t(p.x * planarScale), int32_t(p.y * planarScale));
        keyToVertex[planarKey(key)] = v;
        vertexToKey[v] = key;
    }
}

Vec3d TrisBoolOp::placeIn_(int vertex, const TrisBoolOpTri& cut) const
{
    if (std::count(cut.v, cut.v + 3, vertex) > 0)
        return Vec3d::fromPoint3i(intVertices_[size_t(vertex)]);
    int sides[3];
    for (int k = 0; k < 3; ++k)
        sides[k] = edgeIndex(cut.v[k], cut.v[(k + 1) % 3]);
    const Vec3d* place = crossingPlaces_.placeIn(vertex, sides, cut.index);
    return place ? *place : exactPosition_(vertex);
}

void TrisBoolOp::triangulateEdges_(const std::vector<std::pair<int, int>>& edges,
                                   const std::map<int, Vec2i>& vertexToKey, std::vector<Vec2i>& corners)
{
    triangulateEdges_(edges, vertexToKey, corners, *triangulate_);
}

void TrisBoolOp::triangulateEdges_(const std::vector<std::pair<int, int>>& edges,
                                   const std::map<int, Vec2i>& vertexToKey, std::vector<Vec2i>& corners,
                                   Triangulate& triangulate)
{
    triangulate.clear();
    for (const auto& [a, b] : edges) {
        int i = 0, j = 0;
        triangulate.delaunay->addEdgePnts(vertexToKey.at(a), vertexToKey.at(b), i, j);
        if (i != j)
            triangulate.constraintEdges.insert(printerHelper::edgeKey(i, j));
    }
    corners.clear();
    if (triangulate.delaunay->points.size() < 3)
        return;
    triangulate.delaunay->triangulate();
    triangulate.run();
    triangulate.getTriIntPnts(TriangulateTri::Solid, corners);
}

bool TrisBoolOp::kept_(const TrisBoolOpTri& tri, bool& reversed) const
{
    reversed = false;
    if (tri.classValue == Replaced)
        return false;
    if (tri.mask == BothMeshes) {
        if (kind_ != Difference)
            return tri.orientation[0] == tri.orientation[1];
        reversed = tri.orientation[0] != 1;
        return tri.orientation[0] == -tri.orientation[1];
    }
    const bool outsideOrOpen = tri.classValue == Outside || tri.classValue == Unclassified;
    switch (kind_) {
    case Difference:
        if (tri.mask == MeshA)
            return outsideOrOpen;
        reversed = true;
        return tri.classValue == Inside;
    case Intersection:
        return tri.classValue == Inside;
    default:
        return outsideOrOpen;
    }
}

void TrisBoolOp::genResult_()
{
    if (!modelA_) {
        KernelLog::errorLine(2131, __FILE__, "TrisBoolOp::genResult_");
        return;
    }
    QMutexLocker lock(&modelA_->_m_mutex);
    meshA_->switchToNewElement();
    // Every triangle of the lists has its edges registered.
    resultEdgeCounts_.assign(edges_.size(), 0);
    resultEdgeRuns_.assign(edges_.size(), 0);
    // Where the boxes meet, the near part of A is written again from the
    // classified work triangles, even when none of them is kept (A inside B
    // in a difference, a copy minus itself). Apart, nothing is common to the
    // models, and A stays whole in the other operations.
    const bool rewritesNearPart = overlap_ || kind_ == Intersection;
    if (rewritesNearPart) {
        countLoadedEdges_();
        reconcileSeamClasses_();
        writeKeptPieces_();
    }
    // The far part of B goes between the kept pieces and the seam's fill,
    // unless the repair has put the list in a new order.
    size_t farPartAt = written_.size();
    (void)fillOpenEdges_();
    TrisBoolOpSeamRepair repair(written_, intVertices_, [this](int a, int b) { return keptOpen_(a, b); });
    (void)repair.run();
    if (repair.changed())
        farPartAt = written_.size();
    // A large B's far part is found beside the dropping, which reads B's
    // mesh only, so that the steps of each share their waits with the
    // other's; a small one's costs less than a thread's start. One mesh
    // given twice is read after A's replaced triangles are out.
    const bool findsFarPart = kind_ == Union && modelB_;
    std::future<std::vector<size_t>> farSlotsBeside;
    if (findsFarPart && meshA_ != meshB_ && meshB_->triangleCount() >= qint64(parallelFrom))
        farSlotsBeside = std::async(std::launch::async, [this] { return farSlotsOfB_(); });
    // The pairs are found beside the closed shells, each on the whole pool,
    // so that their steps share their waits; the shells are found again
    // where a pair was dropped, which is rare.
    std::vector<char> pairs;
    std::vector<std::vector<size_t>> shells;
    ParallelTasks::run(2, [&](size_t task) {
        if (task == 0)
            pairs = backToBackPairs(written_);
        else
            shells = TrisBoolOpShells::closed(written_);
    });
    if (std::any_of(pairs.begin(), pairs.end(), [](char pair) { return pair != 0; })) {
        TrisBoolOpShells::keepUnmarked(written_, pairs, farPartAt);
        shells = TrisBoolOpShells::closed(written_);
    }
    // The shells' fronts are looked at against A's mesh as it came.
    dropStrayShells_(shells, farPartAt);
    // A's replaced triangles are taken out beside the making of the
    // result's corners, which read B's mesh and the work data only. One
    // mesh given twice is read there: it is changed first.
    std::future<void> removal;
    if (rewritesNearPart) {
        if (meshA_ != meshB_)
            removal = std::async(std::launch::async, [this] { removeReplacedFromA_(); });
        else
            removeReplacedFromA_();
    }
    // Written in one batch, which the mesh merges into its new element on
    // every core, with the vertices one triangle after the other gives.
    const std::vector<size_t> farSlots = farSlotsBeside.valid() ? farSlotsBeside.get()
                                         : findsFarPart          ? farSlotsOfB_()
                                                                 : std::vector<size_t>();
    const size_t afterFarPart = 3 * (farPartAt + farSlots.size());
    const size_t cornerCount = afterFarPart + 3 * (written_.size() - farPartAt);
    // Tens of MB, each corner made in place on the threads, which touch the
    // pages first: a list cleared on one thread first took longer.
    std::allocator<QVector3D> store;
    const auto release = [&store, cornerCount](QVector3D* p) { store.deallocate(p, cornerCount); };
    const std::unique_ptr<QVector3D, decltype(release)> corners(store.allocate(cornerCount), release);
    TrisBoolOpSteps::runTogether({writeFarPartOfB_(farSlots, corners.get() + 3 * farPartAt),
                                  TrisBoolOpSteps::chunked(written_.size(), [&](size_t, size_t begin, size_t end) {
                                      for (size_t i = begin; i < end; ++i) {
                                          const size_t at = i < farPartAt ? 3 * i : afterFarPart + 3 * (i - farPartAt);
                                          for (size_t k = 0; k < 3; ++k)
                                              new (corners.get() + at + k) QVector3D(resultPosition_(written_[i][k]));
                                      }
                                  })});
    written_.clear();
    if (removal.valid())
        removal.get();
    meshA_->addTriangles(corners.get(), qint64(cornerCount / 3));
}

bool TrisBoolOp::keptOpen_(int a, int b) const
{
    const int e = edgeIndex(a, b);
    return e >= 0 && size_t(e) < loadedEdgeCounts_.size() && loadedEdgeCounts_[size_t(e)] == 1;
}

void TrisBoolOp::removeReplacedFromA_()
{
    if (kind_ == Intersection) {
        std::vector<TriangleRef> refs;
        MeshIterator it(meshA_);
        QVector3D v[3];
        int flags = 0;
        while (it.nextTriangle(v, nullptr, &flags))
            if (!isRemoved(flags))
                refs.push_back(it.currentTriangleRef());
        meshA_->removeTriangles(refs);
        return;
    }
    std::vector<TriangleRef> replaced;
    replaced.reserve(topologyA_->triangles.size());
    for (const TopologyTriangle& t : topologyA_->triangles) {
        if (t.source.element == -1)
            break;
        replaced.push_back(t.source);
    }
    meshA_->removeTriangles(replaced);
}

std::vector<size_t> TrisBoolOp::farSlotsOfB_() const
{
    // The box that took B's near part into the work data: a triangle just
    // outside the common box but within the growth was written from there
    // and copied here a second time.
    Box3f near = commonBox_;
    near.translate(-offsetB_);
    near.expand(nearBoxGrowth);
    const MeshSlotWalk walkB(meshB_);
    // Each slot's corners read once, where the search asks twice, and
    // counted in the same step.
    std::vector<char> far(walkB.slotCount(), 0);
    auto farSlots = TrisBoolOpSteps::gather(far.size(), [&far](size_t slot) { return far[slot] != 0; });
    TrisBoolOpSteps::runTogether({farSlots.countAfter([&](size_t, size_t begin, size_t end) {
        for (size_t slot = begin; slot < end; ++slot) {
            if (!walkB.live(slot))
                continue;
            QVector3D v[3];
            walkB.corners(slot, v);
            Box3f box;
            printerHelper::triangleBoundingBox(v[0], v[1], v[2], box);
            far[slot] = !(overlap_ && box.intersects(near));
        }
    })});
    std::vector<size_t> found(farSlots.total());
    TrisBoolOpSteps::runTogether({farSlots.put([&found](size_t at, size_t slot) { found[at] = slot; })});
    return found;
}

TrisBoolOpSteps::Step TrisBoolOp::writeFarPartOfB_(const std::vector<size_t>& farSlots, QVector3D* out) const
{
    // Moved in the order of resultPosition_ (B's offset first), so that the
    // corners this part shares with the written near part of B come out bit
    // for bit the same; adding the offsets' difference instead cracked the
    // border between the two parts open where it rounds otherwise.
    auto placed = [this](const QVector3D& p) { return p + offsetB_ - offsetA_; };
    if (farSlots.empty())
        return {0, [](size_t) {}};
    const auto walkB = std::make_shared<const MeshSlotWalk>(meshB_);
    return TrisBoolOpSteps::chunked(farSlots.size(), [&farSlots, out, placed, walkB](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            QVector3D v[3];
            walkB->corners(farSlots[i], v);
            for (size_t k = 0; k < 3; ++k)
                new (out + 3 * i + k) QVector3D(placed(v[k]));
        }
    });
}

void TrisBoolOp::writeKeptPieces_()
{
    // The kept triangles, the pinched edges and the written pieces are each
    // picked on the threads, in their lists' order.
    std::vector<TrisBoolOpPinches::Piece> pieces;
    const auto keptAt = [this](size_t t) {
        bool reversed = false;
        return kept_(*triangles_[t], reversed);
    };
    const auto sized = [&pieces](size_t n) { pieces.resize(n); };
    ParallelFirstUse::gatherInOrder(triangles_.size(), keptAt, sized, [&](size_t at, size_t t) {
        const TrisBoolOpTri& tri = *triangles_[t];
        bool reversed = false;
        (void)kept_(tri, reversed);
        TrisBoolOpPinches::Piece piece{{tri.v[0], tri.v[1], tri.v[2]}, tri.mask};
        if (reversed)
            std::swap(piece.v[0], piece.v[2]);
        pieces[at] = piece;
    });
    const auto count = [&] { countResultEdges_(pieces); };
    count();
    std::vector<std::pair<int, int>> pinched;
    for (size_t e : TrisBoolOpSteps::itemsInOrder(resultEdgeCounts_.size(), [this](size_t e) {
             return resultEdgeCounts_[e] == 4 && edges_[e]->mask == BothMeshes;
         }))
        pinched.emplace_back(edges_[e]->v0, edges_[e]->v1);
    auto recount = [&] {
        std::fill(resultEdgeCounts_.begin(), resultEdgeCounts_.end(), 0);
        count();
    };
    if (TrisBoolOpPinches::open(pieces, pinched, intVertices_) > 0)
        recount();
    if (splitAtSliverHoles_(pieces))
        recount();
    const std::vector<std::pair<int, int>> faulty = TrisBoolOpPinches::faultySides(pieces);
    const auto madeByTheRun = [this](int vertex) { return inputWorkVertex_[size_t(vertex)] < 0; };
    if (!faulty.empty() && TrisBoolOpPinches::snapCrossings(pieces, faulty, intVertices_, madeByTheRun) > 0)
        recount();
    const size_t first = written_.size();
    ParallelFirstUse::gatherInOrder(
        pieces.size(), [&pieces](size_t i) { return !pieces[i].removed; },
        [&](size_t n) { written_.resize(first + n); }, [&](size_t at, size_t i) { written_[first + at] = pieces[i].v; });
}

TrisBoolOp::SideEdgeList TrisBoolOp::sideEdges_(size_t count, const std::function<const int*(size_t)>& corners) const
{
    // Nearly every look-up misses the cache: those of the items a few ahead
    // are started while the item at hand waits for its own.
    constexpr size_t lookAhead = 8;
    SideEdgeList sides(count);
    ParallelChunks::run(count, [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            if (i + lookAhead < end)
                if (const int* ahead = corners(i + lookAhead))
                    for (int k = 0; k < 3; ++k)
                        edgeHash_.prefetch(printerHelper::edgeKey(ahead[k], ahead[(k + 1) % 3]));
            sides[i] = SideEdges{-1, -1, -1};
            if (const int* v = corners(i))
                for (int k = 0; k < 3; ++k)
                    sides[i][size_t(k)] = edgeIndex(v[k], v[(k + 1) % 3]);
        }
    });
    return sides;
}

void TrisBoolOp::countResultEdges_(const std::vector<TrisBoolOpPinches::Piece>& pieces)
{
    const SideEdgeList sides = sideEdges_(pieces.size(), [&pieces](size_t i) {
        return pieces[i].removed ? nullptr : pieces[i].v.data();
    });
    // A count does not depend on the order: the sides that have their edge
    // are counted on the threads.
    const auto countSides = TrisBoolOpSteps::chunked(pieces.size(), [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            for (int32_t index : sides[i])
                if (index >= 0)
                    __atomic_fetch_add(&resultEdgeCounts_[size_t(index)], 1, __ATOMIC_RELAXED);
    });
    // A merged seam end gives its pieces sides that no work triangle had:
    // their edges are made in the pieces' order, as the edges' numbers follow it.
    const auto lacksEdge = [&](size_t i) {
        return !pieces[i].removed && std::find(sides[i].begin(), sides[i].end(), -1) != sides[i].end();
    };
    auto lacking = TrisBoolOpSteps::gather(pieces.size(), lacksEdge);
    TrisBoolOpSteps::runTogether({countSides, lacking.count()});
    std::vector<size_t> lackingEdges(lacking.total());
    TrisBoolOpSteps::runTogether({lacking.put([&lackingEdges](size_t at, size_t i) { lackingEdges[at] = i; })});
    for (size_t i : lackingEdges) {
        const int* v = pieces[i].v.data();
        for (int k = 0; k < 3; ++k) {
            if (sides[i][size_t(k)] >= 0)
                continue;
            int index = edgeIndex(v[k], v[(k + 1) % 3]);
            if (index < 0) {
                index = createEdge_(v[k], v[(k + 1) % 3]);
                resultEdgeCounts_.resize(edges_.size(), 0);
                resultEdgeRuns_.resize(edges_.size(), 0);
            }
            ++resultEdgeCounts_[size_t(index)];
            resultEdgeRuns_[size_t(index)] = edges_[size_t(index)]->v0 == v[k] ? 1 : -1;
        }
    }
    // Only an edge with one kept triangle is asked which way it runs, and
    // only that triangle writes it.
    ParallelChunks::run(pieces.size(), [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            for (int k = 0; k < 3; ++k) {
                const int32_t index = sides[i][size_t(k)];
                if (index >= 0 && resultEdgeCounts_[size_t(index)] == 1)
                    resultEdgeRuns_[size_t(index)] = edges_[size_t(index)]->v0 == pieces[i].v[size_t(k)] ? 1 : -1;
            }
    });
}

QVector3D TrisBoolOp::resultPosition_(int vertex) const
{
    const int work = inputWorkVertex_[size_t(vertex)];
    // A's own corners as its mesh has them: moved to the plate and back they
    // can come out a bit off, and its triangles away from the common box,
    // which stay as they are, would no longer meet the rewritten ones.
    if (work >= 0 && size_t(work) < topologyA_->vertices.size())
        return topologyA_->vertices[size_t(work)];
    const QVector3D placed = work >= 0 ? workVertices_[size_t(work)]
                                       : QVector3D(float(intVertices_[size_t(vertex)].x / scale),
                                                   float(intVertices_[size_t(vertex)].y / scale),
                                                   float(intVertices_[size_t(vertex)].z / scale));
    return placed - offsetA_;
}

void TrisBoolOp::appendResult_(int a, int b, int c)
{
    written_.push_back({a, b, c});
}
