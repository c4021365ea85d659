// Layer cut: the triangles crossing one height become closed contours.
#include "slicer/SlicerJob.h"

#include "core/ElementMesh.h"
#include "core/PathUtils.h"
#include "core/printerHelper.h"
#include "geometry/PolygonOffsetter.h"
#include "slicer/LayerCut.h"
#include "slicer/LayerWallThickness.h"
#include "slicer/SectionGraph.h"
#include "slicer/SlicerElement.h"
#include "slicer/SlicerJobPool.h"

#include <polyclipping/clipper.hpp>

#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <unordered_map>

namespace {

// Faces this close to horizontal add nothing to a section.
constexpr float horizontalNormalZ = 0.99999887f;

// Points where the triangle's edges meet height z; a vertex on the plane is
// reported by both of its edges.
int cutTriangleAtHeight(const QVector3D* v, float z, QVector2D* out)
{
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        const QVector3D& a = v[i];
        const QVector3D& b = v[(i + 1) % 3];
        if (z < std::min(a.z(), b.z()) || z > std::max(a.z(), b.z()))
            continue;
        if (a.z() == z)
            out[n++] = a.toVector2D();
        else if (b.z() == z)
            out[n++] = b.toVector2D();
        else {
            const float t = (z - a.z()) / (b.z() - a.z());
            out[n++] = QVector2D(a.x() + t * (b.x() - a.x()), a.y() + t * (b.y() - a.y()));
        }
    }
    return n;
}

// Point indices by y, equal heights by index: a stable radix sort on the
// heights' bits, mapped so that unsigned order is the floats' order (minus
// zero taken as zero, as the comparison takes it).
void orderByHeight(const std::vector<QVector2D>& points, std::vector<int>& order)
{
    const size_t n = points.size();
    std::vector<uint32_t> keys(n);
    for (size_t i = 0; i < n; ++i) {
        const float y = points[i].y() + 0.0f;
        uint32_t bits = 0;
        std::memcpy(&bits, &y, sizeof bits);
        keys[i] = (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
    }
    order.resize(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = int(i);
    std::vector<int> moved(n);
    for (int shift = 0; shift < 32; shift += 8) {
        size_t count[257] = {};
        for (const uint32_t k : keys)
            ++count[((k >> shift) & 0xFFu) + 1];
        // A digit all keys share leaves the order as it is.
        if (std::find(std::begin(count) + 1, std::end(count), n) != std::end(count))
            continue;
        for (int d = 0; d < 256; ++d)
            count[d + 1] += count[d];
        for (const int i : order)
            moved[count[(keys[size_t(i)] >> shift) & 0xFFu]++] = i;
        order.swap(moved);
    }
}

// One walk over the graph from `start`, choosing at each point the sharpest
// turn to one side (right when forward, left when backward) and keeping the
// side of the face normals fixed by the first edge.
class SectionWalk
{
public:
    SectionWalk(const std::vector<QVector2D>& points,
                const std::vector<std::vector<std::pair<int, QVector3D>>>& adjacency,
                std::vector<char>& visited)
        : points_(points), adjacency_(adjacency), visited_(visited)
    {
    }

    // Appends (forward) or prepends (backward) to seq/normals.
    void walk(std::vector<int>& seq, std::vector<QVector3D>& normals, bool forward, int current, int previous,
              QVector2D incoming, int fixedSign)
    {
        int sign = fixedSign;
        for (;;) {
            visited_[size_t(current)] = 1;
            int best = -1;
            QVector3D bestNormal;
            float bestCross = 0, bestDot = 0;
            for (const auto& [n, normal] : adjacency_[size_t(current)]) {
                if (n == previous)
                    continue;
                const QVector2D d = points_[size_t(n)] - points_[size_t(current)];
                const float side = SectionGraph::crossZ(d, normal);
                if (sign != 0 && side != 0 && (side > 0) != (sign > 0))
                    continue;
                const QVector2D u = d.length() > 0 ? d.normalized() : d;
                float cross = incoming.x() * u.y() - incoming.y() * u.x();
                const float dot = incoming.x() * u.x() + incoming.y() * u.y();
                if (!forward)
                    cross = -cross;
                if (best < 0 || better_(cross, dot, bestCross, bestDot)) {
                    best = n;
                    bestNormal = normal;
                    bestCross = cross;
                    bestDot = dot;
                }
            }
            if (best < 0)
                return;
            if (sign == 0) {
                const QVector2D d = points_[size_t(best)] - points_[size_t(current)];
                sign = SectionGraph::crossZ(d, bestNormal) > 0 ? 1 : -1;
            }
            if (forward) {
                seq.push_back(best);
                normals.push_back(bestNormal);
            } else {
                seq.insert(seq.begin(), best);
                normals.insert(normals.begin(), bestNormal);
            }
            incoming = points_[size_t(best)] - points_[size_t(current)];
            previous = current;
            current = best;
            if (visited_[size_t(current)])
                return;
        }
    }

private:
    // Turns to the walking side (cross <= 0 after mirroring) beat the others;
    // among them the sharpest wins, among the others the gentlest.
    static bool better_(float cross, float dot, float bestCross, float bestDot)
    {
        const bool turn = cross <= 0, bestTurn = bestCross <= 0;
        if (turn != bestTurn)
            return turn;
        return turn ? dot < bestDot : dot > bestDot;
    }

    const std::vector<QVector2D>& points_;
    const std::vector<std::vector<std::pair<int, QVector3D>>>& adjacency_;
    std::vector<char>& visited_;
};

// Face normals must point to the right of travel: material on the left.
bool needsReversal(const std::vector<QVector2D>& points, const std::vector<int>& seq,
                   const std::vector<QVector3D>& normals)
{
    int edges = 0, left = 0;
    for (size_t i = 0; i + 1 < seq.size(); ++i) {
        if (std::fabs(normals[i].z()) >= horizontalNormalZ)
            continue;
        ++edges;
        if (SectionGraph::crossZ(points[size_t(seq[i + 1])] - points[size_t(seq[i])], normals[i]) > 0)
            ++left;
    }
    return left > edges / 2;
}

SlicerJob::Path pathOf(const std::vector<QVector2D>& points, const std::vector<int>& seq, size_t from,
                       size_t to, bool reverse)
{
    // The closing point is appended later: room for it now saves a copy.
    SlicerJob::Path out;
    out.reserve(to - from + 2);
    if (reverse)
        for (size_t i = to + 1; i-- > from;)
            out.push_back(points[size_t(seq[i])]);
    else
        for (size_t i = from; i <= to; ++i)
            out.push_back(points[size_t(seq[i])]);
    return out;
}

void closePath(SlicerJob::Path& path)
{
    if (!path.empty() && path.back() != path.front())
        path.push_back(path.front());
}

// Drops points within `tolerance` (in x and y) of their successor, and
// trailing points that near the first one.
template <typename P, typename Near>
void dropNearPoints(std::vector<P>& path, Near near)
{
    std::vector<P> out;
    for (size_t i = 0; i < path.size(); ++i)
        if (i + 1 >= path.size() || !near(path[i], path[i + 1]))
            out.push_back(path[i]);
    while (out.size() > 1 && near(out.back(), out.front()))
        out.pop_back();
    path.swap(out);
}

} // namespace

void SlicerJob::traceSectionContours(const std::vector<QVector2D>& points,
                                     const std::vector<std::vector<std::pair<int, QVector3D>>>& adjacency,
                                     const QVector2D& /*boxMin*/, const QVector2D& /*boxMax*/,
                                     PathList& outContours)
{
    // Walks start from the lowest point not yet visited, the first of equal
    // ones by index.
    std::vector<int> order;
    orderByHeight(points, order);
    std::vector<char> visited(points.size(), 0);
    SectionWalk walker(points, adjacency, visited);
    PathList open;
    // One walk's lists, kept for the next walk.
    std::vector<int> seq;
    std::vector<QVector3D> normals;
    for (const int s : order) {
        if (visited[size_t(s)])
            continue;
        seq.assign(1, s);
        normals.clear();
        walker.walk(seq, normals, true, s, -1, QVector2D(-1, 0), 0);
        if (seq.size() == 1)
            continue;
        if (seq.back() != s) {
            visited[size_t(s)] = 0;
            const QVector2D back = points[size_t(s)] - points[size_t(seq[1])];
            const int sign = SectionGraph::crossZ(back, normals[0]) > 0 ? 1 : -1;
            walker.walk(seq, normals, false, s, seq[1], back, sign);
            visited[size_t(s)] = 1;
        }
        if (seq.size() <= 2)
            continue;
        const bool reverse = needsReversal(points, seq, normals);
        const size_t last = seq.size() - 1;
        long n = -1;
        for (size_t i = 1; i <= last; ++i)
            if (seq[i] == seq[0]) {
                n = long(i);
                break;
            }
        long m = -1;
        for (long i = long(last) - 1; i > n && i >= 0; --i)
            if (seq[size_t(i)] == seq[last]) {
                m = i;
                break;
            }
        if (n >= 1)
            outContours.push_back(pathOf(points, seq, 0, size_t(n), reverse));
        if (m > n && m >= 0)
            outContours.push_back(pathOf(points, seq, size_t(m), last, reverse));
        const size_t start = size_t(std::max(n, 0L));
        const size_t end = m > n && m >= 0 ? size_t(m) : last;
        if (start + 1 < end)
            open.push_back(pathOf(points, seq, start, end, reverse));
    }
    if (!open.empty())
        closeOpenContours_(open, outContours);
}

// Traced contours may cross, overlap (two shells of one mesh meeting) or
// lie inside out; on the integer grid their arrangement is rebuilt and only
// the contours that bound material by their nesting stay. Points that were
// traced keep their exact float value.
void SlicerJob::regularizeContours_(PathList& contours)
{
    tracedNumbers_.clear();
    if (contours.empty())
        return;
    PointKeyTable<QVector2D>& source = tracedPoints_;
    source.clear();
    std::vector<PolygonOffsetter::IntPath> grid;
    grid.reserve(contours.size());
    bool anyClockwise = false;
    for (const Path& contour : contours) {
        PolygonOffsetter::IntPath loop;
        loop.reserve(contour.size());
        for (const QVector2D& p : contour) {
            const Vec2i q(int(std::trunc(double(p.x()) * intScale)), int(std::trunc(double(p.y()) * intScale)));
            source.set(printerHelper::intPointKey(q), p);
            loop.push_back(q);
        }
        if (loop.size() > 1 && loop.back() == loop.front())
            loop.pop_back();
        anyClockwise = anyClockwise || printerHelper::polygonArea2Int(loop) < 0;
        grid.push_back(std::move(loop));
    }
    // Low layers without holes count windings down the nesting; the rest
    // compare each contour with its container.
    const int mode = cutHeight_ < 2.0f && !anyClockwise ? 2 : 0;
    offsetter_->regularizeIntPaths(grid, mode, false, 0.05);
    contours.clear();
    for (size_t i = 0; i < offsetter_->results.size(); ++i) {
        const PolygonOffsetter::IntPath& loop = offsetter_->results[i];
        if (loop.size() < 3)
            continue;
        Path path;
        path.reserve(loop.size() + 1);
        for (const Vec2i& q : loop) {
            const QVector2D* traced = source.find(printerHelper::intPointKey(q));
            path.push_back(traced ? *traced : QVector2D(float(double(q.x) / intScale), float(double(q.y) / intScale)));
        }
        path.push_back(path.front());
        contours.push_back(std::move(path));
        tracedNumbers_.push_back(offsetter_->resultNumbers[i]);
    }
}

void SlicerJob::compensateContour(const Path& contour, bool isOuter, PathList& outContours, float value)
{
    outContours.clear();
    ClipperLib::Path path;
    for (const QVector2D& p : contour)
        path.push_back(ClipperLib::IntPoint(ClipperLib::cInt(std::trunc(double(p.x()) * intScale)),
                                            ClipperLib::cInt(std::trunc(double(p.y()) * intScale))));
    dropNearPoints(path, [](const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b) {
        return std::llabs(a.X - b.X) <= 1 && std::llabs(a.Y - b.Y) <= 1;
    });
    if (path.size() < 3)
        return;
    ClipperLib::ClipperOffset offset(2.0, 0.25);
    offset.AddPath(path, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths solution;
    const double delta = double(value) * intScale;
    offset.Execute(solution, isOuter ? delta : -delta);
    for (const ClipperLib::Path& s : solution) {
        Path out;
        for (const ClipperLib::IntPoint& p : s)
            out.emplace_back(float(double(p.X) / intScale), float(double(p.Y) / intScale));
        if (!isOuter)
            std::reverse(out.begin(), out.end());
        closePath(out);
        outContours.push_back(std::move(out));
    }
}

float SlicerJob::layerThickness_(int layerIndex) const
{
    const int count = int(layers_.size());
    if (count < 2 || layerIndex < 0 || layerIndex >= count)
        return layerHeight;
    const float cut = layers_[size_t(layerIndex)]->cutHeight;
    // Several images of one layer (per-model exposures) share its cut
    // height: only the last of them counts the layer.
    if (layerIndex + 1 < count)
        return layers_[size_t(layerIndex) + 1]->cutHeight - cut;
    for (int i = count - 2; i >= 0; --i)
        if (layers_[size_t(i)]->cutHeight < cut)
            return cut - layers_[size_t(i)]->cutHeight;
    return layerHeight;
}

bool SlicerJob::layerSlice_(const std::vector<SlicerElement>& inputs, float z, int layerIndex,
                            PathList& outContours, std::vector<int32_t>& outNumbers, bool imageFlag,
                            std::vector<int>* owners)
{
    outNumbers.clear();
    if (!imageFlag && !volumeWhenSlicing)
        return true;
    const float thickness = layerThickness_(layerIndex);
    for (size_t i = 0; i < inputs.size(); ++i) {
        const SlicerElement& element = inputs[i];
        if (!element.mesh || element.mesh->triangleCount() == 0)
            continue;
        float objectArea = 0.0f;
        wallFigure_ = 0.0f;
        sliceElement_(element, int(i), z, layerIndex, thickness, outContours, outNumbers, imageFlag, &objectArea);
        if (owners)
            owners->resize(outContours.size(), int(i));
        if (!imageFlag && element.kind != SlicerElement::support && pool_ && layerIndex >= 0
            && size_t(layerIndex) < pool_->layerStats.size()) {
            LayerStats& stats = pool_->layerStats[size_t(layerIndex)];
            stats.raise(stats.largestArea, workerIndex_, objectArea);
            stats.raise(stats.largestThickness, workerIndex_, wallFigure_);
        }
    }
    return true;
}

bool SlicerJob::sliceElement_(const SlicerElement& element, int elementIndex, float z, int layerIndex,
                              float thickness, PathList& outContours, std::vector<int32_t>& outNumbers,
                              bool imageFlag, float* objectArea)
{
    const QVector3D& pos = element.position;
    // The crossing triangles are read from the plane bins without the mesh's
    // lock, so workers cutting the same mesh at other heights do not queue.
    std::vector<QVector3D>& crossing = crossingScratch_;
    crossing.clear();
    element.mesh->appendTrianglesOnPlane(double(z - pos.z()), crossing);
    SectionGraph& graph = *sectionGraph_;
    graph.clear();
    // Four vectors a triangle: its corners, then its normal.
    for (size_t t = 0; t + 3 < crossing.size(); t += 4) {
        if (!(std::fabs(crossing[t + 3].z()) <= horizontalNormalZ))
            continue;
        QVector3D* v = &crossing[t];
        for (int k = 0; k < 3; ++k)
            v[k] += pos;
        if (element.shrinkage)
            scalePointsAbout(v, 3, pos, element.shrinkX, element.shrinkY);
        QVector2D cut[3];
        const int n = cutTriangleAtHeight(v, z, cut);
        if (n >= 2)
            graph.addTriangle(cut, n, crossing[t + 3]);
    }
    cutHeight_ = z;
    const QVector2D grow(0.1f, 0.1f);
    const QVector2D boxMin = QVector2D(element.boxMin.x() + pos.x(), element.boxMin.y() + pos.y()) - grow;
    const QVector2D boxMax = QVector2D(element.boxMax.x() + pos.x(), element.boxMax.y() + pos.y()) + grow;
    PathList traced;
    traceSectionContours(graph.points, graph.adjacency, boxMin, boxMax, traced);
    // Support parts are plain solids: their sections need no nesting.
    if (element.kind != SlicerElement::support)
        regularizeContours_(traced);
    else
        tracedNumbers_.assign(traced.size(), 0);
    if (!imageFlag && element.kind == SlicerElement::model)
        wallFigure_ = wallThickness_->measure(traced, pos);

    PathList finals;
    std::vector<bool> outerFlags;
    std::vector<int32_t> numbers;
    if (element.kind == SlicerElement::model)
        compensateLayer_(element, elementIndex, layerIndex, traced, finals, outerFlags, numbers);
    else {
        finals = std::move(traced);
        numbers = tracedNumbers_;
        for (const Path& p : finals)
            outerFlags.push_back(printerHelper::polygonArea(p) > 0);
    }

    double volume = 0.0;
    PathList onPlate;
    for (size_t i = 0; i < finals.size(); ++i) {
        closePath(finals[i]);
        if (element.kind != SlicerElement::support) {
            // Only what lies on the plate is printed, so only that counts.
            double a = 0.0;
            if (liesOnPlatform_(finals[i])) {
                a += printerHelper::polygonArea(finals[i]);
            } else {
                clipContourToPlatform(outerFlags[i], finals[i], onPlate);
                for (const Path& piece : onPlate)
                    a += printerHelper::polygonArea(piece);
            }
            *objectArea += float(a);
            volume += double(thickness) * a;
        }
        const int marker = element.kind == SlicerElement::model     ? elementIndex
                           : element.kind == SlicerElement::support ? -1
                                                                    : -2;
        if (keptCut_) {
            // The slicing pass keeps the contour for the render instead.
            keptCut_->add(LayerCut::List(keptList_), elementIndex, element.kind, marker, numbers[i], outerFlags[i],
                          finals[i]);
        } else if (imageFlag && layerIndex >= 0 && size_t(layerIndex) < layers_.size()) {
            auto* contour = new SliceContour(marker, numbers[i]);
            contour->points = finals[i];
            contour->outer = outerFlags[i];
            SliceLayer* layer = layers_[size_t(layerIndex)];
            auto& list = element.kind == SlicerElement::model   ? layer->modelContours
                         : element.kind == SlicerElement::support ? layer->supportContours
                                                                  : layer->raftContours;
            list.push_back(contour);
            if (element.kind == SlicerElement::raft)
                outNumbers.push_back(numbers[i]);
        }
        outContours.push_back(std::move(finals[i]));
    }
    if (!imageFlag && volume != 0.0)
        addResinVolume_(volume);
    return true;
}

void SlicerJob::compensateLayer_(const SlicerElement& element, int /*elementIndex*/, int layerIndex,
                                 PathList& traced, PathList& finals, std::vector<bool>& outerFlags,
                                 std::vector<int32_t>& finalNumbers)
{
    const bool on = element.bInnerOutterCircleOffsetEnable;
    const bool bottomOn = element.bBottomInnerOutterCircleOffsetEnable;
    const int bottom = element.bottomLayerCount;
    const float parity = on ? element.circleParityDifference : 0.0f;
    const bool parityActive = std::fabs(parity) > 0.0001f;
    float outer = 0, inner = 0;
    if (bottomOn && layerIndex < bottom) {
        outer = element.bottomOutterCircleOffset;
        inner = element.bottomInnerCircleOffset;
    } else if (on) {
        outer = element.outterCircleOffset;
        inner = element.innerCircleOffset;
    }
    const int parityLayer = parityActive && bottomOn && layerIndex >= bottom ? layerIndex - bottom : layerIndex;
    bool applyOuter, applyInner;
    if (parityActive) {
        applyOuter = applyInner = true;
        if (parityLayer % 2 == 1 && layerIndex > bottom) {
            outer += parity;
            inner += parity;
        }
    } else {
        applyOuter = std::fabs(outer) > 0.0001f;
        applyInner = std::fabs(inner) > 0.0001f;
    }
    const auto near = [](const QVector2D& a, const QVector2D& b) {
        return std::fabs(a.x() - b.x()) <= 0.002f && std::fabs(a.y() - b.y()) <= 0.002f;
    };
    for (size_t i = 0; i < traced.size(); ++i) {
        const Path& contour = traced[i];
        const int32_t number = i < tracedNumbers_.size() ? tracedNumbers_[i] : 0;
        if (contour.size() < 2)
            continue;
        const double area = printerHelper::polygonArea(contour);
        const bool isOuter = area >= 0;
        if (!(isOuter ? applyOuter : applyInner)) {
            finals.push_back(std::move(traced[i]));
            outerFlags.push_back(isOuter && area > 0);
            finalNumbers.push_back(number);
            continue;
        }
        Path cleaned = contour;
        dropNearPoints(cleaned, near);
        PathList results;
        compensateContour(cleaned, isOuter, results, isOuter ? -outer : inner);
        for (Path& r : results)
            if (!r.empty()) {
                outerFlags.push_back(printerHelper::polygonArea(r) > 0);
                finals.push_back(std::move(r));
                finalNumbers.push_back(number);
            }
    }
}

void SlicerJob::addResinVolume_(double volume)
{
    SlicerJob* target = mainJob_ ? mainJob_ : this;
    QMutexLocker lock(&target->resultMutex_);
    target->resinVolume_ += volume;
}

double SlicerJob::resinVolume() const
{
    QMutexLocker lock(const_cast<QMutex*>(&resultMutex_));
    return resinVolume_;
}
