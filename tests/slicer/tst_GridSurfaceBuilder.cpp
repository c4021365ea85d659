/*
 * Checks how beams are built through the interior of a hollow cell grid: which lines of cells may
 * carry one, how the faces along a line pair into runs, and what solid comes out. The tests fill
 * the face lists by hand, or gather them with collectFaces, then pass them to build and judge the
 * triangles by their edges, shells and signed volume. Cells are one unit wide and start at the
 * origin, so a cell index reads directly as a coordinate. The builds run at density 100, where the
 * flagged lines repeat every four cells.
 */
#include <QTest>

#include <algorithm>
#include <cmath>

#include "core/ElementMesh.h"
#include "slicer/GridSurfaceBuilder.h"
#include "slicer/HollowCellGrid.h"
#include "support/MeshChecks.h"


namespace {

// An all-open grid of unit cells from the origin.
HollowCellGrid grid(int nx, int ny, int nz)
{
    HollowCellGrid g;
    g.nx = nx;
    g.ny = ny;
    g.nz = nz;
    // The number of cells in one slab of constant x. The grid is filled by hand here, so this has
    // to be kept in step with ny and nz.
    g.stride = ny * nz;
    g.cellX = g.cellY = g.cellZ = 1.0;
    g.cells.assign(size_t(nx) * size_t(ny) * size_t(nz), HollowCellGrid::open);
    return g;
}

// One empty list for each grid line: x lines are told apart by (iy, iz), y lines by (ix, iz) and z
// lines by (ix, iy). A 12 x 6 x 6 grid gets 36, 72 and 72 lists.
GridSurfaceBuilder::FaceTables emptyFaces(const HollowCellGrid& g)
{
    GridSurfaceBuilder::FaceTables t;
    t.x.resize(size_t(g.ny) * size_t(g.nz));
    t.y.resize(size_t(g.nx) * size_t(g.nz));
    t.z.resize(size_t(g.nx) * size_t(g.ny));
    return t;
}

// Writes *edges on every call, so the pointer must not be null. The volume carries the sign of the
// winding, so a solid turned inside out would miss the positive values the tests expect.
double volume(const std::vector<InfillTriangle>& triangles, MeshChecks::EdgeReport* edges)
{
    ElementMesh mesh;
    for (const InfillTriangle& t : triangles)
        mesh.addTriangle(t.v[0], t.v[1], t.v[2]);
    *edges = MeshChecks::edgeReport(mesh);
    return MeshChecks::signedVolume(mesh);
}

} // namespace

class TestGridSurfaceBuilder : public QObject
{
    Q_OBJECT
private slots:
    void densityGivesSpacing_data();
    void densityGivesSpacing();
    void horizontalBeamLayers_data();
    void horizontalBeamLayers();
    void facesPairIntoRuns_data();
    void facesPairIntoRuns();
    void beamIsAClosedBoxReachingIntoTheWall();
    void blockOfBeamsIsOneClosedSolid_data();
    void blockOfBeamsIsOneClosedSolid();
    void unflaggedLineMakesNoBeam();
    void facesAreCollectedFromTheWallFront();
};

void TestGridSurfaceBuilder::densityGivesSpacing_data()
{
    QTest::addColumn<float>("density");
    QTest::addColumn<int>("spacing");
    // The values follow 200 / density with the density held to 1..100: 20 gives 10, 150 counts as
    // 100 and gives 2, and 0 counts as 1 and gives 200.
    QTest::newRow("above 100 % clamps") << 150.0f << 2;
    QTest::newRow("100 %") << 100.0f << 2;
    QTest::newRow("20 %") << 20.0f << 10;
    QTest::newRow("1 %") << 1.0f << 200;
    QTest::newRow("0 behaves as 1 %") << 0.0f << 200;
}

void TestGridSurfaceBuilder::densityGivesSpacing()
{
    QFETCH(float, density);
    QFETCH(int, spacing);
    QCOMPARE(GridSurfaceBuilder::spacingFor(density), spacing);
}

void TestGridSurfaceBuilder::horizontalBeamLayers_data()
{
    QTest::addColumn<int>("nz");
    QTest::addColumn<std::vector<int>>("layers");
    // Layers come in blocks of four whose upper two carry x beams: 2 and 3, 6 and 7, 10 and 11.
    // With 11 layers the last block keeps only layer 10.
    QTest::newRow("12 layers") << 12 << std::vector<int>{2, 3, 6, 7, 10, 11};
    QTest::newRow("11 layers clip the last block") << 11 << std::vector<int>{2, 3, 6, 7, 10};
}

void TestGridSurfaceBuilder::horizontalBeamLayers()
{
    QFETCH(int, nz);
    QFETCH(std::vector<int>, layers);
    HollowCellGrid g = grid(5, 5, nz);
    // With no faces there is no run to turn into a beam, yet build must still fill xFlags.
    GridSurfaceBuilder::FaceTables faces = emptyFaces(g);
    GridSurfaceBuilder builder;
    std::vector<InfillTriangle> out;
    builder.build(faces, g, 100.0f, out);
    std::vector<int> flagged;
    // xFlags is indexed iy * nz + iz, so this climbs the layers at iy 0.
    for (int iz = 0; iz < nz; ++iz)
        if (builder.xFlags[size_t(0 * nz + iz)])
            flagged.push_back(iz);
    QCOMPARE(flagged, layers);
    // Pitch 4: rows 0-1 and 4 of y, nothing between.
    QVERIFY(builder.xFlags[size_t(1 * nz + 2)] && builder.xFlags[size_t(4 * nz + 2)]);
    QVERIFY(!builder.xFlags[size_t(2 * nz + 2)]);
    QVERIFY(out.empty());
}

void TestGridSurfaceBuilder::facesPairIntoRuns_data()
{
    QTest::addColumn<std::vector<int>>("directions");
    QTest::addColumn<std::vector<int>>("pairedPositions");
    // Direction 1 opens a run and 0 closes it. The first opening holds until a closing comes, so
    // 1, 1, 0 pairs positions 0 and 2 and drops 1.
    QTest::newRow("two openings before a closing") << std::vector<int>{1, 1, 0} << std::vector<int>{0, 2};
    QTest::newRow("an opening alone") << std::vector<int>{1} << std::vector<int>{};
    QTest::newRow("a closing first is passed over") << std::vector<int>{0, 1, 0} << std::vector<int>{1, 2};
    QTest::newRow("two runs") << std::vector<int>{1, 0, 1, 0} << std::vector<int>{0, 1, 2, 3};
}

void TestGridSurfaceBuilder::facesPairIntoRuns()
{
    QFETCH(std::vector<int>, directions);
    QFETCH(std::vector<int>, pairedPositions);
    GridSurfaceBuilder::FaceList faces;
    // The position is the index in the list, so the positions that come back name the faces that
    // were kept.
    for (size_t i = 0; i < directions.size(); ++i)
        faces.push_back({int(i), directions[i]});
    std::vector<int> positions;
    for (const GridFace& f : GridSurfaceBuilder::pairFaces(faces))
        positions.push_back(f.position);
    QCOMPARE(positions, pairedPositions);
}

void TestGridSurfaceBuilder::beamIsAClosedBoxReachingIntoTheWall()
{
    HollowCellGrid g = grid(12, 6, 6);
    GridSurfaceBuilder::FaceTables faces = emptyFaces(g);
    // x line (iy 0, iz 2): interior cells 4..7 between wall-front cells 3 and 8,
    // listed closing first to show the sort.
    faces.x[size_t(0 * g.nz + 2)] = {{8, 0}, {3, 1}};
    GridSurfaceBuilder builder;
    std::vector<InfillTriangle> out;
    builder.build(faces, g, 100.0f, out);
    // Six sides of two triangles each; the cells within the run add no faces between them.
    QCOMPARE(out.size(), size_t(12));
    float lo = 1e9f, hi = -1e9f;
    for (const InfillTriangle& t : out)
        for (const QVector3D& v : t.v) {
            lo = std::min(lo, v.x());
            hi = std::max(hi, v.x());
        }
    // Cells 4..7 span x from 4 to 8, and the beam runs on 1.6 cells into the wall at both ends:
    // 2.4 to 9.6.
    QCOMPARE(lo, 4.0f - 1.6f);
    QCOMPARE(hi, 8.0f + 1.6f);
    MeshChecks::EdgeReport edges;
    const double v = volume(out, &edges);
    QCOMPARE(edges.border, 0);
    QCOMPARE(edges.misoriented, 0);
    // The cross-section is one cell by one cell, so the volume equals the length, 7.2.
    QVERIFY(std::fabs(v - (hi - lo)) < 1e-4);
    // The x table is empty after build, so the lists have to be filled again before another one.
    QVERIFY(faces.x.empty());
}

void TestGridSurfaceBuilder::blockOfBeamsIsOneClosedSolid_data()
{
    // The last interior cell of each line of the block; -1 for a line
    // without interior.
    QTest::addColumn<std::vector<int>>("last");
    // What a line beside only its diagonal neighbour gives up, in cells.
    QTest::addColumn<double>("givenUp");
    QTest::newRow("all alike") << std::vector<int>{8, 8, 8, 8} << 0.0;
    QTest::newRow("one shorter") << std::vector<int>{8, 6, 8, 8} << 0.0;
    QTest::newRow("two shorter") << std::vector<int>{8, 6, 8, 5} << 0.0;
    // The beams that reach on meet along an edge only, from 7.6 to 9.6.
    QTest::newRow("the two across shorter") << std::vector<int>{8, 6, 6, 8} << 2.0;
    // The two beams would touch along their whole length of 7.2, an edge shared by four faces. The
    // expected volume is therefore 14.4 - 7.2, as much as one beam.
    QTest::newRow("only one diagonal") << std::vector<int>{8, -1, -1, 8} << 7.2;
}

// The four x lines of the block at (iy 0..1, iz 2..3), side by side: one
// solid whose every edge two faces share, of the beams' summed volume.
void TestGridSurfaceBuilder::blockOfBeamsIsOneClosedSolid()
{
    QFETCH(std::vector<int>, last);
    QFETCH(double, givenUp);
    HollowCellGrid g = grid(12, 6, 6);
    GridSurfaceBuilder::FaceTables faces = emptyFaces(g);
    double expected = -givenUp;
    for (int i = 0; i < 4; ++i) {
        if (last[size_t(i)] < 0)
            continue;
        const int iy = i / 2, iz = 2 + i % 2;
        faces.x[size_t(iy * g.nz + iz)] = {{3, 1}, {last[size_t(i)], 0}};
        // A value of 8 adds 9.6 - 2.4 = 7.2 and 6 adds 5.2, so {8, 6, 6, 8} sums to 24.8, less the
        // 2.0 given up.
        expected += (last[size_t(i)] + 1.6) - (4 - 1.6);
    }
    GridSurfaceBuilder builder;
    std::vector<InfillTriangle> out;
    builder.build(faces, g, 100.0f, out);
    MeshChecks::EdgeReport edges;
    const double v = volume(out, &edges);
    QVERIFY2(edges.closedAndOriented(), qPrintable(QStringLiteral("%1 open, %2 non-manifold, %3 misoriented edges")
                                                       .arg(edges.border).arg(edges.nonManifold).arg(edges.misoriented)));
    QCOMPARE(edges.shells, 1);
    QVERIFY2(std::fabs(v - expected) < 1e-4, qPrintable(QStringLiteral("%1, expected %2").arg(v).arg(expected)));
}

void TestGridSurfaceBuilder::unflaggedLineMakesNoBeam()
{
    HollowCellGrid g = grid(12, 6, 6);
    GridSurfaceBuilder::FaceTables faces = emptyFaces(g);
    // A complete run, but at iy 2, which falls in the unflagged half of the four-row pitch.
    faces.x[size_t(2 * g.nz + 2)] = {{3, 1}, {8, 0}};
    GridSurfaceBuilder builder;
    std::vector<InfillTriangle> out;
    builder.build(faces, g, 100.0f, out);
    QVERIFY(!builder.xFlags[size_t(2 * g.nz + 2)]);
    QVERIFY(out.empty());
}

void TestGridSurfaceBuilder::facesAreCollectedFromTheWallFront()
{
    HollowCellGrid g = grid(12, 12, 12);
    // All wall but three cells: the front cell has an open neighbour at +x and at -z, and wall on
    // both y sides.
    std::fill(g.cells.begin(), g.cells.end(), uint8_t(HollowCellGrid::wall));
    const int front = g.index(5, 5, 5);
    g.cells[size_t(front)] = HollowCellGrid::front;
    g.cells[size_t(g.index(6, 5, 5))] = HollowCellGrid::open;
    g.cells[size_t(g.index(5, 5, 4))] = HollowCellGrid::open;
    const GridSurfaceBuilder::FaceTables t = GridSurfaceBuilder::collectFaces(g, {front});
    const GridSurfaceBuilder::FaceList& x = t.x[size_t(5 * g.nz + 5)];
    QCOMPARE(x.size(), size_t(1));
    QCOMPARE(x[0].position, 5);
    // The open cell lies on the +x side, so a run starts here.
    QCOMPARE(x[0].direction, 1);
    const GridSurfaceBuilder::FaceList& z = t.z[size_t(5 * g.ny + 5)];
    QCOMPARE(z.size(), size_t(1));
    // Direction 4 stands for the open cell on the -z side; the z lists do not reuse the x codes 0
    // and 1.
    QCOMPARE(z[0].direction, 4);
    QVERIFY(t.y[size_t(5 * g.nz + 5)].empty());
}

QTEST_APPLESS_MAIN(TestGridSurfaceBuilder)
#include "tst_GridSurfaceBuilder.moc"
