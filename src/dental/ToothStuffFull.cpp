/*
 * Cuts a mesh along the outline of its flat bottom and caps the opening, in steps that hand
 * results on through edgeMarks, triRegion and capTris. The order is reset, buildTopology,
 * countBottomFaceEdges, markRimLoop, labelRegions, triangulateRimCap, applyToModel. Counting edge
 * uses finds the outline, its largest connected piece becomes the rim, and a flood fill that halts
 * at the rim numbers the parts of the surface. Mesh triangles are removed and added in
 * applyToModel alone.
 */
#include "dental/ToothStuffFull.h"

#include <QHash>

#include <cmath>
#include <deque>
#include <map>

#include "core/Box3f.h"
#include "core/MeshTopology.h"
#include "core/Model.h"
#include "core/Vec2i.h"
#include "core/printerHelper.h"
#include "geometry/DelaunayTriangulate.h"
#include "geometry/Triangulate.h"

namespace {

// Faces this close to the lowest level (mm) with normals this close to
// straight down form the flat bottom.
constexpr double bottomBand = 0.2;
// A normal passes when it leans less than about 8 degrees from straight down, as cos 8.1° is about
// 0.99.
constexpr double downward = -0.99;
// Grid units per mm: 1.238 mm gives 247.6 and is cut to 247, so points less than 0.005 mm apart
// can fall together.
constexpr double gridScale = 200.0;

// Going through uint32_t keeps a negative y from spreading its sign bits over the x half: (1, -1)
// gives 0x00000001ffffffff.
quint64 gridKey(const Vec2i& p)
{
    return (quint64(uint32_t(p.x)) << 32) | quint64(uint32_t(p.y));
}

} // namespace

ToothStuffFull::ToothStuffFull() : topology(new MeshTopology()), triangulator(new Triangulate(gridScale, false)) {}

// Defined here because unique_ptr needs the complete MeshTopology and Triangulate to delete them;
// the header only declares them.
ToothStuffFull::~ToothStuffFull() = default;

// Both directions of an edge have to give one key, or shared edges would be counted as two;
// markRimLoop also relies on a vertex index in each 32-bit half.
quint64 ToothStuffFull::edgeKey_(int a, int b)
{
    return quint64(printerHelper::edgeKey(a, b));
}

// Needed before each pass because countBottomFaceEdges only adds: counting twice would turn the
// outline's 1 into 2 and leave no rim.
void ToothStuffFull::reset()
{
    edgeUseCount.clear();
    edgeMarks.clear();
    triRegion.clear();
    capTris.clear();
    regionCount = 0;
}

void ToothStuffFull::buildTopology()
{
    // Live triangles only: a mesh edited before keeps removed slots.
    topology->buildLive(&model->_m_mesh);
    topology->buildEdgeMap(nullptr, 0, 0);
    model->updateBoundingBox();
    // Read after the box update, since it sets the bottom band and the height of cap points that
    // match no rim vertex.
    lowestZ = model->_m_boxMin.z();
}

void ToothStuffFull::countBottomFaceEdges()
{
    const float limit = float(double(lowestZ) + bottomBand);
    for (const TopologyTriangle& t : topology->triangles) {
        const QVector3D& a = topology->vertices[size_t(t.v[0])];
        const QVector3D& b = topology->vertices[size_t(t.v[1])];
        const QVector3D& c = topology->vertices[size_t(t.v[2])];
        // Written as a negated test so that a NaN height also skips the triangle.
        if (!(a.z() < limit && b.z() < limit && c.z() < limit))
            continue;
        // A triangle without area has a zero normal and drops out here.
        if (!(double(QVector3D::normal(a, b, c).z()) < downward))
            continue;
        // Two bottom triangles forming a square leave 1 on its four sides and 2 on the diagonal,
        // which is how the outline shows. Edges whose ends are one vertex are left out.
        for (int k = 0; k < 3; ++k)
            if (t.v[k] != t.v[(k + 1) % 3])
                ++edgeUseCount[edgeKey_(t.v[k], t.v[(k + 1) % 3])];
    }
}

void ToothStuffFull::markRimLoop()
{
    // The outline of the bottom faces: edges only one of them uses.
    std::map<int, std::vector<int>> neighbours;
    std::vector<quint64> outline;
    for (const auto& entry : edgeUseCount) {
        if (entry.second != 1)
            continue;
        const int a = int(entry.first >> 32), b = int(entry.first & 0xffffffffu);
        neighbours[a].push_back(b);
        neighbours[b].push_back(a);
        outline.push_back(entry.first);
    }
    std::map<int, int> component;
    // Slot 0 stands for "no component" with size 0, so real components start at 1.
    std::vector<int> sizes{0};
    for (const auto& entry : neighbours) {
        if (component.count(entry.first))
            continue;
        const int number = int(sizes.size());
        sizes.push_back(0);
        std::deque<int> queue{entry.first};
        component[entry.first] = number;
        while (!queue.empty()) {
            const int v = queue.front();
            queue.pop_front();
            ++sizes.back();
            for (int w : neighbours[v])
                if (!component.count(w)) {
                    component[w] = number;
                    queue.push_back(w);
                }
        }
    }
    // The component with the most vertices wins, not the longest one in mm; on a tie the lower
    // number stays. With no outline, rim remains 0 and no edge is marked.
    int rim = 0;
    for (int c = 1; c < int(sizes.size()); ++c)
        if (sizes[size_t(c)] > sizes[size_t(rim)])
            rim = c;
    edgeMarks.clear();
    if (rim == 0)
        return;
    // Only the outline's own edges: an edge that joins two rim vertices
    // across the surface must not cut it.
    for (quint64 key : outline)
        if (component[int(key >> 32)] == rim)
            edgeMarks[key] = rimMark;
}

// Numbers the connected parts from 1 by breadth-first search, with 0 meaning not reached yet. It
// must follow a fresh markRimLoop, because crossed marks from an earlier fill would block this
// one.
void ToothStuffFull::labelRegions()
{
    triRegion.assign(topology->triangles.size(), 0);
    regionCount = 0;
    for (size_t a = 0; a < triRegion.size(); ++a) {
        if (triRegion[a] != 0)
            continue;
        ++regionCount;
        triRegion[a] = regionCount;
        std::deque<size_t> queue{a};
        while (!queue.empty()) {
            const TopologyTriangle& t = topology->triangles[queue.front()];
            queue.pop_front();
            for (int k = 0; k < 3; ++k) {
                const quint64 key = edgeKey_(t.v[k], t.v[(k + 1) % 3]);
                // An edge seen for the first time is inserted here as noMark. Rim edges stop the
                // fill, and crossed ones need no second visit, since their triangles were labelled
                // together.
                uint8_t& mark = edgeMarks[key];
                if (mark != noMark)
                    continue;
                mark = crossedMark;
                const auto edge = topology->edges.find(key);
                if (edge == topology->edges.end())
                    continue;
                // Handles edges with more than two triangles as well: they all join the same
                // region.
                for (int other : edge->second->triangles)
                    if (triRegion[size_t(other)] == 0) {
                        triRegion[size_t(other)] = regionCount;
                        queue.push_back(size_t(other));
                    }
            }
        }
    }
}

void ToothStuffFull::triangulateRimCap()
{
    capTris.clear();
    std::unordered_map<quint64, int> vertexOfPoint;
    std::vector<Vec2i> segments;
    // Truncates toward zero onto the integer grid the triangulator works on.
    const auto gridPoint = [](const QVector3D& v) {
        return Vec2i(int32_t(std::trunc(double(v.x()) * gridScale)), int32_t(std::trunc(double(v.y()) * gridScale)));
    };
    for (const auto& entry : edgeMarks) {
        if (entry.second != rimMark)
            continue;
        for (const int v : {int(entry.first >> 32), int(entry.first & 0xffffffffu)}) {
            const Vec2i p = gridPoint(topology->vertices[size_t(v)]);
            // Remembers the mesh vertex behind a grid point so the cap reuses its exact position
            // and meets the rim without a step; if two vertices share a point, the later one is
            // used.
            vertexOfPoint[gridKey(p)] = v;
            segments.push_back(p);
        }
    }
    if (segments.empty())
        return;
    triangulator->clear();
    triangulator->preprocessPathSegs(segments, true);
    DelaunayTriangulate& dt = *triangulator->delaunay;
    const std::vector<Vec2i>& segPnts = triangulator->segPnts;
    // Points come in pairs, one per segment; a segment whose ends got the same index has no length
    // and gives no constraint.
    for (size_t k = 0; k + 1 < segPnts.size(); k += 2) {
        int i = 0, j = 0;
        dt.addEdgePnts(segPnts[k], segPnts[k + 1], i, j);
        if (i != j)
            triangulator->constraintEdges.insert(int64_t(std::max(i, j)) | (int64_t(std::min(i, j)) << 32));
    }
    dt.triangulate();
    triangulator->run();
    std::vector<Vec2i> points;
    triangulator->getTriIntPnts(6, points);
    const auto toSpace = [&](const Vec2i& p) {
        const auto v = vertexOfPoint.find(gridKey(p));
        if (v != vertexOfPoint.end())
            return topology->vertices[size_t(v->second)];
        return QVector3D(float(p.x / gridScale), float(p.y / gridScale), lowestZ);
    };
    for (size_t t = 0; t + 2 < points.size(); t += 3) {
        const Vec2i& a = points[t];
        const Vec2i& b = points[t + 1];
        const Vec2i& c = points[t + 2];
        // The cap closes the bottom: each of its triangles faces down,
        // whichever way the triangulation turned it.
        const int64_t turn = int64_t(b.x - a.x) * (c.y - a.y) - int64_t(b.y - a.y) * (c.x - a.x);
        if (turn == 0)
            continue;
        // For (0,0), (1,0), (0,1) the turn is 1, so the corners are stored as c, b, a and the
        // normal points down.
        const bool up = turn > 0;
        capTris.push_back(toSpace(up ? c : a));
        capTris.push_back(toSpace(b));
        capTris.push_back(toSpace(up ? a : c));
    }
}

bool ToothStuffFull::applyToModel()
{
    // A single region means the rim separated nothing.
    if (regionCount <= 1)
        return false;
    // Only the parts the rim borders compete; shells it never touches stay.
    std::vector<bool> bordersRim(size_t(regionCount) + 1, false);
    std::vector<Box3f> boxes(size_t(regionCount) + 1);
    for (size_t t = 0; t < topology->triangles.size(); ++t) {
        const TopologyTriangle& tri = topology->triangles[t];
        for (int k = 0; k < 3; ++k) {
            boxes[size_t(triRegion[t])].extend(topology->vertices[size_t(tri.v[k])]);
            const auto mark = edgeMarks.find(edgeKey_(tri.v[k], tri.v[(k + 1) % 3]));
            if (mark != edgeMarks.end() && mark->second == rimMark)
                bordersRim[size_t(triRegion[t])] = true;
        }
    }
    int kept = 0, bordering = 0;
    // Starts below zero so that even a part with an empty extent can be chosen.
    float best = -1.0f;
    for (int r = 1; r <= regionCount; ++r) {
        if (!bordersRim[size_t(r)])
            continue;
        ++bordering;
        const Box3f& b = boxes[size_t(r)];
        // Sum of the box sides: 60 x 50 x 10 mm scores 120 and beats a 58 x 48 x 1 mm part with
        // 107.
        const float extent = (b.maxX - b.minX) + (b.maxY - b.minY) + (b.maxZ - b.minZ);
        if (extent > best)
            best = extent, kept = r;
    }
    // With one bordering part there is nothing to cut away; returning here leaves the mesh
    // unedited.
    if (bordering < 2)
        return false;
    ElementMesh& mesh = model->_m_mesh;
    mesh.switchToNewElement();
    for (size_t t = 0; t < topology->triangles.size(); ++t) {
        const int r = triRegion[t];
        // Removal goes by the triangle's slot in the mesh, not by t, because topology lists live
        // triangles only and the two can differ.
        if (r != kept && bordersRim[size_t(r)])
            mesh.removeTriangle(topology->triangles[t].source);
    }
    for (size_t i = 0; i + 2 < capTris.size(); i += 3)
        mesh.addTriangle(capTris[i], capTris[i + 1], capTris[i + 2]);
    mesh.backupToSimpleVertex(&model->_m_stuffFullBackups);
    model->setBufferDirty(true);
    model->resetSlicePreprocess(true);
    return true;
}
