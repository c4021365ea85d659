// The plane section, its hatching and its outline.
#include "layout/ModelPreViewJob.h"

#include <QMutexLocker>
#include <QVector>

#include <algorithm>
#include <cmath>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/PathContainment.h"
#include "core/PathUtils.h"
#include "geometry/PlaneSection.h"
#include "geometry/PolygonOffsetter.h"

namespace {

// Work units: 1/200 mm, so crossings compare exactly.
constexpr double unitsPerMm = 200.0;
// 0.4 mm between hatch lines.
constexpr int stripeStep = 80;

// Truncation is toward zero, so 0.123 mm (24.6 units) becomes 24 and -0.123 mm becomes -24.
int toUnits(float c)
{
    return int(std::trunc(double(c) * unitsPerMm));
}

float toMm(int n)
{
    return float(double(n) / unitsPerMm);
}

// The corner in the plane frame (u, v, height along the axis).
QVector3D toPlaneFrame(const QVector3D& p, int axis)
{
    // The swaps are cyclic, so the frame stays right-handed and a loop's winding means the same
    // for the three axes. toWorld_ undoes this mapping; the two must change together.
    switch (axis) {
    case 0:
        return QVector3D(p.y(), p.z(), p.x());
    case 1:
        return QVector3D(p.z(), p.x(), p.y());
    default:
        return p;
    }
}

// Turns the corners cyclically (keeping the winding) so that the middle one
// lies between the other two in height, as the triangle cut expects.
void putMedianInMiddle(QVector3D tri[3])
{
    // Two turns are enough: heights 2, 1, 3 become 1, 3, 2 and then 3, 2, 1, where the middle
    // corner is the median. Swapping two corners instead would flip the winding.
    for (int turn = 0; turn < 3; ++turn) {
        const float a = tri[0].z(), b = tri[1].z(), c = tri[2].z();
        if ((a <= b && b <= c) || (c <= b && b <= a))
            return;
        std::rotate(tri, tri + 1, tri + 3);
    }
}

// Rounds down for negative a as well, where plain division rounds toward zero: with b = 80, -1
// gives -1 and -81 gives -2. b must be positive.
int floorDiv(int a, int b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

int ceilDiv(int a, int b)
{
    return -floorDiv(-a, b);
}

// Evenly spaced lines of constant u, in work units. A count of 0 means there are none, and
// position is meant for indices 0 to count - 1.
struct Stripes
{
    int first = 0;
    int count = 0;
    int position(int i) const { return first + stripeStep * i; }
};

void addEdgeCrossings(const Vec2i& from, const Vec2i& to, const Stripes& stripes,
                      std::vector<std::vector<StripeCrossing>>& crossings)
{
    // An edge of constant u runs along the stripes and has no single crossing; its neighbours
    // report the shared vertices if a stripe lies there.
    if (from.x == to.x || stripes.count == 0)
        return;
    const bool rising = from.x < to.x;
    // Ordering the ends by u makes the interpolation independent of the edge's direction, so an
    // edge shared by two loops yields the same v in both. The direction survives in rising.
    const Vec2i& low = rising ? from : to;
    const Vec2i& high = rising ? to : from;
    const int lo = low.x, hi = high.x;
    // First and last stripe within the edge, clamped to the existing ones. With first = 0, an edge
    // from u = 100 to 250 gives l = 2 and k = 3, the stripes at 160 and 240.
    int l = std::max(0, ceilDiv(lo - stripes.first, stripeStep));
    int k = std::min(stripes.count - 1, floorDiv(hi - stripes.first, stripeStep));
    if (l > k)
        return;
    // A stripe exactly on an end takes the vertex's own v and is marked as an endpoint, which
    // mergeVertexCrossings relies on. Taking it out of the range keeps the loop below from
    // reporting it again.
    if (stripes.position(l) == lo) {
        crossings[size_t(l)].push_back({true, rising, low.y});
        ++l;
    }
    if (k >= l && stripes.position(k) == hi) {
        crossings[size_t(k)].push_back({true, rising, high.y});
        --k;
    }
    for (int m = l; m <= k; ++m) {
        const double t = double(stripes.position(m) - lo) / double(hi - lo);
        // From (100, 10) to (220, 31), the stripe at 160 has t = 0.5 and v = 20.5, cut to 20.
        const int v = int(std::trunc(double(low.y) + double(high.y - low.y) * t));
        crossings[size_t(m)].push_back({false, rising, v});
    }
}

// Where the stripe runs through a loop vertex the two edges meeting there
// both report it: a vertex the outline passes through keeps one crossing,
// a turning point in u keeps both.
void mergeVertexCrossings(std::vector<StripeCrossing>& c)
{
    // Needs the crossings sorted by v, since it looks for partners just among neighbours of equal
    // v. It walks from the back, and erasing at j moves the entry at i down one place, hence the
    // extra step of i. A doubled crossing left in the list would upset the depth count in
    // hatchLines_.
    int i = int(c.size()) - 1;
    while (i >= 0) {
        if (!c[size_t(i)].endpoint) {
            --i;
            continue;
        }
        int j = i - 1;
        while (j >= 0 && c[size_t(j)].v == c[size_t(i)].v) {
            if (c[size_t(j)].endpoint && c[size_t(j)].rising == c[size_t(i)].rising) {
                c.erase(c.begin() + j);
                --i;
            }
            --j;
        }
        i = j >= 0 ? j : i - 1;
    }
}

} // namespace

// Channels are written as 0 to 255 and scaled to 0 to 1. An axis other than 0 or 1 gets the z
// colour.
QVector3D ModelPreViewJob::axisColour(int axis)
{
    switch (axis) {
    case 0:
        return QVector3D(227, 63, 30) / 255.0f;
    case 1:
        return QVector3D(78, 238, 174) / 255.0f;
    default:
        return QVector3D(78, 174, 238) / 255.0f;
    }
}

std::vector<ModelPreViewJob::IntLoop> ModelPreViewJob::sectionMesh_(const SectionSource& source,
                                                                    float value)
{
    // The triangles are relative to the model's position, so the plane is moved into their frame
    // rather than each corner into the world.
    const float height = value - source.position[axis_];
    QVector<SectionSeg> segs;
    for (size_t t = 0; t + 2 < source.triangles.size(); t += 3) {
        QVector3D tri[3];
        for (int i = 0; i < 3; ++i)
            tri[i] = toPlaneFrame(source.triangles[t + size_t(i)], axis_);
        const float lo = std::min({tri[0].z(), tri[1].z(), tri[2].z()});
        const float hi = std::max({tri[0].z(), tri[1].z(), tri[2].z()});
        // A triangle that touches the plane with a corner or an edge is still handed on, as the
        // comparison is strict.
        if (height < lo || height > hi)
            continue;
        putMedianInMiddle(tri);
        PlaneSection::sliceTriangle(tri, height, segs);
    }
    std::vector<IntLoop> loops;
    // A plane that misses the mesh returns an empty list, which hatchSection_ takes as nothing to
    // draw.
    if (segs.isEmpty())
        return loops;
    std::vector<std::vector<QVector2D>> paths;
    PlaneSection::segsToStdPaths(segs, paths, QVector2D(0, 0), true);
    std::vector<IntLoop> intPaths;
    // The paths become whole units before they are combined, so the loops returned are in the
    // units the stripes are laid out in.
    for (const std::vector<QVector2D>& path : paths) {
        IntLoop loop;
        loop.reserve(path.size());
        for (const QVector2D& p : path)
            loop.emplace_back(toUnits(p.x()), toUnits(p.y()));
        intPaths.push_back(std::move(loop));
    }
    polygonTool->combineIntPaths(intPaths, 3, false, 0.05);
    polygonTool->getIntResult(loops);
    return loops;
}

// The sign of the area decides the list: counter-clockwise loops are outer, clockwise ones holes,
// and a loop of zero area counts as outer. The key is half the box's perimeter, 14 for a box of 10
// by 4, and a loop nested in another has no larger key. isInsideSection_ depends on both lists
// being sorted by it.
void ModelPreViewJob::splitLoops_(const std::vector<IntLoop>& loops, std::vector<SectionLoop>& outer,
                                  std::vector<SectionLoop>& holes)
{
    for (const IntLoop& loop : loops) {
        SectionLoop s;
        s.points.reserve(loop.size());
        for (const Vec2i& p : loop)
            s.points.emplace_back(toMm(p.x), toMm(p.y));
        s.box = Box2f::fromPoints(s.points);
        s.key = (s.box.maxX - s.box.minX) + (s.box.maxY - s.box.minY);
        (printerHelper::polygonArea(s.points) >= 0 ? outer : holes).push_back(std::move(s));
    }
    const auto byKey = [](const SectionLoop& a, const SectionLoop& b) { return a.key < b.key; };
    std::sort(outer.begin(), outer.end(), byKey);
    std::sort(holes.begin(), holes.end(), byKey);
}

bool ModelPreViewJob::isInsideSection_(const QVector2D& p, const std::vector<SectionLoop>& outer,
                                       const std::vector<SectionLoop>& holes)
{
    const Box2f at = Box2f::fromPoint(p);
    const auto holds = [&](const SectionLoop& loop) {
        return loop.box.contains(at) && printerHelper::pointInPolygon2f(p, loop.points);
    };
    // The list ascends by key, so the first hit is the smallest outer loop around the point.
    const auto container = std::find_if(outer.begin(), outer.end(), holds);
    if (container == outer.end())
        return false;
    for (const SectionLoop& hole : holes) {
        // Holes at least as large as the container surround it and do not empty it. With a ring of
        // key 40, its hole of 20 and an island of 10 in that hole, a point on the island is
        // inside, while one between hole and island is not.
        if (!(hole.key < container->key))
            break;
        if (holds(hole))
            return false;
    }
    return true;
}

void ModelPreViewJob::hatchLines_(const std::vector<IntLoop>& loops, float uMin, float uMax,
                                  std::vector<QVector2D>& lines) const
{
    std::vector<SectionLoop> outer, holes;
    splitLoops_(loops, outer, holes);

    Stripes stripes;
    // The range is widened by 0.1 mm at both ends. For uMin = 0 and uMax = 10 it runs from -20 to
    // 2020 units, which gives 2040 / 80 + 1 = 26 stripes.
    stripes.first = toUnits(float(uMin - 0.1f));
    const int last = toUnits(float(uMax + 0.1f));
    stripes.count = last >= stripes.first ? (last - stripes.first) / stripeStep + 1 : 0;
    std::vector<std::vector<StripeCrossing>> crossings(size_t(stripes.count));
    for (const IntLoop& loop : loops)
        for (size_t j = 0; j < loop.size(); ++j)
            addEdgeCrossings(loop[j], loop[(j + 1) % loop.size()], stripes, crossings);

    for (int s = 0; s < stripes.count; ++s) {
        std::vector<StripeCrossing>& c = crossings[size_t(s)];
        if (c.empty())
            continue;
        // The merge and the walk below both read neighbours as consecutive along the stripe, so
        // sorting has to come first.
        std::sort(c.begin(), c.end(),
                  [](const StripeCrossing& a, const StripeCrossing& b) { return a.v < b.v; });
        mergeVertexCrossings(c);
        const float u = toMm(stripes.position(s));
        const auto emitLine = [&](int va, int vb) {
            lines.emplace_back(u, toMm(va));
            lines.emplace_back(u, toMm(vb));
        };
        const auto check = [&](size_t a, size_t b) {
            const float va = toMm(c[a].v), vb = toMm(c[b].v);
            // No crossing lies between neighbours, so the middle of the span speaks for the whole
            // of it. Spans of 0.1 mm or less are dropped here.
            if (vb > va + 0.1f && isInsideSection_(QVector2D(u, (va + vb) * 0.5f), outer, holes))
                emitLine(c[a].v, c[b].v);
        };
        size_t i = 0;
        while (i < c.size()) {
            size_t next = c.size();
            int depth = 1;
            // Going up in v, a rising crossing enters a counter-clockwise loop and a falling one
            // leaves it. A plain pair is drawn untested. Once loops overlap or nest, spans are
            // tested one by one: rising, rising, falling, falling at 0, 10, 20, 30 checks 0-10,
            // 10-20 and 20-30.
            if (c[i].rising) {
                bool nested = false;
                for (size_t j = i + 1; j < c.size(); ++j) {
                    if (c[j].rising) {
                        ++depth, nested = true;
                        check(j - 1, j);
                    } else if (depth > 1) {
                        --depth;
                        check(j - 1, j);
                    } else {
                        if (nested)
                            check(j - 1, j);
                        else
                            emitLine(c[i].v, c[j].v);
                        next = j + 1;
                        break;
                    }
                }
            } else {
                // A group that opens with a falling crossing has no entry to pair with, so the
                // span before it is tested too, and the roles of rising and falling swap until the
                // depth is used up.
                if (i > 0)
                    check(i - 1, i);
                for (size_t j = i + 1; j < c.size(); ++j) {
                    if (!c[j].rising) {
                        ++depth;
                        check(j - 1, j);
                    } else if (depth > 1) {
                        --depth;
                        check(j - 1, j);
                    } else {
                        check(j - 1, j);
                        next = j + 1;
                        break;
                    }
                }
            }
            // Without a closing crossing, next is still the end of the list and the stripe is
            // finished.
            i = next;
        }
    }
}

// Inverse of toPlaneFrame plus the model's position. The cut axis takes value itself, which is
// already a world coordinate.
QVector3D ModelPreViewJob::toWorld_(const QVector2D& p, const QVector3D& position, float value) const
{
    switch (axis_) {
    case 0:
        return QVector3D(value, p.x() + position.y(), p.y() + position.z());
    case 1:
        return QVector3D(p.y() + position.x(), value, p.x() + position.z());
    default:
        return QVector3D(p.x() + position.x(), p.y() + position.y(), value);
    }
}

void ModelPreViewJob::hatchSection_(int modelId, const std::vector<IntLoop>& loops, float value)
{
    Model* model = ModelSet::getInstance()->getModelById(modelId);
    if (!model || loops.empty())
        return;
    // The u axis of the plane frame, as a model axis.
    const int uAxis = axis_ == 0 ? 1 : axis_ == 1 ? 2 : 0;
    // The box is relative to the model's position, like the loops, so it can bound the stripes
    // directly.
    const float uMin = model->_m_boxMin[uAxis], uMax = model->_m_boxMax[uAxis];
    const QVector3D position = model->_m_position + QVector3D(0, 0, model->_m_lift);
    const QVector3D colour = axisColour(axis_);
    const auto append = [&](QVector<float>& out, const QVector2D& a, const QVector2D& b) {
        for (const QVector2D& end : {a, b}) {
            const QVector3D w = toWorld_(end, position, value);
            out << w.x() << w.y() << w.z() << colour.x() << colour.y() << colour.z();
        }
    };

    std::vector<QVector2D> hatch;
    // Computed before the lock is taken, which keeps the readers waiting just for the copying.
    hatchLines_(loops, uMin, uMax, hatch);
    // Readers of the buffers on the GUI thread take the same lock.
    QMutexLocker lock(&model->_m_mutex);
    // Two slots per axis: axis 1 with slot 1 is index 3. Lines are appended to what the slot
    // holds, hatch in vertices[0] and outline in vertices[1], six floats per line end.
    PreviewSlot& slot = model->_m_previewSlots[axis_ * 2 + slot_];
    for (size_t i = 0; i + 1 < hatch.size(); i += 2)
        append(slot.vertices[0], hatch[i], hatch[i + 1]);
    for (const IntLoop& loop : loops)
        for (size_t j = 0; j < loop.size(); ++j) {
            const Vec2i& a = loop[j];
            const Vec2i& b = loop[(j + 1) % loop.size()];
            append(slot.vertices[1], QVector2D(toMm(a.x), toMm(a.y)), QVector2D(toMm(b.x), toMm(b.y)));
        }
    // Set under the lock and after both buffers are filled, so a reader that holds the lock sees
    // the flag together with complete lines.
    slot.needUpload = true;
}
