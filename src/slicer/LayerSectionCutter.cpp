// Layer cut: the triangles crossing one height become closed contours.
#include "slicer/LayerSectionCutter.h"

#include "core/DiagnosticLines.h"
#include "core/ElementMesh.h"
#include "core/MeshElementPlaneBins.h"
#include "core/ReleaseStorage.h"
#include "core/PathUtils.h"
#include "geometry/ContourNesting.h"
#include "geometry/PolygonOffsetter.h"
#include "slicer/LayerWallThickness.h"
#include "slicer/PlateRectangleClip.h"
#include "slicer/SectionGraph.h"
#include "slicer/SliceLayer.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The point where edge ab meets height z, a corner on the plane standing
// for itself, and whether the edge meets it at all.
inline QVector2D edgePointAt(const QVector3D& a, const QVector3D& b, float z, bool& meets)
{
    meets = !(z < std::min(a.z(), b.z())) & !(z > std::max(a.z(), b.z()));
    // Worked out for an edge that misses too (a flat one divides by zero),
    // and then not kept.
    const float t = (z - a.z()) / (b.z() - a.z());
    const QVector2D between(a.x() + t * (b.x() - a.x()), a.y() + t * (b.y() - a.y()));
    return a.z() == z ? a.toVector2D() : b.z() == z ? b.toVector2D() : between;
}

// Points where the triangle's edges meet height z; a vertex on the plane is
// reported by both of its edges. Which edge misses the plane is as good as
// random, so every edge's point is written and the count moves on over
// those that meet it: a branch on it would be mispredicted every other
// triangle.
#if defined(__SSE2__)
// The three edges side by side, one to a lane, with the very operations
// edgePointAt does on each, in the same order: the same floats come out,
// for one division of the four lanes instead of three. The lanes hold the
// corners' x, y and z (the fourth lane 0): each edge ends at the next lane
// round.
inline int cutTriangleLanes(__m128 ax, __m128 ay, __m128 az, float z, QVector2D* out)
{
    constexpr int nextCorner = _MM_SHUFFLE(3, 0, 2, 1);
    const __m128 bx = _mm_shuffle_ps(ax, ax, nextCorner);
    const __m128 by = _mm_shuffle_ps(ay, ay, nextCorner);
    const __m128 bz = _mm_shuffle_ps(az, az, nextCorner);
    const __m128 h = _mm_set1_ps(z);
    // min(a, b) is a unless b < a, max(a, b) is a unless a < b, as std::
    // takes them; the tests are negated as edgePointAt's are.
    const __m128 meets = _mm_and_ps(_mm_cmpnlt_ps(h, _mm_min_ps(bz, az)), _mm_cmpngt_ps(h, _mm_max_ps(bz, az)));
    const __m128 t = _mm_div_ps(_mm_sub_ps(h, az), _mm_sub_ps(bz, az));
    __m128 x = _mm_add_ps(ax, _mm_mul_ps(t, _mm_sub_ps(bx, ax)));
    __m128 y = _mm_add_ps(ay, _mm_mul_ps(t, _mm_sub_ps(by, ay)));
    const auto select = [](__m128 mask, __m128 yes, __m128 no) {
        return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
    };
    // A corner on the plane stands for itself, the edge's start first.
    const __m128 bOn = _mm_cmpeq_ps(bz, h), aOn = _mm_cmpeq_ps(az, h);
    x = select(aOn, ax, select(bOn, bx, x));
    y = select(aOn, ay, select(bOn, by, y));
    // The points go out of the registers as x, y pairs: two to a register.
    const __m128 firstTwo = _mm_unpacklo_ps(x, y), third = _mm_unpackhi_ps(x, y);
    static_assert(sizeof(QVector2D) == 2 * sizeof(float), "a point is its two floats");
    const int mask = _mm_movemask_ps(meets);
    int n = 0;
    _mm_storel_pi(reinterpret_cast<__m64*>(out + n), firstTwo);
    n += mask & 1;
    _mm_storeh_pi(reinterpret_cast<__m64*>(out + n), firstTwo);
    n += (mask >> 1) & 1;
    _mm_storel_pi(reinterpret_cast<__m64*>(out + n), third);
    n += (mask >> 2) & 1;
    return n;
}

inline int cutTriangleAtHeight(const QVector3D* v, float z, QVector2D* out)
{
    return cutTriangleLanes(_mm_setr_ps(v[0].x(), v[1].x(), v[2].x(), 0.0f),
                            _mm_setr_ps(v[0].y(), v[1].y(), v[2].y(), 0.0f),
                            _mm_setr_ps(v[0].z(), v[1].z(), v[2].z(), 0.0f), z, out);
}

// The corners moved by `shift`, each coordinate summed as QVector3D's sum
// does, and cut: moved in their lanes as they are read, they are never
// stored aside and read back one by one into the lanes.
inline int cutShiftedTriangleAtHeight(const QVector3D& a, const QVector3D& b, const QVector3D& c,
                                      const QVector3D& shift, float z, QVector2D* out)
{
    const auto lanes = [](const QVector3D& a, const QVector3D& b, const QVector3D& c, float shift, int axis) {
        return _mm_add_ps(_mm_setr_ps(a[axis], b[axis], c[axis], 0.0f), _mm_setr_ps(shift, shift, shift, 0.0f));
    };
    return cutTriangleLanes(lanes(a, b, c, shift.x(), 0), lanes(a, b, c, shift.y(), 1), lanes(a, b, c, shift.z(), 2),
                            z, out);
}
#else
inline int cutTriangleAtHeight(const QVector3D* v, float z, QVector2D* out)
{
    bool meets[3];
    const QVector2D first = edgePointAt(v[0], v[1], z, meets[0]);
    const QVector2D second = edgePointAt(v[1], v[2], z, meets[1]);
    const QVector2D third = edgePointAt(v[2], v[0], z, meets[2]);
    int n = 0;
    out[n] = first;
    n += meets[0];
    out[n] = second;
    n += meets[1];
    out[n] = third;
    n += meets[2];
    return n;
}

inline int cutShiftedTriangleAtHeight(const QVector3D& a, const QVector3D& b, const QVector3D& c,
                                      const QVector3D& shift, float z, QVector2D* out)
{
    const QVector3D v[3] = {a + shift, b + shift, c + shift};
    return cutTriangleAtHeight(v, z, out);
}
#endif

// An open path gets its closing point.
void closePath(LayerSectionCutter::Path& path)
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

int32_t LayerSectionCutter::Contour::marker() const
{
    return kind == SlicerElement::model ? element : kind == SlicerElement::support ? -1 : -2;
}

LayerSectionCutter::LayerSectionCutter()
    : offsetter_(std::make_unique<PolygonOffsetter>(double(intScale))),
      plateClip_(std::make_unique<PlateRectangleClip>(double(intScale))),
      sectionGraph_(std::make_unique<SectionGraph>()),
      wallThickness_(std::make_unique<LayerWallThickness>())
{
}

LayerSectionCutter::~LayerSectionCutter() = default;

void LayerSectionCutter::releaseScratch()
{
    offsetter_ = std::make_unique<PolygonOffsetter>(double(intScale));
    plateClip_ = std::make_unique<PlateRectangleClip>(double(intScale));
    sectionGraph_ = std::make_unique<SectionGraph>();
    tracer_.releaseScratch();
    releaseStorage(meshParts_);
}

LayerSectionCutter::Section LayerSectionCutter::cut(const std::vector<SlicerElement>& elements, const Layer& layer)
{
    Section section;
    for (size_t i = 0; i < elements.size(); ++i) {
        const SlicerElement& element = elements[i];
        if (element.mesh && element.mesh->triangleCount() != 0)
            cutElement_(element, int(i), layer, section);
    }
    return section;
}

void LayerSectionCutter::traceElement_(const SlicerElement& element, float z, PathList& traced)
{
    const QVector3D& pos = element.position;
    SectionGraph& graph = *sectionGraph_;
    graph.clear();
    // A list of the mesh's elements of its own, as the mesh's plane query
    // takes one: the list itself is not shared with code that may change it.
    meshParts_.assign(element.mesh->elements.constBegin(), element.mesh->elements.constEnd());
    // The crossing triangles are read from the plane bins without the mesh's
    // lock, so workers cutting the same mesh at other heights do not queue.
    // Each is cut as it is met, while its corners are in cache; every one is
    // queued, however few: merging their points afterwards keeps each loop
    // to its own data, which runs faster than switching between the two for
    // every triangle.
    const float height = z - pos.z();
    const auto upright = [](const QVector3D& normal) {
        return std::fabs(normal.z()) <= SectionContourTracer::horizontalNormalZ;
    };
    const auto cutAndQueue = [&](const QVector3D& a, const QVector3D& b, const QVector3D& c, const QVector3D& normal) {
        QVector2D cut[3];
        int n = 0;
        if (element.shrinkage) {
            QVector3D v[3] = {a + pos, b + pos, c + pos};
            scalePointsAbout(v, 3, pos, element.shrinkX, element.shrinkY);
            n = cutTriangleAtHeight(v, z, cut);
        } else {
            n = cutShiftedTriangleAtHeight(a, b, c, pos, z, cut);
        }
        if (n >= 2)
            graph.queueTriangle(cut, n, normal);
    };
    for (const MeshElement* part : meshParts_)
        part->visitTrianglesOnPlane(height, upright, cutAndQueue);
    graph.addQueuedTriangles();
    tracer_.traceSectionContours(graph.points, graph.adjacency, traced);
    // Support parts are plain solids: their sections need no nesting.
    if (element.kind != SlicerElement::support)
        tracer_.regularizeContours(traced, z, tracedNumbers_);
    else
        tracedNumbers_.assign(traced.size(), 0);
}

void LayerSectionCutter::cutElement_(const SlicerElement& element, int elementIndex, const Layer& layer,
                                     Section& out)
{
    PathList traced;
    traceElement_(element, layer.z, traced);
    Figures figures;
    figures.element = elementIndex;
    figures.kind = element.kind;
    if (layer.measure && element.kind == SlicerElement::model)
        figures.wallThickness = wallThickness_->measure(traced, element.position);

    PathList finals;
    std::vector<bool> outerFlags;
    std::vector<int32_t> numbers;
    // Each final contour's area, taken when its side was decided.
    std::vector<double> areas;
    if (element.kind == SlicerElement::model)
        compensateLayer_(element, layer.index, traced, finals, outerFlags, numbers, areas);
    else {
        finals = std::move(traced);
        numbers = tracedNumbers_;
        for (const Path& p : finals) {
            areas.push_back(printerHelper::polygonArea(p));
            outerFlags.push_back(areas.back() > 0);
        }
    }

    for (size_t i = 0; i < finals.size(); ++i) {
        // The closing point adds a zero term to the area's sum, after the
        // same terms in the same order: the kept area is the closed one's.
        closePath(finals[i]);
        // Only what lies on the plate is printed, so only that counts.
        if (layer.measure && element.kind != SlicerElement::support) {
            const double area = areaOnPlate_(layer.plate, outerFlags[i], finals[i], areas[i]);
            figures.area += float(area);
            figures.volume += double(layer.thickness) * area;
        }
        out.contours.push_back({elementIndex, element.kind, numbers[i], outerFlags[i], std::move(finals[i])});
    }
    if (layer.measure)
        out.figures.push_back(figures);
}

void LayerSectionCutter::compensateLayer_(const SlicerElement& element, int layerIndex, PathList& traced,
                                          PathList& finals, std::vector<bool>& outerFlags,
                                          std::vector<int32_t>& finalNumbers, std::vector<double>& areas) const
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
            areas.push_back(area);
            continue;
        }
        Path cleaned = contour;
        dropNearPoints(cleaned, near);
        PathList results;
        compensateContour(cleaned, isOuter, results, isOuter ? -outer : inner);
        for (Path& r : results)
            if (!r.empty()) {
                areas.push_back(printerHelper::polygonArea(r));
                outerFlags.push_back(areas.back() > 0);
                finals.push_back(std::move(r));
                finalNumbers.push_back(number);
            }
    }
}

void LayerSectionCutter::compensateContour(const Path& contour, bool isOuter, PathList& outContours, float value)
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

void LayerSectionCutter::setLayerData(SliceLayer& layer, const PathList& supports, const PathList& secondSet,
                                      const std::vector<int32_t>& values, const std::vector<int32_t>& extra)
{
    layer.extra = extra;
    const auto add = [](std::vector<SliceContour*>& list, const Path& path, int32_t group, int32_t value) {
        auto* contour = new SliceContour(group, value);
        contour->points = path;
        contour->outer = printerHelper::polygonArea(path) > 0.0;
        list.push_back(contour);
    };
    for (const Path& path : supports)
        add(layer.supportContours, path, -1, 0);
    // One value per path; the paths are kept even when the values fall short.
    if (values.size() != secondSet.size())
        logErrorLine(4412, "..\\slicer\\SlicerJob", "SlicerJob::setLayerData_");
    for (size_t i = 0; i < secondSet.size(); ++i)
        add(layer.raftContours, secondSet[i], -2, i < values.size() ? values[i] : 0);
}

void LayerSectionCutter::groupContoursForExport(const std::vector<SliceContour*>& contours,
                                                std::vector<std::vector<const SliceContour*>>& groups)
{
    std::vector<std::vector<QVector2D>> points;
    std::vector<bool> outer;
    for (const SliceContour* contour : contours) {
        points.push_back(contour->points);
        outer.push_back(contour->outer);
    }
    ContourNesting nesting;
    nesting.build(points, true, true, outer);
    for (size_t i = 0; i < contours.size(); ++i) {
        if (!nesting.positive[i])
            continue;
        std::vector<const SliceContour*> group{contours[i]};
        for (int child : nesting.children[i])
            if (!nesting.positive[size_t(child)])
                group.push_back(contours[size_t(child)]);
        groups.push_back(std::move(group));
    }
}
