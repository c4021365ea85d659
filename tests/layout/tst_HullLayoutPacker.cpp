/*
 * Runs the hull packer on generated sets of flat shapes and checks the placements it writes,
 * without any window. Tests build a plate centred on the origin, turn shapes into layout parts,
 * call run() and then read the status, angle and position of each entry in the output, which has
 * the same index as its part. Where many parts compete for room, the separate checker in shapes
 * measures plate limits and spacing, so the packer's own count is compared with an independent
 * one. Every test makes its own random source and packer, so no state passes between them.
 */
#include <QTest>

#include <cmath>

#include "layout/HullLayoutPacker.h"
#include "layout/LayoutRandom.h"
#include "layout/support/PartShapes.h"

using shapes::Shape;

namespace {

// The plate is centred on the origin: 120 x 68 gives x from -60 to 60 and y from -34 to 34. The
// expected coordinates in the tests below rely on this. Angle, box and alignment settings are left
// as the struct has them, for the caller to change before building the packer.
HullLayoutPacker::Settings plateSettings(float w, float d, float spacing)
{
    HullLayoutPacker::Settings s;
    s.plateMinX = -w / 2;
    s.plateMinY = -d / 2;
    s.plateMaxX = w / 2;
    s.plateMaxY = d / 2;
    s.machineWidth = w;
    s.machineDepth = d;
    s.spacing = spacing;
    return s;
}

} // namespace

class TestHullLayoutPacker : public QObject
{
    Q_OBJECT
private slots:
    void partSets_data();
    void partSets();
    void anglesOfTheSettings_data();
    void anglesOfTheSettings();
    void platesWithoutRoomAreRefused();
    void fixedPartsStayAndAreKeptClearOf();
    void alignmentOfThePackedParts_data();
    void alignmentOfThePackedParts();
    void partWithoutTrianglesIsParked();
};

void TestHullLayoutPacker::partSets_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<float>("width");
    QTest::addColumn<float>("depth");
    QTest::addColumn<bool>("boxMode");
    QTest::addColumn<int>("align");
    const float plates[3][2] = {{120, 68}, {192, 120}, {298, 164}};
    int m = 0;
    for (const char* kind : {"squares", "discs", "L", "U", "mix"})
        for (int count : {10, 50, 200, 500})
            for (const auto& plate : plates) {
                // One running counter spreads both options over the 60 rows instead of multiplying
                // them. Every fifth row uses boxes and the alignment cycles through 0 to 3; as 5
                // and 4 share no factor, each pairing turns up within 20 rows. Row 4, for example,
                // is 50 squares on 192 x 120 with boxes and alignment 0. Adding a kind, count or
                // plate shifts the options of the rows after it.
                const bool box = m % 5 == 4;
                const int align = m++ % 4;
                QTest::addRow("%s %d on %gx%g%s align %d", kind, count, double(plate[0]), double(plate[1]),
                              box ? " boxes" : "", align)
                    << QString(kind) << count << plate[0] << plate[1] << box << align;
            }
}

void TestHullLayoutPacker::partSets()
{
    QFETCH(QString, kind);
    QFETCH(int, count);
    QFETCH(float, width);
    QFETCH(float, depth);
    QFETCH(bool, boxMode);
    QFETCH(int, align);
    const float spacing = 2.0f;
    const std::vector<Shape> set = shapes::makeSet(kind, count);
    HullLayoutPacker::Settings s = plateSettings(width, depth, spacing);
    s.boxMode = boxMode;
    s.alignMode = align;
    LayoutRandom random(3);
    HullLayoutPacker packer(s, random);
    std::vector<LayoutPlacement> out;
    // Success does not mean that everything fitted: run() also returns true when some parts are
    // refused, which the sums below allow for.
    QVERIFY(packer.run(shapes::partsOf(set), out));
    const shapes::Outcome o = shapes::check(set, out, {-width / 2, -depth / 2, width / 2, depth / 2}, spacing);
    QVERIFY2(o.firstProblem.isEmpty(), qPrintable(o.firstProblem));
    QCOMPARE(o.untouched, 0);
    // Each part is either placed or refused, with none lost or left untouched, and a refused one
    // must stand off the plate.
    QCOMPARE(o.placed + o.didNotFit, count);
    QCOMPARE(packer.didNotFitCount(), o.didNotFit);
    QCOMPARE(o.parkedOnPlate, 0);
}

void TestHullLayoutPacker::anglesOfTheSettings_data()
{
    QTest::addColumn<bool>("boxMode");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<float>("step");
    QTest::addColumn<int>("count");
    QTest::newRow("sixteen directions") << false << false << 0.0f << 16;
    QTest::newRow("box mode: quarter turns") << true << false << 0.0f << 4;
    QTest::newRow("fixed 90 degrees") << false << true << 90.0f << 4;
    // Box mode alone would give four quarter turns; the fixed step takes precedence, and a step of
    // 0 leaves the single angle 0.
    QTest::newRow("fixed 0 degrees") << true << true << 0.0f << 1;
    QTest::newRow("fixed negative step") << false << true << -30.0f << 1;
    // A step of 0.0001 degrees would need 3.6 million angles for a full turn, so the list has to
    // stop at maxAngles.
    QTest::newRow("fixed tiny step") << false << true << 0.0001f << HullLayoutPacker::maxAngles;
}

void TestHullLayoutPacker::anglesOfTheSettings()
{
    QFETCH(bool, boxMode);
    QFETCH(bool, fixed);
    QFETCH(float, step);
    QFETCH(int, count);
    HullLayoutPacker::Settings s = plateSettings(100, 100, 2);
    s.boxMode = boxMode;
    s.fixedAngle = fixed;
    s.fixedAngleStep = step;
    LayoutRandom random;
    HullLayoutPacker packer(s, random);
    std::vector<LayoutPlacement> out;
    // The angle list is read after run(), and even an empty part list has to succeed and fill it.
    QVERIFY(packer.run({}, out));
    QCOMPARE(int(packer.globalAngles().size()), count);
    QCOMPARE(packer.globalAngles().front(), 0.0f);
}

void TestHullLayoutPacker::platesWithoutRoomAreRefused()
{
    HullLayoutPacker::Settings s = plateSettings(100, 100, 2);
    // The left limit lies to the right of the right one, so the width is negative and run() has to
    // return false.
    s.plateMinX = 40;
    s.plateMaxX = -40;
    LayoutRandom random;
    const std::vector<Shape> set = shapes::makeSet("squares", 3);
    std::vector<LayoutPlacement> out;
    QVERIFY(!HullLayoutPacker(s, random).run(shapes::partsOf(set), out));
    // Holds for an output left empty as well as for one filled with untouched entries.
    for (const LayoutPlacement& p : out)
        QCOMPARE(p.status, LayoutPlacement::Untouched);
}

void TestHullLayoutPacker::fixedPartsStayAndAreKeptClearOf()
{
    std::vector<Shape> set = shapes::makeSet("mix", 30);
    std::vector<LayoutPart> parts = shapes::partsOf(set);
    // Two obstacles standing on the right half of the plate.
    set[0] = shapes::square(40);
    set[1] = shapes::disc(30);
    // Parts are rebuilt from the changed shapes before being marked fixed and positioned, since a
    // later rebuild would discard those changes. The square, 40 wide and centred on (35, 10),
    // covers x 15 to 55 and y -10 to 30.
    parts = shapes::partsOf(set);
    parts[0].fixed = parts[1].fixed = true;
    parts[0].position = QVector2D(35, 10);
    parts[1].position = QVector2D(30, -32);
    LayoutRandom random;
    std::vector<LayoutPlacement> out;
    HullLayoutPacker packer(plateSettings(150, 100, 2), random);
    QVERIFY(packer.run(parts, out));
    QCOMPARE(out[0].status, LayoutPlacement::Untouched);
    QCOMPARE(out[1].status, LayoutPlacement::Untouched);
    // Checked as if they were placed where they stand.
    out[0] = {LayoutPlacement::Placed, 0.0f, parts[0].position};
    out[1] = {LayoutPlacement::Placed, 0.0f, parts[1].position};
    const shapes::Outcome o = shapes::check(set, out, {-75, -50, 75, 50}, 2);
    QVERIFY2(o.firstProblem.isEmpty(), qPrintable(o.firstProblem));
    // The total of 30 includes the two obstacles, now marked as placed, next to the 28 parts the
    // packer had to deal with.
    QCOMPARE(o.placed + o.didNotFit, 30);
}

void TestHullLayoutPacker::alignmentOfThePackedParts_data()
{
    QTest::addColumn<int>("align");
    QTest::newRow("back edge") << 0;
    QTest::newRow("left edge") << 1;
    QTest::newRow("centred") << 2;
}

// Checks the bounding box of the whole group, not single parts: aligned to an edge it touches that
// edge and is centred along it, otherwise it is centred both ways.
void TestHullLayoutPacker::alignmentOfThePackedParts()
{
    QFETCH(int, align);
    const std::vector<Shape> set = shapes::makeSet("squares", 6);
    HullLayoutPacker::Settings s = plateSettings(200, 150, 2);
    s.alignMode = align;
    LayoutRandom random;
    std::vector<LayoutPlacement> out;
    QVERIFY(HullLayoutPacker(s, random).run(shapes::partsOf(set), out));
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (size_t i = 0; i < set.size(); ++i) {
        QCOMPARE(out[i].status, LayoutPlacement::Placed);
        for (const auto& t : set[i].triangles)
            for (const QVector2D& p : t) {
                // Turn about the shape's own origin first, then shift, with the angle in radians.
                // A corner at (10, 0) turned by a quarter and placed at (5, 5) ends at (5, 15).
                const float c = std::cos(out[i].angle), sn = std::sin(out[i].angle);
                const QVector2D q(p.x() * c - p.y() * sn + out[i].position.x(), p.x() * sn + p.y() * c + out[i].position.y());
                x0 = std::min(x0, q.x()), y0 = std::min(y0, q.y()), x1 = std::max(x1, q.x()), y1 = std::max(y1, q.y());
            }
    }
    const float eps = 1e-3f;
    if (align == 0) {
        // On the 200 x 150 plate the back edge is y = 75 and the left edge x = -100. Opposite
        // extremes that add up to zero mean the group is centred on that axis.
        QVERIFY(std::fabs(y1 - 75) < eps && std::fabs(x0 + x1) < eps);
    } else if (align == 1) {
        QVERIFY(std::fabs(x0 + 100) < eps && std::fabs(y0 + y1) < eps);
    } else {
        QVERIFY(std::fabs(x0 + x1) < eps && std::fabs(y0 + y1) < eps);
    }
}

void TestHullLayoutPacker::partWithoutTrianglesIsParked()
{
    std::vector<Shape> set = shapes::makeSet("squares", 2);
    std::vector<LayoutPart> parts = shapes::partsOf(set);
    // The replacement reports success without visiting a single triangle, so the part has no
    // outline to pack although its box is still filled in.
    parts[1].triangles = [](const LayoutTriangleVisitor&) { return true; };
    LayoutRandom random;
    std::vector<LayoutPlacement> out;
    HullLayoutPacker packer(plateSettings(100, 100, 2), random);
    QVERIFY(packer.run(parts, out));
    QCOMPARE(out[0].status, LayoutPlacement::Placed);
    QCOMPARE(out[1].status, LayoutPlacement::DidNotFit);
    // The plate's front edge is y = -50, and the parked part's top must lie at least 20 in front
    // of it, at -70 or lower. A part reaching 5 above its position would have to stand at y = -75
    // or less.
    QVERIFY(out[1].position.y() + parts[1].boxMax.y() <= -50 - 20 + 1e-3f);
    QCOMPARE(packer.didNotFitCount(), 1);
}

// Starts only a core application, so nothing used by these tests may need a window or a screen.
QTEST_GUILESS_MAIN(TestHullLayoutPacker)
#include "tst_HullLayoutPacker.moc"
