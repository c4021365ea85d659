/*
 * Loads the parts of two placed models that lie near each other onto one integer grid and gives
 * the lookups that later steps build on. prepareInput_ drives it: it places both boxes, gathers
 * the nearby triangles, rounds their corners, and registers vertices, edges and triangles.
 * Vertices, edges and triangles are known by index, and hashes turn coordinates or vertex pairs
 * into those indices. Both meshes share these lists, so an element common to the two is stored
 * once with both mesh bits in its mask. Registering a triangle on its edges comes before appending
 * it, because the edges note the index it is about to get.
 */
#include "geometry/TrisBoolOp.h"

#include <algorithm>
#include <future>

#include "core/MeshTopology.h"
#include "core/Model.h"
#include "core/printerHelper.h"
#include "geometry/ParallelBuckets.h"
#include "geometry/ParallelMeshTopology.h"
#include "geometry/ParallelTasks.h"
#include "geometry/QuadTreeIntBase.h"
#include "core/ReleaseStorage.h"
#include "geometry/Triangulate.h"
#include "geometry/TrisBoolOpEdge.h"
#include "geometry/TrisBoolOpLeafTable.h"
#include "geometry/TrisBoolOpMath.h"
#include "geometry/TrisBoolOpTri.h"

// Entries are indexed by mesh bit minus one: keep[0] is for A, keep[1] for B. A difference
// therefore keeps the pieces of A outside B and the pieces of B inside A.
const TrisBoolOp::ClassTable TrisBoolOp::unionTable = {{Outside, Outside}, {Inside, Inside}};
const TrisBoolOp::ClassTable TrisBoolOp::differenceTable = {{Outside, Inside}, {Inside, Outside}};
const TrisBoolOp::ClassTable TrisBoolOp::intersectionTable = {{Inside, Inside}, {Outside, Outside}};

namespace {

constexpr qint16 boolTreeDepth = 7;
// Tree bounds reach this many grid units beyond the common box.
constexpr double treeMargin = 10.0;
// Triangles ahead of the one being loaded whose look-ups are prefetched.
constexpr size_t prefetchDistance = 8;

// Leaves z out, so vertices standing above each other get the same key and are told apart by
// walking their column.
int64_t xyKey(int32_t x, int32_t y)
{
    return int64_t(printerHelper::packIntPairUnsigned(x, y));
}

} // namespace

TrisBoolOp::TrisBoolOp()
    : topologyA_(std::make_unique<MeshTopology>()),
      topologyB_(std::make_unique<MeshTopology>()),
      edgeLeaves_(std::make_unique<TrisBoolOpLeafTable>()),
      triangleLeaves_(std::make_unique<TrisBoolOpLeafTable>()),
      triangulate_(std::make_unique<Triangulate>(scale, false))
{
}

// Defined here because the header only forward-declares types held by unique_ptr, whose deletion
// needs the full definitions.
TrisBoolOp::~TrisBoolOp()
{
    clear();
}

// Leaves the two models, kind_ and the public settings as they were, while table_ goes back to the
// union's.
void TrisBoolOp::clear()
{
    grid_.reset();
    edgeLeaves_->clear();
    triangleLeaves_->clear();
    edges_.clear();
    edgeHash_.clear();
    triangles_.clear();
    inputTriangleCount_ = 0;
    intVertices_.clear();
    vertexHash_.clear();
    nextInColumn_.clear();
    vertexMasks_.clear();
    inputWorkVertex_.clear();
    vertexTriangleStart_.clear();
    vertexTriangleList_.clear();
    workVertices_.clear();
    workRounded_.clear();
    edgeTriangleMap_.clear();
    edgeCrossings_.clear();
    loadedEdgeCounts_.clear();
    exactCrossings_.clear();
    crossingPlaces_.clear();
    strandedSlivers_.clear();
    // A negative turn switches off the recording into madeShared_ in addTriangleEdge_.
    cutTurn_ = -1;
    madeShared_.clear();
    piercedTriangles_.clear();
    vertexGraph_.clear();
    graphEdges_.clear();
    topologyA_->reset();
    topologyB_->reset();
    overlap_ = false;
    commonBox_.setEmpty();
    written_.clear();
    table_ = unionTable;
}

// Null models are accepted here; prepareInput_ then returns before it touches a mesh.
void TrisBoolOp::setInputs_(Model* a, Model* b, uint8_t kind)
{
    kind_ = kind;
    modelA_ = a;
    modelB_ = b;
    meshA_ = a ? &a->_m_mesh : nullptr;
    meshB_ = b ? &b->_m_mesh : nullptr;
}

int TrisBoolOp::edgeIndex(int a, int b) const
{
    return edgeHash_.find(printerHelper::edgeKey(a, b));
}

int TrisBoolOp::findVertex(const Vec3i& p) const
{
    // vertexHash_ gives the newest vertex of the column, and nextInColumn_ leads to older ones
    // until a negative index ends the chain.
    for (int v = vertexHash_.find(xyKey(p.x, p.y)); v >= 0; v = nextInColumn_[size_t(v)])
        if (intVertices_[size_t(v)].z == p.z)
            return v;
    return -1;
}

// Purely a hint to the processor: leaving it out changes the speed but not the result. Without a
// crossing there is no column to look up.
void TrisBoolOp::prefetchContact_(const void* first, const void* second, bool crosses, const Vec3i& crossing) const
{
    __builtin_prefetch(first);
    __builtin_prefetch(second);
    if (crosses)
        vertexHash_.prefetch(xyKey(crossing.x, crossing.y));
}

void TrisBoolOp::prepareInput_()
{
    if (!modelA_ || !modelB_)
        return;
    offsetA_ = modelA_->_m_position + QVector3D(0, 0, modelA_->_m_lift);
    offsetB_ = modelB_->_m_position + QVector3D(0, 0, modelB_->_m_lift);
    Box3f placedA = Box3f::fromTwoPoints(modelA_->_m_boxMin, modelA_->_m_boxMax, true);
    Box3f placedB = Box3f::fromTwoPoints(modelB_->_m_boxMin, modelB_->_m_boxMax, true);
    placedA.translate(offsetA_);
    placedB.translate(offsetB_);
    overlap_ = placedA.intersect(placedB, commonBox_);
    // Without a common box nothing is loaded and grid_ stays null, so later work has to look at
    // overlap_ first.
    if (!overlap_)
        return;

    gatherNearParts_();

    // The cast cuts towards zero, which for a negative minimum moves the bound inward; the margin
    // outweighs that. A minX of -0.0625 gives -31.25, less 10 is -41.25, cut to -41, still well
    // below the box.
    const int xmin = int(commonBox_.minX * scale - treeMargin);
    const int xmax = int(commonBox_.maxX * scale + treeMargin);
    const int ymin = int(commonBox_.minY * scale - treeMargin);
    const int ymax = int(commonBox_.maxY * scale + treeMargin);
    grid_ = std::make_unique<QuadTreeIntBase>(xmin, xmax, ymin, ymax, boolTreeDepth);

    loadTriangles_();
    refineCoplanar_();
    // Counted after the coplanar faces are cut, so their pieces count as input triangles too.
    // addTriangleEdge_ compares indices with this number, and buildVertexTriangles_ must see the
    // same final list.
    inputTriangleCount_ = triangles_.size();
    buildVertexTriangles_();
}

void TrisBoolOp::gatherNearParts_()
{
    struct NearPart
    {
        MeshTopology* topology;
        ElementMesh* mesh;
        Box3f box;
    };
    std::array<NearPart, 2> parts = {NearPart{topologyA_.get(), meshA_, commonBox_},
                                     NearPart{topologyB_.get(), meshB_, commonBox_}};
    // The common box is in placed coordinates but the meshes are read in their own, so each box is
    // moved back by its model's offset. loadTriangles_ adds the same offset to the vertices again.
    parts[0].box.translate(-offsetA_);
    parts[1].box.translate(-offsetB_);
    for (NearPart& part : parts)
        part.box.expand(nearBoxGrowth);
    // Large meshes are read side by side, each on the whole pool: while one
    // read's step waits for its slowest thread, the other's tasks keep the
    // cores busy, and on a loaded machine the two share each wait. Only the
    // meshes are read, so one mesh given twice is read twice at once too.
    if (meshA_->triangleCount() + meshB_->triangleCount() >= qint64(parallelFrom)) {
        ParallelTasks::run(parts.size(), [&](size_t p) {
            ParallelMeshTopology::buildFromBox(*parts[p].topology, parts[p].mesh, parts[p].box);
        });
        return;
    }
    auto gather = [](NearPart& part) { part.topology->buildFromBox(part.mesh, &part.box); };
    // Two meshes are read side by side; one mesh given twice, one after the other.
    if (meshA_ != meshB_) {
        ParallelTasks::run(parts.size(), [&](size_t p) { gather(parts[p]); });
    } else {
        for (NearPart& part : parts)
            gather(part);
    }
}

// Builds one flat list with a start per vertex. Triangles 0 = (0,1,2) and 1 = (2,1,3) give starts
// 0,1,3,5,6 and the list 0 | 0,1 | 0,1 | 1. It is a snapshot: triangles added afterwards are not
// in it.
void TrisBoolOp::buildVertexTriangles_()
{
    // Ascending in each vertex's list, as the triangles' order puts them.
    ParallelBuckets::deal(
        intVertices_.size(), triangles_.size(),
        [this](size_t t, const auto& put) {
            const TrisBoolOpTri& tri = *triangles_[t];
            for (int k = 0; k < 3; ++k)
                put(size_t(tri.v[k]), tri.index);
        },
        vertexTriangleStart_, vertexTriangleList_);
}

void TrisBoolOp::loadTriangles_()
{
    const size_t vertexCount = topologyA_->vertices.size() + topologyB_->vertices.size();
    const size_t triangleCount = topologyA_->triangles.size() + topologyB_->triangles.size();
    // Set beside the making of the work vertices, which does not read it.
    std::future<void> rounded = std::async(std::launch::async, [this, vertexCount] { workRounded_.assign(vertexCount, -1); });
    // A's vertices come first and B's follow, so a vertex of B is found at its own index plus A's
    // vertex count. loadMesh_ gets that count as firstWorkVertex.
    workVertices_.reserve(vertexCount);
    for (const QVector3D& v : topologyA_->vertices)
        workVertices_.push_back(v + offsetA_);
    for (const QVector3D& v : topologyB_->vertices)
        workVertices_.push_back(v + offsetB_);
    // Both ways of loading need the -1 entries in place, so the task has to be finished here;
    // get() also passes on an exception thrown in it.
    rounded.get();
    // Corners are counted in 32 bits there.
    if (triangleCount >= parallelFrom && triangleCount < size_t(INT32_MAX) / 3) {
        loadInParallel_();
    } else {
        intVertices_.reserve(vertexCount);
        vertexMasks_.reserve(vertexCount);
        inputWorkVertex_.reserve(vertexCount);
        nextInColumn_.reserve(vertexCount);
        // The vertex hash has an entry per (x, y) column, not per vertex: where
        // vertices stand above each other (a mirrored or turned surface) a table
        // sized for all of them would be mostly empty, so it grows as it fills.
        // A closed mesh has three edges for every two triangles.
        edgeHash_.reserve(triangleCount * 3 / 2);
        // A goes first, so where both meshes have the same triangle the stored one has A's
        // winding, and B merely adds its bit and its relative orientation.
        loadMesh_(*topologyA_, 0, MeshA);
        loadMesh_(*topologyB_, int(topologyA_->vertices.size()), MeshB);
    }
    releaseStorage(workRounded_);
    // Only A's topology is asked again, for the triangles its result replaces.
    topologyB_->reset();
}

void TrisBoolOp::loadMesh_(MeshTopology& topology, int firstWorkVertex, uint8_t meshBit)
{
    const std::vector<TopologyTriangle>& triangles = topology.triangles;
    for (size_t t = 0; t < triangles.size(); ++t) {
        if (t + prefetchDistance < triangles.size())
            prefetchTriangle_(triangles[t + prefetchDistance].v, firstWorkVertex);
        const int* v = triangles[t].v;
        // Tested on the mesh's own indices before rounding, so such a triangle makes no grid
        // vertices.
        if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2])
            continue;
        int corner[3];
        for (int k = 0; k < 3; ++k)
            corner[k] = roundedWorkVertex_(firstWorkVertex + v[k], meshBit);
        int64_t normal[3];
        // A triangle that rounding has flattened is dropped here, after its corners were added.
        // intVertices_ can thus hold vertices that no triangle uses.
        if (registerTriangle_(corner, meshBit, normal))
            appendTriangle_(corner, normal, meshBit);
    }
}

// Reads but never rounds into the lists: a corner still at -1 has just its column fetched, and a
// side is fetched when both its ends already have vertices, as its key is made from their indices.
void TrisBoolOp::prefetchTriangle_(const int* v, int firstWorkVertex) const
{
    int corner[3];
    for (int k = 0; k < 3; ++k) {
        corner[k] = workRounded_[size_t(firstWorkVertex + v[k])];
        if (corner[k] < 0) {
            const QVector3D& p = workVertices_[size_t(firstWorkVertex + v[k])];
            vertexHash_.prefetch(
                xyKey(TrisBoolOpMath::roundToGrid(p.x(), scale), TrisBoolOpMath::roundToGrid(p.y(), scale)));
        }
    }
    for (int k = 0; k < 3; ++k)
        if (corner[k] >= 0 && corner[(k + 1) % 3] >= 0)
            edgeHash_.prefetch(printerHelper::edgeKey(corner[k], corner[(k + 1) % 3]));
}

// Must directly follow a successful registerTriangle_ for the same corners. With five triangles
// present, the edges have already noted index 5, and the triangle added here gets 5. meshBit has
// to be a single mesh, since it also picks the orientation slot.
TrisBoolOpTri* TrisBoolOp::appendTriangle_(const int* v, const int64_t* normal, uint8_t meshBit)
{
    TrisBoolOpTri* tri = triangles_.add();
    std::copy(v, v + 3, tri->v);
    std::copy(normal, normal + 3, tri->normal);
    tri->index = int(triangles_.size()) - 1;
    tri->mask = meshBit;
    tri->orientation[meshBit - 1] = 1;
    return tri;
}

// Rounds a work vertex at its first use and remembers the result. Later uses need not add meshBit
// again, because a work vertex belongs to one mesh.
int TrisBoolOp::roundedWorkVertex_(int workVertex, uint8_t meshBit)
{
    int& rounded = workRounded_[size_t(workVertex)];
    if (rounded < 0) {
        const QVector3D& p = workVertices_[size_t(workVertex)];
        rounded = addVertex_(Vec3i(TrisBoolOpMath::roundToGrid(p.x(), scale),
                                   TrisBoolOpMath::roundToGrid(p.y(), scale),
                                   TrisBoolOpMath::roundToGrid(p.z(), scale)),
                             meshBit);
        // Several work vertices can round to the same grid point; the one rounded last is
        // remembered as its source.
        inputWorkVertex_[size_t(rounded)] = workVertex;
    }
    return rounded;
}

bool TrisBoolOp::registerTriangle_(const int* v, uint8_t meshBit, int64_t* normal)
{
    TrisBoolOpMath::triangleNormal(intVertices_[size_t(v[0])], intVertices_[size_t(v[1])],
                                   intVertices_[size_t(v[2])], normal);
    // Comes before any edge is touched, so a flat triangle leaves no edges behind.
    if (TrisBoolOpMath::isZero(normal))
        return false;
    // An existing triangle with these corners is listed on all its sides, so it is already found
    // at the first one, before the new triangle has been noted on any edge.
    for (int k = 0; k < 3; ++k)
        if (!addTriangleEdge_(v[k], v[(k + 1) % 3], v[(k + 2) % 3], normal, meshBit))
            return false;
    return true;
}

// Returns the existing vertex at p with the bits added, or makes a new one. The per-vertex lists
// grow together, so one index serves them all.
int TrisBoolOp::addVertex_(const Vec3i& p, uint8_t bits)
{
    const int64_t column = xyKey(p.x, p.y);
    for (int v = vertexHash_.find(column); v >= 0; v = nextInColumn_[size_t(v)])
        if (intVertices_[size_t(v)].z == p.z) {
            vertexMasks_[size_t(v)] |= bits;
            return v;
        }
    const int index = int(intVertices_.size());
    // The new vertex becomes the head of its column and links to the former head. If vertex 0 has
    // z 5 and vertex 1 has z 9 at the same x and y, the hash gives 1 and nextInColumn_[1] is 0.
    nextInColumn_.push_back(vertexHash_.exchange(column, index));
    intVertices_.push_back(p);
    vertexMasks_.push_back(bits);
    inputWorkVertex_.push_back(-1);
    return index;
}

// Notes the coming triangle on side a-b, with c as the corner opposite. Two triangles on one edge
// with the same opposite corner have the same three corners, so in that case the stored one is
// marked as shared and false is returned.
bool TrisBoolOp::addTriangleEdge_(int a, int b, int c, const int64_t* normal, uint8_t meshBit)
{
    int index = edgeIndex(a, b);
    if (index >= 0) {
        TrisBoolOpEdge& edge = *edges_[size_t(index)];
        for (size_t k = 0; k < edge.opposite.size(); ++k)
            if (edge.opposite[k] == c) {
                TrisBoolOpTri& shared = *triangles_[size_t(edge.triangles[k])];
                if (cutTurn_ >= 0 && shared.mask != BothMeshes && (shared.mask | meshBit) == BothMeshes &&
                    size_t(shared.index) < inputTriangleCount_)
                    madeShared_.emplace_back(shared.index, cutTurn_);
                // Set after the check above, which needs the old mask to tell that this piece is
                // what made the triangle shared.
                shared.mask |= meshBit;
                // The corners are the same, so the normals are parallel and the sign tells the
                // winding: -1 means this mesh has the triangle facing the other way from the
                // stored one.
                shared.orientation[meshBit - 1] =
                    TrisBoolOpMath::dotSign(shared.normal, normal) >= 0 ? 1 : -1;
                return false;
            }
    } else {
        index = createEdge_(a, b);
    }
    TrisBoolOpEdge& edge = *edges_[size_t(index)];
    edge.mask |= meshBit;
    // The current count is the index the triangle will have once appendTriangle_ adds it.
    // triangles and opposite are filled in step, so position k in both means the same triangle.
    edge.triangles.push_back(int32_t(triangles_.size()));
    edge.opposite.push_back(c);
    return true;
}

// Bits are only ever added, so an edge reached from both meshes ends with both in its mask. No
// triangle is noted on the edge here.
int TrisBoolOp::addEdge_(int a, int b, uint8_t mask, uint8_t classBits)
{
    int index = edgeIndex(a, b);
    if (index < 0)
        index = createEdge_(a, b);
    TrisBoolOpEdge& edge = *edges_[size_t(index)];
    edge.mask |= mask;
    edge.classBits |= classBits;
    return index;
}

// Does not look for an existing edge; callers do that first, or the pair would get two. v0 and v1
// keep the direction of this first call, and makePoint_ measures from v0.
int TrisBoolOp::createEdge_(int a, int b)
{
    TrisBoolOpEdge* edge = edges_.add();
    edge->v0 = a;
    edge->v1 = b;
    edge->index = int(edges_.size()) - 1;
    edgeHash_.insert(printerHelper::edgeKey(a, b), edge->index);
    return edge->index;
}

// Keeps one record per vertex on an edge. A second report with another type turns the record into
// a Conflict, which stays whatever comes later; the first value is kept.
void TrisBoolOp::addEdgePoint_(TrisBoolOpEdge& edge, int vertex, uint8_t type, int value)
{
    for (TrisBoolOpEdgePoint& record : edge.points)
        if (record.vertex == vertex) {
            if (record.type != type)
                record.type = TrisBoolOpEdgePoint::Conflict;
            return;
        }
    edge.points.push_back(makePoint_(edge, vertex, type, value));
}

TrisBoolOpEdgePoint TrisBoolOp::makePoint_(const TrisBoolOpEdge& edge, int vertex, uint8_t type,
                                           int value) const
{
    // Offsets are taken from the edge's first vertex.
    const Vec3i& p = intVertices_[size_t(vertex)];
    const Vec3i& origin = intVertices_[size_t(edge.v0)];
    TrisBoolOpEdgePoint record;
    record.x = p.x;
    record.y = p.y;
    record.z = p.z;
    record.vertex = vertex;
    // Widened before subtracting, so coordinates far apart cannot overflow the difference. The sum
    // of squares below fits 64 bits while each offset stays under about 1.7 billion grid units;
    // offsets 3, 4, 12 give 169.
    record.dx = int64_t(p.x) - origin.x;
    record.dy = int64_t(p.y) - origin.y;
    record.dz = int64_t(p.z) - origin.z;
    record.type = type;
    record.value = value;
    record.squaredLength = record.dx * record.dx + record.dy * record.dy + record.dz * record.dz;
    return record;
}

void TrisBoolOp::corners_(const TrisBoolOpTri& tri, Vec3i* out) const
{
    for (int k = 0; k < 3; ++k)
        out[k] = intVertices_[size_t(tri.v[k])];
}

// Writes xmin, xmax, ymin, ymax in that order: an edge from (4, 9) to (1, 12) gives 1, 4, 9, 12.
// The bounds are inclusive, and an edge straight up in z gives a single point.
void TrisBoolOp::edgeXYRange_(const TrisBoolOpEdge& edge, int* range) const
{
    const Vec3i& a = intVertices_[size_t(edge.v0)];
    const Vec3i& b = intVertices_[size_t(edge.v1)];
    range[0] = std::min(a.x, b.x);
    range[1] = std::max(a.x, b.x);
    range[2] = std::min(a.y, b.y);
    range[3] = std::max(a.y, b.y);
}

void TrisBoolOp::triangleXYRange_(const TrisBoolOpTri& tri, int* range) const
{
    Vec3i c[3];
    corners_(tri, c);
    range[0] = std::min({c[0].x, c[1].x, c[2].x});
    range[1] = std::max({c[0].x, c[1].x, c[2].x});
    range[2] = std::min({c[0].y, c[1].y, c[2].y});
    range[3] = std::max({c[0].y, c[1].y, c[2].y});
}
