/*
 * Turns a flat drawing into a closed solid that sits on a model's surface, at the point and normal
 * of a pick. setOutlines must run first: it prepares the loops, the cap triangles and the
 * drawing's centre and half width, and the build calls then only read these under the same mutex.
 * A build places every outline point twice, below and above the surface, either on a flat plane or
 * wrapped along the model's horizontal section at the picked height. The two point sets mirror the
 * outlines index for index, and the last step joins them into caps and walls. A build that finds
 * no model or no room gives an empty corner list.
 */
#include "picture/TagMeshBuilder.h"

#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/PathUtils.h"
#include "core/TriangleStrips.h"
#include "core/ViewStatePort.h"
#include "core/DistanceQueries.h"
#include "core/SliceTri.h"
#include "core/printerHelper.h"
#include "geometry/LayerSlicer.h"
#include "geometry/ContourNesting.h"
#include "geometry/GridCoordinate.h"
#include "geometry/Triangulate.h"
#include "picture/PathUtility.h"
#include "picture/PictureLayer.h"
#include "picture/PictureLayerListModel.h"

#include <QMatrix4x4>
#include <QQuaternion>

#include <algorithm>
#include <cmath>

namespace {

// Straight edges are split at this step because wrapping moves only the points: a long edge with
// just its two ends would cut straight through a curved surface instead of following it.
constexpr double kResampleStep = 0.15;
constexpr float kCleanTolerance = 0.01f;
// Both the owner keys and the triangulator use this one scale. Cap corners are matched to outline
// points by exact grid equality, so differing scales would leave corners without an owner.
constexpr double kTagGridScale = 200.0;
constexpr int kTagInsideMask = 4;

// Shoelace sum, positive for a counter-clockwise loop. The unit square (0,0), (1,0), (1,1), (0,1)
// adds 0 + 1 + 1 + 0 = 2 and gives 1; reversed, it gives -1.
double signedArea(const std::vector<QVector2D>& loop)
{
    double twice = 0.0;
    for (size_t i = 0; i < loop.size(); ++i) {
        const QVector2D& a = loop[i];
        const QVector2D& b = loop[(i + 1) % loop.size()];
        twice += double(a.x()) * b.y() - double(b.x()) * a.y();
    }
    return twice / 2.0;
}

// Even-odd ray test: each edge crossed to the right of p flips the answer. The loop must not be
// empty, since j starts at size - 1.
bool encloses(const std::vector<QVector2D>& loop, const QVector2D& p)
{
    bool inside = false;
    for (size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
        const QVector2D& a = loop[i];
        const QVector2D& b = loop[j];
        // One strict and one non-strict side per edge means a vertex exactly at p's height is not
        // counted twice. Horizontal edges fail the first test, so the division never sees a zero
        // height.
        if ((a.y() > p.y()) != (b.y() > p.y()) && p.x() < (b.x() - a.x()) * (p.y() - a.y()) / (b.y() - a.y()) + a.x())
            inside = !inside;
    }
    return inside;
}

// The caps are filled by the even-odd rule whatever way the loops run, so
// the walls must run the same way: outer loops counter-clockwise, holes
// clockwise. Drawings come in either orientation.
void orientByNesting(std::vector<std::vector<QVector2D>>& loops)
{
    for (size_t k = 0; k < loops.size(); ++k) {
        if (loops[k].size() < 3)
            continue;
        int depth = 0;
        // Depth counts the loops around this one, judged by its first point. In a ring with an
        // island, the outer loop has depth 0, the hole 1 and the island 2, so only the hole runs
        // clockwise.
        for (size_t other = 0; other < loops.size(); ++other)
            if (other != k && loops[other].size() >= 3 && encloses(loops[other], loops[k].front()))
                ++depth;
        const bool counterClockwise = signedArea(loops[k]) > 0.0;
        // The first point stays in place when a loop is reversed, so the nesting tests of later
        // loops see the same front point whatever was turned before.
        if (counterClockwise != (depth % 2 == 0))
            std::reverse(loops[k].begin() + 1, loops[k].end());
    }
}

// Packs x into the high and y into the low 32 bits. The cast to quint32 comes first so that a
// negative y does not spread its sign bits over x: (1, -1) becomes 0x00000001FFFFFFFF.
quint64 gridKey(const Vec2i& p) { return (quint64(quint32(p.x)) << 32) | quint32(p.y); }

} // namespace

// Created on first use and never deleted; the language makes the initialisation of a local static
// thread-safe.
TagMeshBuilder* TagMeshBuilder::getInstance()
{
    static TagMeshBuilder* instance = new TagMeshBuilder();
    return instance;
}

TagMeshBuilder::TagMeshBuilder() = default;
TagMeshBuilder::~TagMeshBuilder() = default;

void TagMeshBuilder::setOutlines(const QVector<QVector<QVector2D>>& designOutlines)
{
    // Held for the whole rebuild, so a build running on another thread sees either the old drawing
    // or the new one, never outlines of one with triangles of the other.
    QMutexLocker lock(&mutex_);
    float xmin = 1e9f, ymin = 1e9f, xmax = -1e9f, ymax = -1e9f;
    for (const QVector<QVector2D>& outline : designOutlines) {
        for (const QVector2D& p : outline) {
            xmin = std::min(xmin, p.x());
            ymin = std::min(ymin, p.y());
            xmax = std::max(xmax, p.x());
            ymax = std::max(ymax, p.y());
        }
    }
    cx = (xmin + xmax) * 0.5f;
    cy = (ymin + ymax) * 0.5f;
    // The extra 0.1 makes a contour walk end beyond the outermost point. A drawing 20 wide gives
    // 10.1, so a point at distance 10 from the centre still falls inside a walked segment.
    halfWidth = double(xmax - xmin) * 0.5 + 0.1;

    outlines.clear();
    outlinesInt.clear();
    std::vector<Outline> cleanedLoops;
    for (const QVector<QVector2D>& design : designOutlines) {
        Outline cleaned(design.begin(), design.end());
        std::reverse(cleaned.begin(), cleaned.end());
        printerHelper::removeClosePoints2f(cleaned, kCleanTolerance);
        cleanedLoops.push_back(cleaned);
    }
    // Glyphs with an attached cedilla or ogonek, and drawings, overlap: the
    // caps and walls below only close up around loops that do not cross, so
    // crossing ones are resolved into simple loops first. Loops that do not
    // cross keep their points: the resolution's grid would draw close
    // contours, such as the waist of an 8, together.
    if (PathUtility::outlinesCross(cleanedLoops)) {
        PathUtility::resolveOutlines(cleanedLoops);
        ContourNesting nesting;
        nesting.build(cleanedLoops, false, false, {});
    } else {
        orientByNesting(cleanedLoops);
    }
    for (const Outline& cleaned : cleanedLoops) {
        Outline sampled;
        const int m = int(cleaned.size());
        for (int k = 0; k < m && m > 1; ++k) {
            std::vector<QVector2D> edge;
            printerHelper::sampleSegment2f(cleaned[size_t(k)], cleaned[size_t(printerHelper::nextCyclicIndex(k, m))],
                                           kResampleStep, edge);
            // The last sample of each edge is left out because the next edge starts at that same
            // corner; keeping it would double every corner.
            sampled.insert(sampled.end(), edge.begin(), edge.end() - 1);
        }
        std::vector<Vec2i> grid;
        Outline kept;
        for (const QVector2D& p : sampled) {
            Vec2i g;
            // A point that the grid conversion refuses is dropped from both lists, which keeps
            // grid[i] the grid position of kept[i].
            if (GridCoordinate::toGrid(p, kTagGridScale, g)) {
                grid.push_back(g);
                kept.push_back(p);
            }
        }
        // Skipped before either list grows, so outlines and outlinesInt stay parallel and every
        // stored outline has at least three points, which the closing of the walls relies on.
        if (kept.size() < 3)
            continue;
        outlines.push_back(kept);
        outlinesInt.push_back(grid);
    }

    // The caps' corners must be outline points, so that caps and walls share
    // every edge; a corner made where outlines cross has no owner.
    QHash<quint64, QPair<int, int>> owners;
    // Maps a grid position back to its loop and point. When several points share a position, the
    // last one inserted becomes the owner.
    for (size_t k = 0; k < outlinesInt.size(); ++k)
        for (size_t l = 0; l < outlinesInt[k].size(); ++l)
            owners.insert(gridKey(outlinesInt[k][l]), qMakePair(int(k), int(l)));
    Triangulate triangulator(kTagGridScale, false);
    triangulator.triangulatePaths(outlines, true);
    std::vector<Vec2i> corners;
    triangulator.getTriIntPnts(kTagInsideMask, corners);
    pointOwner.clear();
    outlineTriangles.clear();
    // Each cap corner gets its own id, even when triangles share a point. A triangle with an
    // unowned corner is left out whole; ids already given to it stay in pointOwner unused. If the
    // second triangle fails at its third corner, ids 3 and 4 are idle and the next triangle takes
    // 5, 6 and 7.
    for (size_t t = 0; t + 2 < corners.size(); t += 3) {
        int index[3];
        bool owned = true;
        for (int c = 0; c < 3 && owned; ++c) {
            const auto found = owners.constFind(gridKey(corners[t + size_t(c)]));
            owned = found != owners.constEnd();
            if (owned) {
                index[c] = int(pointOwner.size());
                pointOwner.insert(index[c], found.value());
            }
        }
        if (!owned)
            continue;
        outlineTriangles.insert(outlineTriangles.end(), index, index + 3);
    }
}

// Gathers the placement from the current view and hands it to the overload that does the work. The
// view rotation is passed as a pointer into the view state, not as a copy.
void TagMeshBuilder::buildTagMesh(QVector<QVector3D>& corners)
{
    ViewStatePort* view = ViewStatePort::instance();
    Placement placement;
    if (view->isHoverModel)
        placement.model = view->hoveredModel;
    placement.point = view->pickPoint;
    placement.normal = view->pickNormal;
    placement.viewRotation = &view->viewRotateMatrix;
    PictureLayerListModel* designer = PictureLayerListModel::getInstance();
    // Never the layer itself: the preview builds on the render thread.
    placement.height = designer->previewLayerHeight();
    buildTagMesh(placement, corners);
}

void TagMeshBuilder::buildTagMesh(const Placement& placement, QVector<QVector3D>& corners)
{
    // Cleared before any check, so every early return leaves an empty mesh rather than the
    // previous one.
    corners.clear();
    Model* model = placement.model;
    if (!model)
        return;
    // Own mutex first, then the model's. Code that takes both must keep this order, or two threads
    // can block each other. The model stays locked because wrapping reads its mesh.
    QMutexLocker lock(&mutex_);
    QMutexLocker modelLock(&model->_m_mutex);
    const QVector3D origin(model->_m_position.x(), model->_m_position.y(), model->_m_position.z() + model->_m_lift);
    // From here on, coordinates are relative to the model's position and lift, and the finished
    // corners stay so: the origin is not added back.
    const QVector3D local = placement.point - origin;
    std::vector<std::vector<QVector3D>> lower, upper;
    // 0.99 is about 8 degrees from the vertical, for faces pointing up or down. There the
    // horizontal direction derived from the normal nearly vanishes, so the drawing is laid flat
    // instead of wrapped.
    if (std::abs(double(placement.normal.z())) > 0.99) {
        if (!flatCorners_(placement, local, lower, upper))
            return;
    } else if (!wrapCorners_(placement, local, lower, upper)) {
        return;
    }
    assemble_(lower, upper, corners);
}

bool TagMeshBuilder::flatCorners_(const Placement& placement, const QVector3D& local,
                                  std::vector<std::vector<QVector3D>>& lower,
                                  std::vector<std::vector<QVector3D>>& upper) const
{
    const QMatrix4x4 rotation = placement.viewRotation ? *placement.viewRotation : QMatrix4x4();
    // Takes the screen's up direction back through the view rotation. Only its x and y are used
    // for the turn, so the drawing spins within the horizontal plane and reads upright to the
    // viewer.
    const QVector4D up = rotation.inverted() * QVector4D(0, 1, 0, 0);
    const QQuaternion turn = QQuaternion::rotationTo(QVector3D(0, 1, 0), QVector3D(up.x(), up.y(), 0));
    const QVector3D lift(0, 0, placement.height);
    for (const Outline& outline : outlines) {
        std::vector<QVector3D> low, high;
        for (const QVector2D& p : outline) {
            const QVector3D w = turn.rotatedVector(QVector3D(p.x() - cx, p.y() - cy, 0)) + local;
            // The height is applied both ways, so the solid is twice that thick and half sunk: a
            // height of 0.5 reaches from 0.5 below the picked point to 0.5 above it.
            low.push_back(w - lift);
            high.push_back(w + lift);
        }
        lower.push_back(low);
        upper.push_back(high);
    }
    return true;
}

// Both sides must have the loop and point counts of outlines, because the owner pairs index
// straight into them.
void TagMeshBuilder::assemble_(const std::vector<std::vector<QVector3D>>& lower,
                               const std::vector<std::vector<QVector3D>>& upper, QVector<QVector3D>& corners) const
{
    auto cornerOf = [this](const std::vector<std::vector<QVector3D>>& side, int index) {
        const QPair<int, int> owner = pointOwner.value(index);
        return side[size_t(owner.first)][size_t(owner.second)];
    };
    for (size_t t = 0; t + 2 < outlineTriangles.size(); t += 3)
        for (int c = 0; c < 3; ++c)
            corners.append(cornerOf(upper, outlineTriangles[t + size_t(c)]));
    // The lower cap uses the same triangles with their corners in reverse order, so that it faces
    // away from the upper one.
    for (size_t t = 0; t + 2 < outlineTriangles.size(); t += 3)
        for (int c = 2; c >= 0; --c)
            corners.append(cornerOf(lower, outlineTriangles[t + size_t(c)]));
    for (size_t k = 0; k < upper.size(); ++k) {
        std::vector<QVector3D> top = upper[k], bottom = lower[k];
        // Repeating the first point closes the ring; without it the wall between the last and
        // first points would be left open. The normals returned with the wall vertices are not
        // used.
        top.push_back(top.front());
        bottom.push_back(bottom.front());
        std::vector<QVector3D> vertices, normals;
        printerHelper::triangulateBetweenPaths(top, bottom, vertices, normals);
        for (const QVector3D& v : vertices)
            corners.append(v);
    }
}

namespace {

// The triangles of a model turned or scaled but not baked yet, as the view
// draws them (the model's translation aside), that cross the height.
void placedTrisAtHeight(Model* model, const QMatrix4x4& linear, float height, std::vector<SliceTri*>& out)
{
    // Slack for triangles that just touch the plane: one reaching up to z = 2 still counts at
    // height 2.0001 but not at 2.001.
    constexpr float reach = 0.0002f;
    MeshIterator walk(&model->_m_mesh);
    QVector3D v[3];
    while (walk.nextLiveTriangle(v)) {
        for (QVector3D& corner : v)
            corner = linear.map(corner);
        const float low = std::min({v[0].z(), v[1].z(), v[2].z()});
        const float high = std::max({v[0].z(), v[1].z(), v[2].z()});
        if (!(low - reach < height && height < high + reach))
            continue;
        // Allocated here and owned by whoever receives the list. The normal is computed from the
        // mapped corners, since an uneven scale would tilt a stored one.
        auto* tri = new SliceTri;
        std::copy(v, v + 3, tri->corners);
        tri->normal = QVector3D::normal(v[0], v[1], v[2]);
        out.push_back(tri);
    }
}

} // namespace

// Returns the contours of the model cut at this height, cutting anew only when the model, height,
// triangle count, box or linear matrix differs from the last cut. The reference points into
// section_ and its contents change at the next cut, so it must be used while mutex_ is still held.
const std::vector<TagMeshBuilder::Outline>& TagMeshBuilder::sectionAt_(Model* model, float height)
{
    QVector3D boxMin, boxMax;
    model->_m_mesh.boundingBox(&boxMin, &boxMax);
    const qint64 triangles = model->_m_mesh.indexCount();
    // A turn or scale the user gave the model stays out of its vertices
    // until some edit bakes it; the section must be of the model as shown.
    QMatrix4x4 linear;
    model->getLinearMatrix(linear);
    if (section_.model == model->_m_serial && section_.height == height && section_.triangles == triangles
        && section_.boxMin == boxMin && section_.boxMax == boxMax && section_.linear == linear)
        return section_.contours;
    std::vector<SliceTri*> crossing;
    if (linear.isIdentity())
        model->getTrisAtHeight(height, 0, crossing);
    else
        placedTrisAtHeight(model, linear, height, crossing);
    LayerSlicer slicer;
    LayerSlicerPara para;
    // Hands the crossing triangles over to the slicer for deletion; nothing here frees them
    // afterwards.
    para.deleteTris = true;
    slicer.slice(crossing, height, 0, para);
    // Counts real cuts only; calls answered from the stored section return before this.
    ++sectionCuts;
    section_ = Section{model->_m_serial, height, triangles, boxMin, boxMax, linear, slicer.contours};
    for (Outline& contour : section_.contours)
        printerHelper::removeClosePoints2f(contour, kCleanTolerance);
    return section_.contours;
}

namespace {

// Walks from the start point along the contour, one way, until the walked
// length reaches the design's half width or the walk comes round again.
template <typename Step>
void walkContour(const std::vector<QVector2D>& c, int first, int stop, const QVector3D& start, double firstLength,
                 double halfWidth, float z, const QVector3D& n, const QVector3D& up, const QVector3D& t0, Step step,
                 std::vector<QVector3D>& points, std::vector<double>& lengths, std::vector<QVector3D>& normals,
                 std::vector<QVector3D>& ups)
{
    // Segment k runs from points[k] to points[k + 1] with lengths[k], normals[k] and ups[k].
    // Points therefore end up one longer than the other lists, through the push after the loop.
    points = {start};
    lengths = {firstLength};
    normals = {n};
    ups = {up};
    double walked = firstLength;
    int cur = first;
    int next = step(first);
    while (next != stop && halfWidth > walked) {
        const QVector2D along = step.direction(c, cur, next);
        // The picked normal and up vector are turned by the angle between the picked edge and this
        // segment. The slope at the picked point is thus carried along the whole walk, not read
        // again from the mesh.
        const QQuaternion turn = QQuaternion::rotationTo(t0, QVector3D(along, 0));
        const double length = double(along.length());
        points.push_back(QVector3D(c[size_t(cur)], z));
        lengths.push_back(length);
        normals.push_back(turn.rotatedVector(n));
        ups.push_back(turn.rotatedVector(up));
        walked += length;
        cur = next;
        next = step(next);
    }
    points.push_back(QVector3D(c[size_t(cur)], z));
}

// The walk goes against the contour's order, yet direction still points along it. It is compared
// with the picked edge, which also runs forward; a reversed vector would turn the normals by half
// a circle on a straight wall.
struct BackwardStep
{
    int n;
    int operator()(int i) const { return printerHelper::prevCyclicIndex(i, n); }
    QVector2D direction(const std::vector<QVector2D>& c, int cur, int next) const
    {
        return c[size_t(cur)] - c[size_t(next)];
    }
};

struct ForwardStep
{
    int n;
    int operator()(int i) const { return printerHelper::nextCyclicIndex(i, n); }
    QVector2D direction(const std::vector<QVector2D>& c, int cur, int next) const
    {
        return c[size_t(next)] - c[size_t(cur)];
    }
};

} // namespace

bool TagMeshBuilder::wrapCorners_(const Placement& placement, const QVector3D& local,
                                  std::vector<std::vector<QVector3D>>& lower,
                                  std::vector<std::vector<QVector3D>>& upper)
{
    const std::vector<Outline>& contours = sectionAt_(placement.model, local.z());
    const QVector2D q(local.x(), local.y());
    double best = 1e9;
    const Outline* contour = nullptr;
    int f = -1;
    QVector2D s;
    for (const Outline& c : contours) {
        const int m = int(c.size());
        for (int l = 0; l < m && m > 1; ++l) {
            const QVector2D a = c[size_t(l)], b = c[size_t(printerHelper::nextCyclicIndex(l, m))];
            // Cheap box test with a 0.1 margin before the exact distance. It also limits how far
            // the pick may lie from the section: if no edge passes, there is no contour and the
            // wrap fails.
            const bool near = q.x() >= std::min(a.x(), b.x()) - 0.1f && q.x() <= std::max(a.x(), b.x()) + 0.1f
                              && q.y() >= std::min(a.y(), b.y()) - 0.1f && q.y() <= std::max(a.y(), b.y()) + 0.1f;
            if (!near)
                continue;
            QVector2D closest;
            const double d = printerHelper::distancePointToSegment2f(q, a, b, closest);
            if (d < best) {
                best = d;
                contour = &c;
                f = l;
                s = closest;
            }
        }
    }
    if (!contour)
        return false;
    const std::vector<QVector2D>& c = *contour;
    const int m = int(c.size());
    const int e1 = printerHelper::nextCyclicIndex(f, m);
    const QVector3D n = placement.normal;
    const QVector3D t0(c[size_t(e1)] - c[size_t(f)], 0);
    // Horizontal direction along the surface. For the normal (0.6, 0, 0.8) it is (0, -0.6, 0), and
    // its product with the normal is (-0.48, 0, 0.36), of length 0.6, which normalizes to (-0.8,
    // 0, 0.6).
    const QVector3D side = QVector3D::crossProduct(n, QVector3D(0, 0, 1));
    // Unit length whatever the slope: the design's y is millimetres along
    // the surface, so a tag on a sloping face keeps the height it was drawn
    // with instead of shrinking with the face's tilt from the vertical.
    const QVector3D up0 = QVector3D::crossProduct(side, n).normalized();
    const QVector3D start(s, local.z());

    Walk backward, forward;
    // Both walks start at the closest point on the picked edge and leave through opposite ends, so
    // the first length is only the part of that edge up to its end.
    walkContour(c, f, e1, start, double((s - c[size_t(f)]).length()), halfWidth, local.z(), n, up0, t0,
                BackwardStep{m}, backward.points, backward.lengths, backward.normals, backward.ups);
    walkContour(c, e1, f, start, double((s - c[size_t(e1)]).length()), halfWidth, local.z(), n, up0, t0,
                ForwardStep{m}, forward.points, forward.lengths, forward.normals, forward.ups);

    const float h = placement.height;
    for (const Outline& outline : outlines) {
        std::vector<QVector3D> low, high;
        for (const QVector2D& p : outline) {
            const double dx = double(p.x() - cx), dy = double(p.y() - cy);
            const Walk& walk = dx < 0 ? backward : forward;
            const double along = std::abs(dx);
            double before = 0.0;
            size_t k = 0;
            // Finds the segment holding this distance. With lengths 2, 3 and 4 and a distance of
            // 4, the first is passed, before becomes 2 and k is 1, so t is (4 - 2) / 3, about
            // 0.67.
            while (k < walk.lengths.size() && before + walk.lengths[k] < along)
                before += walk.lengths[k++];
            // The design is wider than the walked contour.
            if (k == walk.lengths.size())
                return false;
            // The first length is zero when the closest point is a contour corner; the check
            // avoids dividing zero by zero for a point on the drawing's centre line.
            const double t = walk.lengths[k] > 0.0 ? (along - before) / walk.lengths[k] : 0.0;
            // The design's x has become distance along the contour; its y is added along the
            // segment's up vector, and the height then offsets the point both ways along the
            // segment's normal.
            const QVector3D at = walk.points[k] + (walk.points[k + 1] - walk.points[k]) * float(t)
                                 + float(dy) * walk.ups[k];
            low.push_back(at - h * walk.normals[k]);
            high.push_back(at + h * walk.normals[k]);
        }
        lower.push_back(low);
        upper.push_back(high);
    }
    return true;
}
