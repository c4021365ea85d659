// Layer cut: the triangles crossing one height become closed contours.
#include "slicer/SlicerJob.h"

#include "core/ElementMesh.h"
#include "core/PathUtils.h"
#include "core/printerHelper.h"
#include "geometry/PolygonOffsetter.h"
#include "slicer/LayerCut.h"
#include "slicer/LayerWallThickness.h"
#include "slicer/SectionContourTracer.h"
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
    const SliceLayerStore::Records& layers = layers_.records();
    const int count = int(layers.size());
    if (count < 2 || layerIndex < 0 || layerIndex >= count)
        return layerHeight;
    const float cut = layers[size_t(layerIndex)]->cutHeight;
    // Several images of one layer (per-model exposures) share its cut
    // height: only the last of them counts the layer.
    if (layerIndex + 1 < count)
        return layers[size_t(layerIndex) + 1]->cutHeight - cut;
    for (int i = count - 2; i >= 0; --i)
        if (layers[size_t(i)]->cutHeight < cut)
            return cut - layers[size_t(i)]->cutHeight;
    return layerHeight;
}

bool SlicerJob::layerSlice(const std::vector<SlicerElement>& inputs, float z, int layerIndex,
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
        if (!(std::fabs(crossing[t + 3].z()) <= SectionContourTracer::horizontalNormalZ))
            continue;
        QVector3D* v = &crossing[t];
        for (int k = 0; k < 3; ++k)
            v[k] += pos;
        if (element.shrinkage)
            scalePointsAbout(v, 3, pos, element.shrinkX, element.shrinkY);
        QVector2D cut[3];
        const int n = cutTriangleAtHeight(v, z, cut);
        if (n >= 2)
            graph.queueTriangle(cut, n, crossing[t + 3]);
    }
    graph.addQueuedTriangles();
    cutHeight_ = z;
    PathList traced;
    tracer_.traceSectionContours(graph.points, graph.adjacency, traced);
    // Support parts are plain solids: their sections need no nesting.
    if (element.kind != SlicerElement::support)
        tracer_.regularizeContours(traced, cutHeight_, tracedNumbers_);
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
        } else if (imageFlag && layerIndex >= 0 && size_t(layerIndex) < layers_.records().size()) {
            auto* contour = new SliceContour(marker, numbers[i]);
            contour->points = finals[i];
            contour->outer = outerFlags[i];
            SliceLayer* layer = layers_.records()[size_t(layerIndex)];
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
