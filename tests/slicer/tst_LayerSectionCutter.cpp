/*
 * Cuts small generated meshes with LayerSectionCutter and compares the contours, and the measured
 * area and volume, with values worked out by hand. Elements builds and owns the meshes and keeps
 * the list of slicer elements that point at them, measuredLayer describes the plane, and cut()
 * turns the two into a section. Outer contours have a positive polygon area and holes a negative
 * one, so sectionArea gets the net area by plain addition. The last test needs no mesh and hands
 * outlines straight to clipContourToPlatform.
 */
#include "core/ElementMesh.h"
#include "core/PathUtils.h"
#include "slicer/LayerSectionCutter.h"
#include "slicer/SlicerElement.h"
#include "../support/MeshGenerators.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

// The cutter on its own: elements and a layer in, contours and figures out,
// checked against the exact areas of the shapes cut.

using Cutter = LayerSectionCutter;
using MeshGenerators::TriangleList;

Q_DECLARE_METATYPE(TriangleList)
Q_DECLARE_METATYPE(Cutter::Path)

namespace {

// The elements of one cut, each over a mesh binned for cuts along z.
struct Elements
{
    // Each SlicerElement keeps a bare pointer to its mesh. Holding the meshes by unique_ptr keeps
    // their addresses fixed while the vector grows, and they have to live as long as `list` is in
    // use.
    std::vector<std::unique_ptr<ElementMesh>> meshes;
    // add() returns a reference into this vector, so it holds good only until the next add(),
    // which may reallocate.
    std::vector<SlicerElement> list;

    SlicerElement& add(const TriangleList& triangles, int kind = SlicerElement::model,
                       const QVector3D& position = QVector3D())
    {
        // Splitting at the very end leaves nothing over, so the mesh is built from the first part
        // alone.
        return add(triangles, triangles.size(), kind, position);
    }

    // The triangles from `split` on go into a second element of the mesh,
    // as a large model's do once its first element is full.
    SlicerElement& add(const TriangleList& triangles, size_t split, int kind = SlicerElement::model,
                       const QVector3D& position = QVector3D())
    {
        meshes.push_back(std::make_unique<ElementMesh>());
        ElementMesh& mesh = *meshes.back();
        // `split` counts points, three to a triangle. It has to be a multiple of 3, or one
        // triangle would be torn between the two elements.
        MeshGenerators::addTo(mesh, TriangleList(triangles.begin(), triangles.begin() + ptrdiff_t(split)));
        if (split < triangles.size()) {
            // The rest is built as a mesh of its own and its elements are appended whole, which is
            // what keeps the two groups of triangles in separate elements.
            ElementMesh rest;
            MeshGenerators::addTo(rest, TriangleList(triangles.begin() + ptrdiff_t(split), triangles.end()));
            mesh.appendElementsFrom(rest);
        }
        // Runs after the append, so that it sees the triangles of both elements.
        mesh.preProcessSlicer(2, 0.5);
        SlicerElement e;
        e.mesh = &mesh;
        e.kind = kind;
        e.position = position;
        // The box comes from the mesh alone and does not include `position`, which the element
        // carries separately.
        mesh.boundingBox(&e.boxMin, &e.boxMax);
        list.push_back(e);
        return list.back();
    }
};

Cutter::Layer measuredLayer(float z, const Cutter::Plate& plate = std::nullopt, float thickness = 0.1f)
{
    // The layer index keeps its default; the edge compensation test, which depends on it, sets it
    // afterwards.
    Cutter::Layer layer;
    layer.z = z;
    layer.thickness = thickness;
    layer.measure = true;
    layer.plate = plate;
    return layer;
}

double sectionArea(const Cutter::Section& section)
{
    // A 10 mm square with a 6 mm hole gives 100 + (-36) = 64.
    double area = 0.0;
    for (const Cutter::Contour& c : section.contours)
        area += printerHelper::polygonArea(c.points);
    return area;
}

// A 10 mm cube on z = 0 whose +x side is a fan of four triangles around its
// centre (5, 0, 5): the cut at z = 5 meets that vertex exactly, and two fan
// triangles cross the plane there.
TriangleList cubeWithFannedSide()
{
    const auto p = [](float x, float y, float z) { return QVector3D(x, y, z); };
    TriangleList out;
    // Corners run counter-clockwise as seen from outside, so the faces point outwards: the bottom
    // quad's first two edges, along +y and then +x, have their cross product along -z.
    MeshGenerators::addQuad(out, p(-5, -5, 0), p(-5, 5, 0), p(5, 5, 0), p(5, -5, 0));
    MeshGenerators::addQuad(out, p(-5, -5, 10), p(5, -5, 10), p(5, 5, 10), p(-5, 5, 10));
    MeshGenerators::addQuad(out, p(-5, -5, 0), p(5, -5, 0), p(5, -5, 10), p(-5, -5, 10));
    MeshGenerators::addQuad(out, p(5, 5, 0), p(-5, 5, 0), p(-5, 5, 10), p(5, 5, 10));
    MeshGenerators::addQuad(out, p(-5, 5, 0), p(-5, -5, 0), p(-5, -5, 10), p(-5, 5, 10));
    const QVector3D side[4] = {p(5, -5, 0), p(5, 5, 0), p(5, 5, 10), p(5, -5, 10)};
    const QVector3D centre = p(5, 0, 5);
    // The modulo closes the fan, joining corner 3 back to corner 0. Triangles 0 and 2 (below and
    // above the centre) touch the plane z = 5 at the centre alone; triangles 1 and 3 span z = 0 to
    // 10 and are the two that cross it.
    for (int i = 0; i < 4; ++i)
        out.insert(out.end(), {side[i], side[(i + 1) % 4], centre});
    return out;
}

// The section of MeshGenerators::sphere at height h above its centre: a
// regular polygon, one corner on each meridian, whose radius runs linearly
// between the two rings around h.
double uvSphereSectionArea(float radius, int stacks, int slices, double h)
{
    // Walks the bands from the top pole down. A height exactly on a ring fits both neighbouring
    // bands, and the upper one answers first; both give the same radius there.
    for (int i = 0; i < stacks; ++i) {
        const double upper = M_PI * i / stacks, lower = M_PI * (i + 1) / stacks;
        const double zUpper = radius * std::cos(upper), zLower = radius * std::cos(lower);
        if (h > zUpper || h < zLower)
            continue;
        // t is 0 on the upper ring and 1 on the lower. The radius is interpolated along the flat
        // facet and not taken from the true sphere, because the mesh is what gets cut.
        const double t = (zUpper - h) / (zUpper - zLower);
        const double r = radius * std::sin(upper) + t * radius * (std::sin(lower) - std::sin(upper));
        // A regular polygon with n corners at radius r is n triangles of area r * r * sin(2 pi /
        // n) / 2.
        return slices / 2.0 * r * r * std::sin(2 * M_PI / slices);
    }
    // Heights above the top pole or below the bottom one have no section.
    return 0.0;
}

} // namespace

class tst_LayerSectionCutter : public QObject
{
    Q_OBJECT
private slots:
    void sectionAreaOfKnownShapes_data();
    void sectionAreaOfKnownShapes();
    void everyElementOfTheMeshIsCut_data();
    void everyElementOfTheMeshIsCut();
    void contoursNameTheirElementAndGroup();
    void areaCountsOnlyWhatLiesOnThePlate_data();
    void areaCountsOnlyWhatLiesOnThePlate();
    void edgeCompensationMovesTheOutline_data();
    void edgeCompensationMovesTheOutline();
    void contourClippedToThePlate_data();
    void contourClippedToThePlate();
};

void tst_LayerSectionCutter::sectionAreaOfKnownShapes_data()
{
    QTest::addColumn<TriangleList>("triangles");
    QTest::addColumn<QVector3D>("position");
    QTest::addColumn<float>("z");
    QTest::addColumn<double>("area");
    QTest::addColumn<int>("contours");
    const TriangleList cube = MeshGenerators::cube(QVector3D(-5, -5, 0), 10);
    QTest::newRow("cube") << cube << QVector3D() << 2.5f << 100.0 << 1;
    // Raised by 3 the cube spans z = 3 to 13, so the plane at 10 meets its inside; without the
    // position it would just graze the top face.
    QTest::newRow("cube placed up and aside") << cube << QVector3D(12, -7, 3) << 10.0f << 100.0 << 1;
    QTest::newRow("plane through a vertex of two triangles") << cubeWithFannedSide() << QVector3D() << 5.0f << 100.0
                                                             << 1;
    const TriangleList sphere = MeshGenerators::sphere(10, 48, 96, QVector3D(0, 0, 10));
    QTest::newRow("sphere near its equator") << sphere << QVector3D() << 11.3f << uvSphereSectionArea(10, 48, 96, 1.3)
                                             << 1;
    // At 9 above the centre the band between 22.5 and 26.25 degrees is met at t = 0.884, so r is
    // 4.354 and the area 59.51. A true circle would have 59.69, which is outside the tolerance of
    // one in a thousand.
    QTest::newRow("sphere near its pole") << sphere << QVector3D() << 19.0f << uvSphereSectionArea(10, 48, 96, 9.0)
                                          << 1;
    const TriangleList hollowCube = MeshGenerators::joined(
        cube, MeshGenerators::insideOut(MeshGenerators::cube(QVector3D(-3, -3, 2), 6)));
    // The cavity spans z = 2 to 8, so the plane at 5 meets both shells: 100 - 36 = 64, in an
    // outline and a hole.
    QTest::newRow("cube with a cavity") << hollowCube << QVector3D() << 5.0f << 64.0 << 2;
    QTest::newRow("above the cube") << cube << QVector3D() << 10.5f << 0.0 << 0;
    // Two closed shells that never meet, a tenth of a micrometre apart:
    // apart in the section's points, but on one grid line of the rebuild,
    // where their facing sides overlap. A mesh being closed and free of
    // crossings does not spare a layer the rebuild.
    const TriangleList hairApart = MeshGenerators::joined(MeshGenerators::cube(QVector3D(-4.9967f, -5, 0), 5),
                                                          MeshGenerators::cube(QVector3D(0.0034f, -5, 0), 5));
    QTest::newRow("two cubes a hair apart") << hairApart << QVector3D() << 2.5f << 50.0 << 1;
}

void tst_LayerSectionCutter::sectionAreaOfKnownShapes()
{
    QFETCH(TriangleList, triangles);
    QFETCH(QVector3D, position);
    QFETCH(float, z);
    QFETCH(double, area);
    QFETCH(int, contours);
    Elements elements;
    elements.add(triangles, SlicerElement::model, position);
    Cutter cutter;
    // A thickness other than measuredLayer's default, so the volume check below shows that the
    // layer's own value is used.
    const Cutter::Section section = cutter.cut(elements.list, measuredLayer(z, std::nullopt, 0.05f));

    QCOMPARE(int(section.contours.size()), contours);
    QVERIFY2(std::fabs(sectionArea(section) - area) <= 1e-3 * std::max(area, 1.0),
             qPrintable(QString::number(sectionArea(section), 'f', 6)));
    // Contours are closed, with the first point repeated at the end, and the `outer` flag has to
    // agree with the direction the points run in.
    for (const Cutter::Contour& c : section.contours) {
        QCOMPARE(c.points.front(), c.points.back());
        QCOMPARE(c.outer, printerHelper::polygonArea(c.points) > 0);
    }
    // There is one figure for the one element even when the plane misses it, as in the row above
    // the cube, where it holds zero. The max(area, 1.0) in the tolerances keeps that row from
    // demanding an exact match.
    QCOMPARE(int(section.figures.size()), 1);
    QVERIFY(std::fabs(section.figures[0].area - area) <= 1e-3 * std::max(area, 1.0));
    QVERIFY(std::fabs(section.figures[0].volume - 0.05 * area) <= 1e-4 * std::max(area, 1.0));
}

// A mesh held in two elements is cut through both: the section is the one
// of the same triangles in one element.
void tst_LayerSectionCutter::everyElementOfTheMeshIsCut_data()
{
    QTest::addColumn<TriangleList>("triangles");
    QTest::addColumn<int>("split");
    QTest::addColumn<float>("z");
    const TriangleList cube = MeshGenerators::cube(QVector3D(-5, -5, 0), 10);
    const TriangleList hollowCube = MeshGenerators::joined(
        cube, MeshGenerators::insideOut(MeshGenerators::cube(QVector3D(-3, -3, 2), 6)));
    QTest::newRow("the cavity in the second element") << hollowCube << int(cube.size()) << 5.0f;
    // Split at the middle one of the triangles the plane crosses: half of
    // the section's chain in each element.
    const TriangleList sphere = MeshGenerators::sphere(10, 48, 96, QVector3D(0, 0, 10));
    // Between the equator ring at z = 10 and the next ring at 10 + 10 * cos(86.25 degrees) =
    // 10.654, so the plane passes through one band of facets and no ring vertex lies on it.
    const float ringZ = 10.2f;
    std::vector<int> crossing;
    // Steps by whole triangles, so the positions collected are multiples of 3 and can serve as
    // `split`.
    for (size_t t = 0; t + 2 < sphere.size(); t += 3) {
        // The braces choose the initializer-list form of minmax, which returns values; the
        // two-argument form returns references, and those would dangle here because z() yields
        // temporaries.
        const auto [low, high] = std::minmax({sphere[t].z(), sphere[t + 1].z(), sphere[t + 2].z()});
        if (low <= ringZ && ringZ <= high)
            crossing.push_back(int(t));
    }
    QTest::newRow("a ring of the sphere split in two") << sphere << crossing[crossing.size() / 2] << ringZ;
}

void tst_LayerSectionCutter::everyElementOfTheMeshIsCut()
{
    QFETCH(TriangleList, triangles);
    QFETCH(int, split);
    QFETCH(float, z);
    Elements whole, split2;
    whole.add(triangles);
    // The cast picks the overload that splits. A plain int would be taken as the element's kind,
    // and the mesh would silently stay in one piece.
    split2.add(triangles, size_t(split));
    // Makes sure the split really took place; otherwise the comparison below would set two equal
    // meshes side by side and prove nothing.
    QCOMPARE(split2.meshes.front()->elements.size(), 2);
    Cutter cutter;
    const Cutter::Section expected = cutter.cut(whole.list, measuredLayer(z));
    const Cutter::Section section = cutter.cut(split2.list, measuredLayer(z));

    QCOMPARE(section.contours.size(), expected.contours.size());
    QVERIFY2(std::fabs(sectionArea(section) - sectionArea(expected)) <= 1e-6 * sectionArea(expected),
             qPrintable(QString::number(sectionArea(section), 'f', 6)));
    QCOMPARE(section.figures[0].area, expected.figures[0].area);
}

// Models are grouped by their element, supports and rafts each as one
// group; the supports' area is not counted, as their runs are.
void tst_LayerSectionCutter::contoursNameTheirElementAndGroup()
{
    Elements elements;
    // The four cubes stand apart along x, so no contours can merge, and the lowest is 2 mm tall,
    // so a plane at z = 1 meets them all.
    elements.add(MeshGenerators::cube(QVector3D(-20, -5, 0), 10), SlicerElement::model);
    elements.add(MeshGenerators::cube(QVector3D(0, -5, 0), 4), SlicerElement::support);
    elements.add(MeshGenerators::cube(QVector3D(10, -5, 0), 2), SlicerElement::raft);
    elements.add(MeshGenerators::cube(QVector3D(30, -5, 0), 10), SlicerElement::model);
    Cutter cutter;
    const Cutter::Section section = cutter.cut(elements.list, measuredLayer(1.0f));

    QCOMPARE(int(section.contours.size()), 4);
    // A model's marker is its position in the list, here 0 and 3. The support has -1 and the raft
    // -2, whatever their positions.
    const int expectedMarkers[4] = {0, -1, -2, 3};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(section.contours[size_t(i)].element, i);
        QCOMPARE(section.contours[size_t(i)].marker(), expectedMarkers[i]);
    }
    QCOMPARE(int(section.figures.size()), 4);
    // The support's section would be 4 x 4 = 16 but is reported as 0, while the raft's 2 x 2 = 4
    // does count.
    const float expectedAreas[4] = {100, 0, 4, 100};
    for (int i = 0; i < 4; ++i)
        QVERIFY2(std::fabs(section.figures[size_t(i)].area - expectedAreas[i]) < 1e-3f,
                 qPrintable(QString::number(section.figures[size_t(i)].area)));

    // The image pass only cuts.
    Cutter::Layer image = measuredLayer(1.0f);
    image.measure = false;
    // The same cutter and elements are used again, so figures left over from the measured pass
    // would show up here.
    const Cutter::Section cut = cutter.cut(elements.list, image);
    QCOMPARE(int(cut.contours.size()), 4);
    QVERIFY(cut.figures.empty());
}

void tst_LayerSectionCutter::areaCountsOnlyWhatLiesOnThePlate_data()
{
    QTest::addColumn<QVector3D>("position");
    QTest::addColumn<double>("area");
    QTest::newRow("on the plate") << QVector3D(0, 0, 0) << 100.0;
    // The plate spans x from -50 to 50 and y from -30 to 30. The cube moved to x = 50 covers 45 to
    // 55, of which 5 x 10 lies on the plate.
    QTest::newRow("half over the right edge") << QVector3D(50, 0, 0) << 50.0;
    // Centred on the corner (-50, 30), the cube has 5 x 5 of its section on the plate.
    QTest::newRow("a quarter over a corner") << QVector3D(-50, 30, 0) << 25.0;
    QTest::newRow("off the plate") << QVector3D(70, 0, 0) << 0.0;
}

// The contours stay whole; only the area and volume count what is printed.
void tst_LayerSectionCutter::areaCountsOnlyWhatLiesOnThePlate()
{
    QFETCH(QVector3D, position);
    QFETCH(double, area);
    Elements elements;
    elements.add(MeshGenerators::cube(QVector3D(-5, -5, 0), 10), SlicerElement::model, position);
    Cutter cutter;
    const Cutter::Section section =
        cutter.cut(elements.list, measuredLayer(5.0f, Box2f::fromExtents(-50, 50, -30, 30), 0.1f));

    QCOMPARE(int(section.contours.size()), 1);
    QVERIFY(std::fabs(sectionArea(section) - 100.0) < 1e-3);
    // A cube wholly off the plate keeps its entry, with zero area and volume.
    QCOMPARE(int(section.figures.size()), 1);
    QVERIFY2(std::fabs(section.figures[0].area - area) < 1e-3, qPrintable(QString::number(section.figures[0].area)));
    QVERIFY(std::fabs(section.figures[0].volume - 0.1 * area) < 1e-4);
}

void tst_LayerSectionCutter::edgeCompensationMovesTheOutline_data()
{
    QTest::addColumn<int>("layerIndex");
    QTest::addColumn<bool>("bottomOn");
    QTest::addColumn<double>("outerArea");
    QTest::addColumn<double>("holeArea");
    // Outline 10 mm, cavity 6 mm: each offset moves its contour's sides in
    // by the offset (0.5 mm, or 1 mm in the bottom layers).
    QTest::newRow("no bottom offsets") << 0 << false << 81.0 << -25.0;
    // Index 1 is the last of the two bottom layers, so 1 mm goes off each side: the outline
    // becomes 8 x 8 and the cavity 4 x 4. Index 2 is back to 0.5 mm, with 9 x 9 and 5 x 5.
    QTest::newRow("bottom layer") << 1 << true << 64.0 << -16.0;
    QTest::newRow("above the bottom layers") << 2 << true << 81.0 << -25.0;
}

void tst_LayerSectionCutter::edgeCompensationMovesTheOutline()
{
    QFETCH(int, layerIndex);
    QFETCH(bool, bottomOn);
    QFETCH(double, outerArea);
    QFETCH(double, holeArea);
    Elements elements;
    // The reference stays valid because nothing more is added before the cut; the offsets set
    // through it reach elements.list directly.
    SlicerElement& e = elements.add(MeshGenerators::joined(
        MeshGenerators::cube(QVector3D(-5, -5, 0), 10),
        MeshGenerators::insideOut(MeshGenerators::cube(QVector3D(-3, -3, 2), 6))));
    e.bInnerOutterCircleOffsetEnable = true;
    e.outterCircleOffset = 0.5f;
    e.innerCircleOffset = 0.5f;
    e.bBottomInnerOutterCircleOffsetEnable = bottomOn;
    e.bottomLayerCount = 2;
    e.bottomOutterCircleOffset = 1.0f;
    e.bottomInnerCircleOffset = 1.0f;
    Cutter cutter;
    Cutter::Layer layer = measuredLayer(5.0f);
    // All the rows cut at the same z. The index alone, compared with bottomLayerCount, decides
    // which offsets apply.
    layer.index = layerIndex;
    const Cutter::Section section = cutter.cut(elements.list, layer);

    QCOMPARE(int(section.contours.size()), 2);
    double outer = 0.0, hole = 0.0;
    // The conditional yields one of the two sums as an lvalue, so each contour is added to the sum
    // of its own kind.
    for (const Cutter::Contour& c : section.contours)
        (c.outer ? outer : hole) += printerHelper::polygonArea(c.points);
    // Sides moved inwards keep their square corners.
    QVERIFY2(std::fabs(outer - outerArea) < 0.02, qPrintable(QString::number(outer, 'f', 4)));
    QVERIFY2(std::fabs(hole - holeArea) < 0.02, qPrintable(QString::number(hole, 'f', 4)));
}

void tst_LayerSectionCutter::contourClippedToThePlate_data()
{
    QTest::addColumn<bool>("outer");
    QTest::addColumn<bool>("plateKnown");
    QTest::addColumn<Cutter::Path>("contour");
    QTest::addColumn<bool>("clipped");
    QTest::addColumn<double>("area");
    // Counter-clockwise, closed and 20 x 10. On a plate from -10 to 10 the half from x = 0 to 10
    // remains, which is 10 x 10.
    const Cutter::Path square{{0, -5}, {20, -5}, {20, 5}, {0, 5}, {0, -5}};
    // The same points walked backwards, hence clockwise with a negative area. The outline starts
    // and ends on one point, so the reversed one is closed as well.
    const Cutter::Path hole(square.rbegin(), square.rend());
    const Cutter::Path inside{{-5, -5}, {5, -5}, {5, 5}, {-5, 5}, {-5, -5}};
    QTest::newRow("outline half off") << true << true << square << true << 100.0;
    QTest::newRow("hole half off stays clockwise") << false << true << hole << true << -100.0;
    QTest::newRow("inside") << true << true << inside << false << 100.0;
    // Without a plate there is nothing to clip against, so the outline reaching x = 20 keeps its
    // full area of 200.
    QTest::newRow("no plate known") << true << false << square << false << 200.0;
}

void tst_LayerSectionCutter::contourClippedToThePlate()
{
    QFETCH(bool, outer);
    QFETCH(bool, plateKnown);
    QFETCH(Cutter::Path, contour);
    QFETCH(bool, clipped);
    QFETCH(double, area);
    const Cutter::Plate plate = plateKnown ? Cutter::Plate(Box2f::fromExtents(-10, 10, -10, 10)) : std::nullopt;
    Cutter cutter;
    Cutter::PathList pieces;
    // The result tells whether clipping changed anything. `pieces` is filled either way, with the
    // contour itself, point for point, when it did not.
    QCOMPARE(cutter.clipContourToPlatform(plate, outer, contour, pieces), clipped);
    QCOMPARE(int(pieces.size()), 1);
    if (!clipped)
        QCOMPARE(pieces[0], contour);
    QCOMPARE(pieces[0].front(), pieces[0].back());
    QVERIFY2(std::fabs(printerHelper::polygonArea(pieces[0]) - area) < 1e-3,
             qPrintable(QString::number(printerHelper::polygonArea(pieces[0]))));
    // The limits are compared without a tolerance: a clipped point may lie on the plate's edge but
    // not beyond it, not even by a rounding error.
    for (const QVector2D& p : pieces[0])
        QVERIFY(!plate || (p.x() >= -10 && p.x() <= 10 && p.y() >= -10 && p.y() <= 10));
}

QTEST_MAIN(tst_LayerSectionCutter)
#include "tst_LayerSectionCutter.moc"
