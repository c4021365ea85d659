#pragma once

#include <QVector3D>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "core/Box3f.h"
#include "core/Vec2i.h"
#include "core/Vec3d.h"
#include "core/Vec3i.h"
#include "geometry/MeshSealReport.h"
#include "geometry/TrisBoolOpCrossingPlaces.h"
#include "geometry/TrisBoolOpEdge.h"
#include "geometry/TrisBoolOpIndexHash.h"
#include "geometry/TrisBoolOpItemList.h"
#include "geometry/TrisBoolOpPinches.h"
#include "geometry/TrisBoolOpSlivers.h"
#include "geometry/TrisBoolOpTri.h"
#include "geometry/TrisBoolOpVertexGraph.h"
#include "geometry/UntouchedHugePageAllocator.h"

class ElementMesh;
class MeshTopology;
class Model;
class ParallelUnionFind;
class QuadTreeIntBase;
class Triangulate;
class TrisBoolOpEdge;
class TrisBoolOpLeafTable;
struct TrisBoolOpEdgePoint;
class TrisBoolOpTri;
namespace TrisBoolOpSteps {
struct Step;
}

// Boolean of the closed triangle meshes of two models (union, difference,
// intersection), computed exactly on vertices rounded to a 1/500 mm grid.
// The edges of each mesh are split where the other mesh meets them and
// labelled outside or inside it; the labels spread over the meshes along the
// edges. One object serves one operation.
class TrisBoolOp
{
public:
    enum Kind : uint8_t { Union = 0, Difference = 1, Intersection = 2 };
    enum Class : uint8_t { Unclassified = 0, Outside = 1, Inside = 2, Replaced = 4, SeamMark = 8 };
    enum Mesh : uint8_t { MeshA = 1, MeshB = 2, BothMeshes = 3 };

    // What a run did to model A's mesh.
    enum class Outcome : uint8_t {
        Combined,     // A holds the result
        MissingModel, // a model was not given: nothing was changed
        SeamLeftOpen  // A holds a result with open, non-manifold or misoriented edges its inputs did not have
    };

    static constexpr double scale = 500.0;
    // Grows the common box before the mesh triangles near it are taken.
    static constexpr float nearBoxGrowth = 0.0001f;

    TrisBoolOp();
    ~TrisBoolOp();
    TrisBoolOp(const TrisBoolOp&) = delete;
    TrisBoolOp& operator=(const TrisBoolOp&) = delete;

    // Combines the main meshes of a and b by `kind` into a's mesh; b's mesh
    // only has its pending transform baked (unless secondPlaced). A caller
    // that gets other than Combined takes the result back and says so.
    [[nodiscard]] Outcome run(Model* a, Model* b, uint8_t kind);
    void clear();

    // Model B's mesh is already in placed coordinates: its transform is not baked.
    bool secondPlaced = false;
    // A is stood on the plate again after the run; a job whose A is on show
    // clears this and does that on the GUI thread (Model::standingHeight()).
    bool standResultOnPlate = true;
    // Below this many input triangles near the common box, the meshes are
    // loaded and the cut triangles' pieces found on one thread; above it on
    // the thread pool, with the same result.
    size_t parallelFrom = 8192;

    // --- work data, read by the result half and by diagnostics ---------------
    bool overlaps() const { return overlap_; }
    const Box3f& commonBox() const { return commonBox_; }
    const std::vector<Vec3i>& intVertices() const { return intVertices_; }
    const std::vector<uint8_t>& vertexMasks() const { return vertexMasks_; }
    const TrisBoolOpItemList<TrisBoolOpEdge>& edges() const { return edges_; }
    const TrisBoolOpItemList<TrisBoolOpTri>& triangles() const { return triangles_; }
    size_t inputTriangleCount() const { return inputTriangleCount_; }
    // Index of the edge between two vertices, -1 when there is none.
    int edgeIndex(int a, int b) const;
    int findVertex(const Vec3i& p) const;

protected:
    struct ClassTable
    {
        uint8_t keep[2];
        uint8_t opposite[2];
    };
    static const ClassTable unionTable;
    static const ClassTable differenceTable;
    static const ClassTable intersectionTable;

    // Steps of a run, in order.
    void setInputs_(Model* a, Model* b, uint8_t kind);
    void prepareInput_();
    void findIntersections_();
    void splitEdges_();
    // True when the spreading found a seed; without one the classes come
    // from where the parts lie (classifyUnreached_), which is no failure.
    bool buildCutSegments_();
    void retriangulateCut_();
    void genResult_();

private:
    using SideEdges = std::array<int32_t, 3>;
    using SideEdgeList = std::vector<SideEdges, UntouchedHugePageAllocator<SideEdges>>;

    // The corners of a triangle to register, and the mesh it comes from.
    struct MeshCorners
    {
        TrisBoolOpSlivers::Corners v;
        uint8_t mesh;
    };

    // The triangles of each mesh near the common box, with their vertices.
    void gatherNearParts_();
    void loadTriangles_();
    void loadMesh_(MeshTopology& topology, int firstWorkVertex, uint8_t meshBit);
    // The load on the thread pool, to the same vertices, edges and triangles
    // in the same order as loadMesh_ gives for A and then B: vertices are
    // numbered in the order the triangles first use them, edges likewise,
    // and a triangle with the corners of an earlier one is that one, shared.
    void loadInParallel_();
    // The triangles with three distinct input corners, A's then B's, on
    // their integer vertices, which are made here.
    using MeshCornerList = std::vector<MeshCorners, UntouchedHugePageAllocator<MeshCorners>>;
    MeshCornerList numberVerticesInParallel_();
    // The lists of each vertex, `vertexCount` long, their items to be
    // written: a step of one task per list, to run beside other work.
    TrisBoolOpSteps::Step sizeVertexLists_(size_t vertexCount);
    // Registers the list in its order into empty edge and triangle lists,
    // as registerTriangle_ and appendTriangle_ one after the other would.
    void registerTrianglesInParallel_(const MeshCornerList& list);
    // Starts the hash look-ups of a triangle loaded soon: its corners' columns
    // and the sides between corners already on the grid.
    void prefetchTriangle_(const int* v, int firstWorkVertex) const;
    // Starts loading the two items a contact's apply changes and the column
    // of the vertex hash where its crossing is looked up.
    void prefetchContact_(const void* first, const void* second, bool crosses, const Vec3i& crossing) const;
    int roundedWorkVertex_(int workVertex, uint8_t meshBit);
    int addVertex_(const Vec3i& p, uint8_t bits);
    bool addTriangleEdge_(int a, int b, int c, const int64_t* normal, uint8_t meshBit);
    // Normal of the corners and their edges registered; false for a flat
    // triangle or one that an existing triangle already has.
    bool registerTriangle_(const int* v, uint8_t meshBit, int64_t* normal);
    // A new triangle at the end of the list, class 0, facing as its mesh.
    TrisBoolOpTri* appendTriangle_(const int* v, const int64_t* normal, uint8_t meshBit);
    int addEdge_(int a, int b, uint8_t mask, uint8_t classBits);
    int createEdge_(int a, int b);
    void addEdgePoint_(TrisBoolOpEdge& edge, int vertex, uint8_t type, int value);
    TrisBoolOpEdgePoint makePoint_(const TrisBoolOpEdge& edge, int vertex, uint8_t type, int value) const;

    struct EdgeEdgeContact;
    struct EdgeTriangleContact;
    struct PairStep;
    // The probes only read the loaded data, so threads run them side by side;
    // the applies change it and run in the probes' order.
    bool probeEdgeWithEdge_(const TrisBoolOpEdge& s, const TrisBoolOpEdge& j, EdgeEdgeContact& contact) const;
    void applyEdgeWithEdge_(const EdgeEdgeContact& contact);
    bool probeEdgeWithTriangle_(const TrisBoolOpEdge& edge, const TrisBoolOpTri& tri,
                                EdgeTriangleContact& contact) const;
    void applyEdgeWithTriangle_(const EdgeTriangleContact& contact);
    void addToEdgeTriangleMap_(int edge, int tri, int vertex);
    void corners_(const TrisBoolOpTri& tri, Vec3i* out) const;
    void edgeXYRange_(const TrisBoolOpEdge& edge, int* range) const;
    void edgeZRange_(const TrisBoolOpEdge& edge, int32_t& zmin, int32_t& zmax) const;
    // x and y range (xmin, xmax, ymin, ymax) and z range.
    void edgeBounds_(const TrisBoolOpEdge& edge, int* range, int32_t& zmin, int32_t& zmax) const;
    void triangleBounds_(const TrisBoolOpTri& tri, int* range, int32_t& zmin, int32_t& zmax) const;
    void triangleZRange_(const TrisBoolOpTri& tri, int32_t& zmin, int32_t& zmax) const;
    void buildLeafTables_();
    void triangleXYRange_(const TrisBoolOpTri& tri, int* range) const;

    // Faces of both meshes in one plane, cut so that their common part is
    // the same triangles in both.
    struct PlanarCut;
    struct PlanarWork;
    void refineCoplanar_();
    void refinePlane_(const std::vector<int>& fromA, const std::vector<int>& fromB, PlanarWork& work);
    // Whether a face of A and one of B on the plane meet, seen along it by
    // their boxes: refinePlane_ finds nothing on a plane where none do.
    bool planeFacesMeet_(const std::vector<int>& fromA, const std::vector<int>& fromB) const;
    template <typename FlatOf>
    void cutEdgePair_(int ea, int eb, const FlatOf& flat, PlanarWork& work);
    template <typename FlatOf>
    void sharePart_(const TrisBoolOpTri& t, const TrisBoolOpTri& u, const FlatOf& flat, PlanarWork& work);
    // The points of a convex part in order around it; empty for a part without area.
    std::vector<std::pair<int, int>> convexBorder_(std::vector<int> points, const int64_t* normal) const;
    // Triangles inside planar border segments, wound as `normal` runs.
    std::vector<TrisBoolOpSlivers::Corners> planarTriangles_(const std::vector<std::pair<int, int>>& sides,
                                                             const int64_t* normal);
    std::vector<TrisBoolOpSlivers::Corners> remainingTriangles_(const TrisBoolOpTri& tri, const PlanarWork& work);
    void rebuildTriangles_(const PlanarWork& work);
    // A vertex where it was computed, before rounding to the grid.
    Vec3d exactPosition_(int vertex) const;

    void splitEdge_(TrisBoolOpEdge& edge);
    int pointSign_(const TrisBoolOpEdge& edge, const TrisBoolOpEdgePoint& point, const Vec3i& d) const;
    int pointSide_(uint8_t otherMesh, const int32_t* firstTri, const int32_t* lastTri, const Vec3i& d) const;
    void buildVertexTriangles_();

    void collectPairSegments_(const TrisBoolOpTri& t, const TrisBoolOpTri& u, std::vector<PairStep>& steps) const;
    void applyPairStep_(const PairStep& step);
    void addSegment_(TrisBoolOpTri& t, TrisBoolOpTri& u, int a, int b);
    // The graph of every vertex's links; returned, not run, is the step
    // that gives each link its edge, to share a step with the next work.
    TrisBoolOpSteps::Step buildVertexGraph_();
    // Adds the graph links of the triangle to `links` and, where the other
    // mesh pierces it, the triangle to `pierced`; changes only `tri`.
    void addTriangleToGraph_(TrisBoolOpTri& tri, const SideEdges& sides, std::vector<uint64_t>& links,
                             std::vector<int>& pierced) const;
    // A part of a mesh between seams lies wholly inside or wholly outside
    // the other mesh, so the crossings round it give its border one class.
    // Where the other mesh passes through itself, its surface bounds a region
    // twice there, and a crossing's direction no longer tells which: a
    // wrong class at the border would spread over the whole part. A part
    // whose border has both classes takes the one of where it lies. The
    // parts are joined in one step with `beside`, which this does not read.
    void settleDisagreeingParts_(const TrisBoolOpSteps::Step& beside);
    // Inside or Outside for each part of `mesh`, by the winding of the other
    // mesh about vertices of the part clear of it; Unclassified without one
    // clear, or where they disagree.
    std::vector<uint8_t> whereLie_(const std::vector<std::vector<int>>& parts, uint8_t mesh) const;
    bool propagateClass_();
    // `visited`: the candidate seeds, which the spreading does not enter
    // unless they are seeds (taken out of it here); `touches`: the vertices
    // on an edge of the opposite class; `parts`: every vertex a set of its
    // own, which the spreading joins.
    void spreadFromSeeds_(const std::vector<int>& seeds, std::vector<char>& visited, const std::vector<char>& touches,
                          ParallelUnionFind& parts);
    // The step that joins the neighbours in the graph of one mesh both of
    // which `joins` takes; parts and joins must outlive its run.
    template <typename Joins>
    TrisBoolOpSteps::Step joinParts_(ParallelUnionFind& parts, const Joins& joins) const;
    bool seedAllowed_(int vertex, uint8_t mesh, int rounds) const;
    // Triangles that the other mesh meets only inside (it pierces them, or
    // touches them in a closed seam): their sides lie on one side of it. A
    // nearly coincident surface can pierce from either side, so the class is
    // the neighbours' where the spreading reached a side, else the one of a
    // corner, found by a ray.
    void classifyPiercedSides_();
    bool touchesOpposite_(int vertex, uint8_t mesh) const;
    [[nodiscard]] Outcome execute_();
    void finishModel_();
    // Combined when the result, welded by equal coordinates as the next tool
    // sees it, has no edge fault; inputs that had faults of their own keep
    // Combined while the result has no more of any kind than both together.
    Outcome outcomeOf_(const MeshSealReport& inputs) const;
    MeshSealReport sealOfInputs_() const;

    // The cutting of a triangle into the pieces of one class, in two halves:
    // the pieces found from its seam segments of the class (only read, so
    // threads find them side by side, each with a triangulation of its own),
    // and their adding, in order.
    struct CutPlan
    {
        std::vector<std::pair<int, int>> taken; // the segments the pieces fill
        // The segments left out: key and edge (-1 where there was none). Only
        // these can be taken later, when their edge becomes one of both meshes.
        std::vector<std::pair<int64_t, int>> leftOut;
        std::vector<TrisBoolOpSlivers::Corners> pieces;
    };
    std::vector<std::pair<int, int>> takenSegments_(const TrisBoolOpTri& tri, uint8_t pieceClass,
                                                    std::vector<std::pair<int64_t, int>>* leftOut = nullptr) const;
    bool segmentTaken_(int edge, uint8_t pieceClass) const;
    bool takesLeftOutSegment_(const CutPlan& plan, uint8_t pieceClass) const;
    void prefetchCutPlan_(const CutPlan& plan) const;
    CutPlan planCut_(const TrisBoolOpTri& tri, uint8_t pieceClass, Triangulate& triangulate) const;
    void addCutPieces_(const TrisBoolOpTri& tri, uint8_t pieceClass, const std::vector<TrisBoolOpSlivers::Corners>& pieces);
    // The plans of the triangles that are cut, found on the threads.
    std::vector<std::array<CutPlan, 2>> planCuts_(const std::vector<size_t>& cut) const;
    // A sliver that no piece of its own triangle took in: the triangle of
    // the same mesh across its long side is split at its middle corner.
    struct StrandedSliver
    {
        int from;
        int to;
        int middle;
        uint8_t mesh;
    };
    int triangleWithCorners_(const int* v) const;
    // Near a seam that runs a fraction of a grid unit from many thin
    // triangles (the fan round a pole), the pieces of two neighbours can
    // round onto the same three vertices, wound against each other. Of one
    // class, together they cover nothing, and either alone would leave its
    // edges twice on one side: the earlier piece is dropped and the new one
    // not added. Of two classes, each borders its own class's pieces, so the
    // new one is added beside the other instead of being taken for it.
    // False when the piece has no such twin.
    bool addedAgainstFoldedTwin_(const int* v, uint8_t mesh, uint8_t pieceClass);
    void keepStrandedSliver_(const TrisBoolOpSlivers::Corners& piece, uint8_t mesh);
    void splitAcrossStrandedSlivers_();
    // False when no triangle has the sliver's long side yet.
    bool splitAcross_(const StrandedSliver& sliver);
    void splitAtMiddle_(TrisBoolOpTri& tri, int side, int middle);
    uint8_t uncutClass_(const TrisBoolOpTri& tri) const;
    // Triangles that no class reached (a part of a mesh that meets the other
    // only where both have the same faces, or not at all) get theirs by
    // whether a point of theirs lies inside the other model.
    void classifyUnreached_();
    bool insideOther_(const Vec3d& point, uint8_t mesh) const;
    struct WindingSample
    {
        int winding = 0; // of the other model about the point
        bool clear = true; // farther from its surface than the grid's rounding
    };
    std::vector<WindingSample> windingsOfOther_(const std::vector<Vec3d>& points, uint8_t mesh) const;
    uint8_t tableKind_() const;
    bool mapCorners_(const Vec2i* corners, const std::map<int64_t, int>& keyToVertex, int* v) const;
    // Corner triples of planar triangles mapped back to vertices, with the
    // slivers that the planar rounding made split across (TrisBoolOpSlivers).
    std::vector<TrisBoolOpSlivers::Corners> mappedPieces_(const std::vector<Vec2i>& corners,
                                                          const std::map<int64_t, int>& keyToVertex) const;
    bool kept_(const TrisBoolOpTri& tri, bool& reversed) const;
    // Where the seam folds, a few pieces of one mesh can be enclosed by seam
    // edges and classed against what the other mesh keeps along them: the
    // seam then has a kept triangle too few or too many. Such a small part
    // takes the other class where that leaves fewer faulty seam edges.
    void reconcileSeamClasses_();
    bool flippable_(const TrisBoolOpTri& tri) const;
    // 0 where the kept triangles on a seam edge pair up, else 1.
    int seamEdgeFaults_(const TrisBoolOpEdge& edge) const;
    // The pieces of one mesh and class joined to `first` across edges of
    // that mesh alone; empty when they are more than a few.
    std::vector<int> smallPart_(int first) const;
    std::vector<int> seamEdgesOf_(const std::vector<int>& part) const;
    // Adds the part's sides that no longer pair up to `faulty`.
    bool flipIfFewerFaults_(const std::vector<int>& part, std::vector<int>& faulty);
    void removeReplacedFromA_();
    // Just in front of each face of the result lies what the operation
    // leaves out. Where a model passes through itself, a piece of its
    // surface inside itself can be classed by the other model alone as
    // kept, and close with the seam's fill into a shell of its own that
    // faces into the kept solid. A shell that closes in itself is dropped,
    // whole, so the result stays closed, where by both models' windings just
    // in front of its largest faces more of them look into the kept solid
    // than out of it, or, for a shell as thin as the grid's rounding, any of
    // them does; one whose faces look both ways otherwise stays. `shells`:
    // the closed shells of written_ (TrisBoolOpShells::closed); `farPartAt`
    // moves with the triangles before it.
    void dropStrayShells_(const std::vector<std::vector<size_t>>& shells, size_t& farPartAt);
    // A closed shell that faces inward as placed bounds a cavity only where
    // the kept solid lies behind its faces; one with none behind any face
    // looked at lies in no kept shell and would stand for everything but
    // what it holds. Such a shell as thin as the rounding is a sliver swept
    // between nearly coincident surfaces and is marked in `dropped`; a
    // thicker one is a piece of the result wound the wrong way round, and is
    // turned.
    void settleInwardShells_(const std::vector<std::vector<size_t>>& shells,
                             const std::vector<std::vector<size_t>>& lookedAt, std::vector<char>& dropped);
    double placedVolume_(const std::vector<size_t>& shell) const;
    // Both models' windings about the points, each walk on a thread of its own.
    std::array<std::vector<WindingSample>, 2> windingsOfBoth_(const std::vector<Vec3d>& points) const;
    // The places of a shell's largest faces in written_.
    std::vector<size_t> largestFaces_(const std::vector<size_t>& shell) const;
    // A point a little in front of the middle of a face, placed.
    Vec3d inFrontOf_(const std::array<int, 3>& v) const;
    // Whether the result's solid holds a point about which A and B wind so.
    bool keptAt_(int windingOfA, int windingOfB) const;
    // The slots of B's live triangles away from the common box, and the
    // step that makes the corners of those at `out` one after the other,
    // placed as A's; it reads farSlots when it runs.
    std::vector<size_t> farSlotsOfB_() const;
    TrisBoolOpSteps::Step writeFarPartOfB_(const std::vector<size_t>& farSlots, QVector3D* out) const;
    // The kept work triangles, with the seam edges on which both meshes'
    // surfaces touch opened, and crossings whose detour folds the seam over
    // a long side merged into the corner beside them (TrisBoolOpPinches).
    void writeKeptPieces_();
    // Loaded triangles on each edge: 1 on the border of the part of a mesh
    // that was loaded near the other.
    void countLoadedEdges_();
    void unborderFlatTriangles_();
    bool openInResult_(size_t edge) const;
    // Where the kept triangles leave a hole without area (a side of one with
    // the sides of others along it), or a spike (an open side running back
    // along one), that side is split at their corners.
    bool splitAtSliverHoles_(std::vector<TrisBoolOpPinches::Piece>& pieces);
    // Corners after `from` on a path of open sides from `from` to `to` whose
    // corners lie in order on the segment between them; empty without one.
    std::vector<int> openPathAlong_(int from, int to,
                                    const std::unordered_map<int, std::vector<int>>& openAround) const;
    // An open side from `from` or `to` that runs back along the segment
    // between them, to a corner inside it: a spike no fill can close, as
    // its triangle has no area. That corner, or -1.
    int openSpikeAlong_(int from, int to, const std::unordered_map<int, std::vector<int>>& openAround) const;
    // The edge of each side of items 0 .. count - 1 (of the corners that
    // `corners` gives, none for a null), -1 where none has it yet; looked
    // up on the threads.
    SideEdgeList sideEdges_(size_t count, const std::function<const int*(size_t)>& corners) const;
    // The pieces that are not removed counted on their edges; a side
    // without an edge gets one.
    void countResultEdges_(const std::vector<TrisBoolOpPinches::Piece>& pieces);
    QVector3D resultPosition_(int vertex) const;
    void appendResult_(int a, int b, int c);
    // A side left open on purpose: the border of a mesh's loaded part.
    bool keptOpen_(int a, int b) const;

    // Seam filling.
    using Graph = std::map<int, std::set<int>>;
    // These return the count of open sides left.
    [[nodiscard]] size_t fillOpenEdges_();
    [[nodiscard]] size_t fillLoop_(int start, Graph& open, std::set<int>& visited);
    // Sides (from, to) as the triangles already written run along them.
    using DirectedSides = std::set<std::pair<int, int>>;
    [[nodiscard]] size_t clipTwoNeighbours_(Graph& graph, const Vec3d& averageNormal, DirectedSides& runs);
    // Turns the pieces of a fill over when they run along its border the
    // same way as the kept triangles there.
    void windAgainstBorder_(std::vector<TrisBoolOpSlivers::Corners>& fill, const DirectedSides& runs) const;
    // Planar keys of vertices seen along `normal`, on a grid ten times finer;
    // crossings where they lie in `cut`, the input triangle being cut.
    void projectVertices_(const std::vector<int>& vertices, const int64_t* normal,
                          std::map<int64_t, int>& keyToVertex, std::map<int, Vec2i>& vertexToKey,
                          const TrisBoolOpTri* cut = nullptr) const;
    // Where a vertex lies in the input triangle `cut`: a corner where it is,
    // a crossing where it was computed on a side or inside of it.
    Vec3d placeIn_(int vertex, const TrisBoolOpTri& cut) const;
    // Constrained triangulation of planar edges; corner triples of the solid triangles.
    void triangulateEdges_(const std::vector<std::pair<int, int>>& edges,
                           const std::map<int, Vec2i>& vertexToKey, std::vector<Vec2i>& corners);
    static void triangulateEdges_(const std::vector<std::pair<int, int>>& edges,
                                  const std::map<int, Vec2i>& vertexToKey, std::vector<Vec2i>& corners,
                                  Triangulate& triangulate);

    uint8_t keepClass_(uint8_t mesh) const { return table_.keep[mesh - 1]; }
    uint8_t oppositeClass_(uint8_t mesh) const { return table_.opposite[mesh - 1]; }

    uint8_t kind_ = Union;
    Model* modelA_ = nullptr;
    Model* modelB_ = nullptr;
    ElementMesh* meshA_ = nullptr;
    ElementMesh* meshB_ = nullptr;
    QVector3D offsetA_;
    QVector3D offsetB_;
    bool overlap_ = false;
    Box3f commonBox_;

    std::unique_ptr<MeshTopology> topologyA_;
    std::unique_ptr<MeshTopology> topologyB_;
    std::vector<QVector3D> workVertices_;
    std::vector<int> workRounded_; // integer vertex of each work vertex, -1 before rounding

    std::vector<Vec3i> intVertices_;
    // Columns of vertices sharing x and y: the last added, then a chain.
    TrisBoolOpIndexHash vertexHash_;
    std::vector<int32_t> nextInColumn_;
    std::vector<uint8_t> vertexMasks_;
    std::vector<int> inputWorkVertex_; // -1 for vertices the operation created
    // Input triangles of each loaded vertex: those of vertex v are
    // vertexTriangleList_[vertexTriangleStart_[v] .. vertexTriangleStart_[v + 1]).
    std::vector<uint32_t> vertexTriangleStart_;
    std::vector<int32_t> vertexTriangleList_;

    TrisBoolOpItemList<TrisBoolOpEdge> edges_;
    TrisBoolOpIndexHash edgeHash_;
    TrisBoolOpItemList<TrisBoolOpTri> triangles_;
    size_t inputTriangleCount_ = 0;
    // The leaves of a quadtree over the common box: the loaded edges and
    // triangles, sorted into them for the threads; dropped after the searches.
    std::unique_ptr<QuadTreeIntBase> grid_;
    std::unique_ptr<TrisBoolOpLeafTable> edgeLeaves_;
    std::unique_ptr<TrisBoolOpLeafTable> triangleLeaves_;
    std::unordered_map<uint64_t, std::vector<int>> edgeTriangleMap_;
    std::unordered_map<int64_t, int> edgeCrossings_; // keyed like edges, by edge indices
    // Where an edge crosses a triangle or another edge before the crossing
    // is rounded to the grid, by the vertex it made. Rounding can put the
    // vertex a fraction of a unit past a nearby side of a triangle it lies
    // in, and the seam in the plane of that triangle would fold over the
    // side; unrounded, the point lies in the triangle.
    std::unordered_map<int, Vec3d> exactCrossings_;
    TrisBoolOpCrossingPlaces crossingPlaces_;
    std::vector<StrandedSliver> strandedSlivers_;
    // While the cut triangles' pieces are added: the input triangle whose
    // they are, and each input triangle a piece made shared, with that turn.
    int cutTurn_ = -1;
    std::vector<std::pair<int, int>> madeShared_;
    std::vector<int> piercedTriangles_;
    TrisBoolOpVertexGraph vertexGraph_;
    std::vector<int32_t, UntouchedHugePageAllocator<int32_t>> graphEdges_; // the edge of each graph link

    std::vector<int32_t> resultEdgeCounts_; // kept triangles on each edge
    std::vector<int32_t> loadedEdgeCounts_;
    // Where an edge has one kept triangle: +1 where it runs from the edge's
    // v0 to its v1, else -1.
    std::vector<int8_t> resultEdgeRuns_;

    // The result's triangles near the seam, by their work vertices, until written.
    std::vector<std::array<int, 3>> written_;

    ClassTable table_ = unionTable;
    std::unique_ptr<Triangulate> triangulate_;
};
