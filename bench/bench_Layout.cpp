// Packing time and plate use (covered area over plate area) of the three
// plate layouts, for squares, discs, L and U shapes and a mix of them, set
// against a plain grid of bounding boxes as the floor.
#include <benchmark/benchmark.h>

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "layout/HullLayoutPacker.h"
#include "layout/LayoutRandom.h"
#include "layout/NodeLayoutPacker.h"
#include "layout/SideLayoutPacker.h"

namespace {

using Triangle = std::array<QVector2D, 3>;

// One part as non-overlapping triangles around its own origin, with its bounding box and its
// covered area. The area is summed while triangles are added, so an overlap would be counted twice
// and push plateUse too high.
struct Shape
{
    std::vector<Triangle> triangles;
    QVector2D lo, hi;
    double area = 0.0;
};

// Splits the rectangle along its diagonal and adds its area. It expects x0 < x1 and y0 < y1, and
// leaves lo and hi alone: makeShape sets them once the outline is complete.
void addRect(Shape& s, float x0, float y0, float x1, float y1)
{
    s.triangles.push_back({QVector2D(x0, y0), QVector2D(x1, y0), QVector2D(x1, y1)});
    s.triangles.push_back({QVector2D(x0, y0), QVector2D(x1, y1), QVector2D(x0, y1)});
    s.area += double(x1 - x0) * double(y1 - y0);
}

// grow lengthens the sides but keeps the bars of L and U at 4. With grow 0 the L is 14 x 12 and
// covers 14 * 4 + 4 * 8 = 88 of its 168 box, room that a packer working on bounding boxes cannot
// use.
Shape makeShape(int kind, float grow)
{
    Shape s;
    if (kind == 0) {
        const float h = (8 + 2 * grow) / 2;
        addRect(s, -h, -h, h, h);
    } else if (kind == 1) {
        const float r = (9 + 2 * grow) / 2;
        for (int i = 0; i < 24; ++i) {
            const double a0 = 2 * M_PI * i / 24, a1 = 2 * M_PI * (i + 1) / 24;
            s.triangles.push_back({QVector2D(0, 0), QVector2D(float(r * std::cos(a0)), float(r * std::sin(a0))),
                                   QVector2D(float(r * std::cos(a1)), float(r * std::sin(a1)))});
            // The area of the 24-sided polygon that is packed, slightly less than that of the true
            // circle.
            s.area += 0.5 * r * r * std::sin(a1 - a0);
        }
    } else {
        const float w = (kind == 2 ? 14 : 16) + 2 * grow, d = (kind == 2 ? 12 : 14) + grow, bar = 4;
        const float x0 = -w / 2, y0 = -d / 2;
        addRect(s, x0, y0, x0 + w, y0 + bar);
        // The upright starts above the bottom bar, so the corner is not counted twice.
        addRect(s, x0, y0 + bar, x0 + bar, y0 + d);
        if (kind == 3)
            addRect(s, x0 + w - bar, y0 + bar, x0 + w, y0 + d);
    }
    // An inside-out box, so the first point sets both corners.
    s.lo = QVector2D(1e9f, 1e9f);
    s.hi = -s.lo;
    for (const Triangle& t : s.triangles)
        for (const QVector2D& p : t) {
            s.lo = QVector2D(std::min(s.lo.x(), p.x()), std::min(s.lo.y(), p.y()));
            s.hi = QVector2D(std::max(s.hi.x(), p.x()), std::max(s.hi.y(), p.y()));
        }
    return s;
}

// Kinds: 0 squares, 1 discs, 2 L, 3 U, 4 the four in turn.
const std::vector<Shape>& shapeSet(int kind, int count)
{
    // Filled on first use and kept for the whole run: repeated calls get the same shapes, and the
    // pointers partsOf takes into a set stay valid.
    static std::vector<Shape> cache[5][4];
    // Every count other than 10, 50 and 200 shares the last slot, and a filled slot is returned as
    // it is. A count added to allSets therefore needs a slot of its own here.
    const int slot = count == 10 ? 0 : count == 50 ? 1 : count == 200 ? 2 : 3;
    std::vector<Shape>& set = cache[kind][slot];
    if (set.empty())
        for (int i = 0; i < count; ++i)
            set.push_back(makeShape(kind == 4 ? i % 4 : kind, float(i % 3)));
    return set;
}

// The parts hold pointers to the shapes, not copies: the vector passed in must outlive them and
// must not be resized meanwhile.
std::vector<LayoutPart> partsOf(const std::vector<Shape>& shapes)
{
    std::vector<LayoutPart> parts;
    for (const Shape& s : shapes) {
        LayoutPart part;
        part.boxMin = s.lo;
        part.boxMax = s.hi;
        const Shape* shape = &s;
        part.triangles = [shape](const LayoutTriangleVisitor& visit) {
            for (const Triangle& t : shape->triangles)
                visit(t[0], t[1], t[2]);
            return true;
        };
        parts.push_back(part);
    }
    return parts;
}

const float plates[3][2] = {{120, 68}, {192, 120}, {298, 164}};
constexpr float spacing = 2.0f;

// Matches placements to shapes by index, so out needs an entry for each shape, in the same order.
// Ten squares, all placed on the 120 x 68 plate, give (4 * 64 + 3 * 100 + 3 * 144) / 8160 = 0.12.
double plateUse(const std::vector<Shape>& shapes, const std::vector<LayoutPlacement>& out, float w, float d)
{
    double covered = 0.0;
    for (size_t i = 0; i < shapes.size(); ++i)
        if (out[i].status == LayoutPlacement::Placed)
            covered += shapes[i].area;
    return covered / (double(w) * d);
}

void report(benchmark::State& state, const std::vector<Shape>& shapes, const std::vector<LayoutPlacement>& out,
            float w, float d)
{
    int placed = 0;
    for (const LayoutPlacement& p : out)
        placed += p.status == LayoutPlacement::Placed ? 1 : 0;
    state.counters["placed"] = placed;
    state.counters["plateUse"] = plateUse(shapes, out, w, d);
}

// Times one packer on the case the arguments name (shape kind, part count,
// plate index) and reports how the last run used the plate. runOnce gets
// the parts, the plate's width and depth and the placements to fill.
template <typename RunOnce>
void timePacker(benchmark::State& state, RunOnce runOnce)
{
    const std::vector<Shape>& shapes = shapeSet(int(state.range(0)), int(state.range(1)));
    const float w = plates[state.range(2)][0], d = plates[state.range(2)][1];
    const std::vector<LayoutPart> parts = partsOf(shapes);
    std::vector<LayoutPlacement> out;
    for (auto _ : state)
        runOnce(parts, w, d, out);
    report(state, shapes, out, w, d);
}

void sideAndCentre(benchmark::State& state)
{
    timePacker(state, [](const std::vector<LayoutPart>& parts, float w, float d, std::vector<LayoutPlacement>& out) {
        // Built inside the timed call, so each iteration starts with a new generator and packer,
        // and their construction counts in the time.
        LayoutRandom random;
        SideLayoutPacker packer({SideLayoutPacker::centered, w, d, spacing}, random);
        packer.run(parts, out);
    });
}

void hullPacking(benchmark::State& state)
{
    timePacker(state, [](const std::vector<LayoutPart>& parts, float w, float d, std::vector<LayoutPlacement>& out) {
        HullLayoutPacker::Settings s;
        // The plate is centred on the origin, as in plainGrid: 120 x 68 spans -60 to 60 and -34 to
        // 34.
        s.plateMinX = -w / 2, s.plateMinY = -d / 2, s.plateMaxX = w / 2, s.plateMaxY = d / 2;
        s.machineWidth = w, s.machineDepth = d;
        s.spacing = spacing;
        LayoutRandom random;
        HullLayoutPacker packer(s, random);
        packer.run(parts, out);
    });
}

void nodePacking(benchmark::State& state)
{
    timePacker(state, [](const std::vector<LayoutPart>& parts, float w, float d, std::vector<LayoutPlacement>& out) {
        NodeLayoutPacker::Settings s;
        s.plateMinX = -w / 2, s.plateMinY = -d / 2, s.plateMaxX = w / 2, s.plateMaxY = d / 2;
        s.machineDepth = d;
        s.spacing = spacing;
        s.tryCount = 3;
        NodeLayoutPacker packer(s);
        packer.run(parts, out);
    });
}

// The floor: bounding boxes in rows, in the given order, spacing apart.
void plainGrid(benchmark::State& state)
{
    const std::vector<Shape>& shapes = shapeSet(int(state.range(0)), int(state.range(1)));
    const float w = plates[state.range(2)][0], d = plates[state.range(2)][1];
    std::vector<LayoutPlacement> out;
    for (auto _ : state) {
        out.assign(shapes.size(), LayoutPlacement());
        // x is the left edge of the next box and y the top of the current row; rows fill from the
        // top of the plate downwards.
        float x = -w / 2, y = d / 2, rowDepth = 0;
        for (size_t i = 0; i < shapes.size(); ++i) {
            const QVector2D size = shapes[i].hi - shapes[i].lo;
            if (x + size.x() > w / 2) {
                x = -w / 2;
                y -= rowDepth + spacing;
                rowDepth = 0;
            }
            // Checked after the wrap, so the width test catches a box wider than the whole plate.
            // The first box that does not fit ends the run, even if a smaller one later would.
            if (y - size.y() < -d / 2 || x + size.x() > w / 2)
                break;
            out[i].status = LayoutPlacement::Placed;
            // Moves the box's top left corner to (x, y): the first square, from -4 to 4, goes to
            // (-56, 30) on the 120 x 68 plate.
            out[i].position = QVector2D(x - shapes[i].lo.x(), y - shapes[i].hi.y());
            x += size.x() + spacing;
            rowDepth = std::max(rowDepth, size.y());
        }
        benchmark::DoNotOptimize(out.data());
    }
    report(state, shapes, out, w, d);
}

// 5 kinds, 4 counts and 3 plates make 60 cases for each benchmark. The plate value indexes plates,
// and 500 squares cover more than even the largest plate, so there the placed counter stays below
// the part count.
void allSets(benchmark::internal::Benchmark* b)
{
    for (int kind = 0; kind < 5; ++kind)
        for (int count : {10, 50, 200, 500})
            for (int plate = 0; plate < 3; ++plate)
                b->Args({kind, count, plate});
    b->ArgNames({"kind", "parts", "plate"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(plainGrid)->Apply(allSets);
BENCHMARK(sideAndCentre)->Apply(allSets);
BENCHMARK(hullPacking)->Apply(allSets);
BENCHMARK(nodePacking)->Apply(allSets);

} // namespace

BENCHMARK_MAIN();
