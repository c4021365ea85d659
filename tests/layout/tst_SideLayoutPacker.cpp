/*
 * Runs SideLayoutPacker on made-up shapes and checks where each part ends up. Most tests go
 * through runPacker, which seeds the random source the same way on each call, so two runs can be
 * compared. The table test sends many part sets through the four methods and lets shapes::check
 * judge the result; the others pin single rules with positions worked out by hand. Placements are
 * matched to parts by index, and the plate is centred on the origin.
 */
#include <QTest>

#include <cmath>

#include "layout/LayoutRandom.h"
#include "layout/SideLayoutPacker.h"
#include "layout/support/PartShapes.h"

using shapes::Shape;

namespace {

// Each call builds a new LayoutRandom with the same seed, so equal input must give equal
// placements. The count is read after run and only if the caller asks for it.
std::vector<LayoutPlacement> runPacker(SideLayoutPacker::Method method, float w, float d, double spacing,
                                       const std::vector<LayoutPart>& parts, int* didNotFit = nullptr)
{
    LayoutRandom random(7);
    SideLayoutPacker::Settings s;
    s.method = method;
    s.plateWidth = w;
    s.plateDepth = d;
    s.minDistance = spacing;
    SideLayoutPacker packer(s, random);
    std::vector<LayoutPlacement> out;
    packer.run(parts, out);
    if (didNotFit)
        *didNotFit = packer.didNotFitCount();
    return out;
}

} // namespace

class TestSideLayoutPacker : public QObject
{
    Q_OBJECT
private slots:
    void partSets_data();
    void partSets();
    void methodNames_data();
    void methodNames();
    void defaultWithoutPartsLaysOutNothing();
    void defaultKeepsPlacedPartsWhereTheyStand();
    void centeredPutsTheSecondSquareBelow();
    void partLeftAtTheCentreIsNudged();
    void partThatWentAwayIsLeftAlone();
    void parkingFollowsTheSeed();
    void defaultFindsTheSideWithRoom();
    void defaultCountsWhatStillWaitsBesideThePlate();
};

// The method moves on with each row instead of multiplying the table. Three plates and four
// methods share no factor, so the 12 rows of a kind pair each plate with each method once: 10
// parts on the three plates take X-Side, Y-Side and Centered, and 50 parts on the first plate take
// Default. The names in methods only label rows and must follow the order of the enum's values, as
// the number is cast to Method.
void TestSideLayoutPacker::partSets_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<float>("width");
    QTest::addColumn<float>("depth");
    QTest::addColumn<int>("method");
    const char* methods[] = {"X-Side", "Y-Side", "Centered", "Default"};
    const float plates[3][2] = {{120, 68}, {192, 120}, {298, 164}};
    int m = 0;
    for (const char* kind : {"squares", "discs", "L", "U", "mix"})
        for (int count : {10, 50, 200, 500})
            for (const auto& plate : plates) {
                const int method = m++ % 4;
                QTest::addRow("%s %d on %gx%g %s", kind, count, double(plate[0]), double(plate[1]), methods[method])
                    << QString(kind) << count << plate[0] << plate[1] << method;
            }
}

void TestSideLayoutPacker::partSets()
{
    QFETCH(QString, kind);
    QFETCH(int, count);
    QFETCH(float, width);
    QFETCH(float, depth);
    QFETCH(int, method);
    const double spacing = 2.0;
    const std::vector<Shape> set = shapes::makeSet(kind, count);
    int reported = -1;
    const std::vector<LayoutPlacement> out =
        runPacker(SideLayoutPacker::Method(method), width, depth, spacing, shapes::partsOf(set), &reported);
    // The plate's corners, seen from its centre: 120 by 68 runs from -60, -34 to 60, 34.
    const shapes::Outcome o = shapes::check(set, out, {-width / 2, -depth / 2, width / 2, depth / 2}, spacing);
    QVERIFY2(o.firstProblem.isEmpty(), qPrintable(o.firstProblem));
    // Parts may fail to fit, as 500 on a small plate may, but none may be lost: placed and parked
    // must add up to the count, the packer's own figure must agree with the one found from the
    // placements, and parked parts must lie off the plate.
    QCOMPARE(o.untouched, 0);
    QCOMPARE(o.placed + o.didNotFit, count);
    QCOMPARE(reported, o.didNotFit);
    QCOMPARE(o.parkedOnPlate, 0);
}

// Names match by exact case; other text, the empty one included, falls back to Default.
void TestSideLayoutPacker::methodNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("method");
    QTest::newRow("X-Side") << "X-Side" << int(SideLayoutPacker::xSide);
    QTest::newRow("Y-Side") << "Y-Side" << int(SideLayoutPacker::ySide);
    QTest::newRow("Centered") << "Centered" << int(SideLayoutPacker::centered);
    QTest::newRow("Default") << "Default" << int(SideLayoutPacker::byDefault);
    QTest::newRow("lower case") << "x-side" << int(SideLayoutPacker::byDefault);
    QTest::newRow("empty") << "" << int(SideLayoutPacker::byDefault);
}

void TestSideLayoutPacker::methodNames()
{
    QFETCH(QString, text);
    QFETCH(int, method);
    QCOMPARE(int(SideLayoutPacker::parseMethod(text)), method);
}

// With no parts the return value depends on the method: false for Default, true for Centered. A
// width of zero gives false even with parts to place.
void TestSideLayoutPacker::defaultWithoutPartsLaysOutNothing()
{
    LayoutRandom random;
    SideLayoutPacker::Settings s{SideLayoutPacker::byDefault, 100, 100, 2};
    std::vector<LayoutPlacement> out;
    QVERIFY(!SideLayoutPacker(s, random).run({}, out));
    s.method = SideLayoutPacker::centered;
    QVERIFY(SideLayoutPacker(s, random).run({}, out));
    // A plate without size lays out nothing.
    s.plateWidth = 0;
    const std::vector<Shape> set = shapes::makeSet("squares", 2);
    QVERIFY(!SideLayoutPacker(s, random).run(shapes::partsOf(set), out));
}

// Two parts get a position of their own and must come back unmoved, while the other four are laid
// out around them. The kept ones count as placed too, hence 6.
void TestSideLayoutPacker::defaultKeepsPlacedPartsWhereTheyStand()
{
    std::vector<Shape> set = shapes::makeSet("mix", 6);
    std::vector<LayoutPart> parts = shapes::partsOf(set);
    parts[0].position = QVector2D(25, 10);
    parts[1].position = QVector2D(-30, -12);
    const std::vector<LayoutPlacement> out = runPacker(SideLayoutPacker::byDefault, 120, 68, 2, parts);
    QCOMPARE(out[0].position, QVector2D(25, 10));
    QCOMPARE(out[1].position, QVector2D(-30, -12));
    std::vector<LayoutPlacement> placed = out;
    const shapes::Outcome o = shapes::check(set, placed, {-60, -34, 60, 34}, 2);
    QVERIFY2(o.firstProblem.isEmpty(), qPrintable(o.firstProblem));
    QCOMPARE(o.placed, 6);
}

void TestSideLayoutPacker::centeredPutsTheSecondSquareBelow()
{
    const std::vector<Shape> set{shapes::square(20), shapes::square(20)};
    const std::vector<LayoutPlacement> out = runPacker(SideLayoutPacker::centered, 100, 100, 2, shapes::partsOf(set));
    QCOMPARE(out[0].position.x(), out[1].position.x());
    // Centres 20 apart would make the two squares touch, so a larger step down means a gap between
    // them.
    QVERIFY(out[0].position.y() > out[1].position.y() + 20);
}

// A single part in the middle comes back at y 0.001 instead of exactly 0. The Default tests below
// use that same position for a part already standing at the centre.
void TestSideLayoutPacker::partLeftAtTheCentreIsNudged()
{
    const std::vector<Shape> set{shapes::square(10)};
    const std::vector<LayoutPlacement> out = runPacker(SideLayoutPacker::centered, 100, 100, 2, shapes::partsOf(set));
    QCOMPARE(out[0].status, LayoutPlacement::Placed);
    QCOMPARE(out[0].position, QVector2D(0, 0.001f));
}

void TestSideLayoutPacker::partThatWentAwayIsLeftAlone()
{
    const std::vector<Shape> set = shapes::makeSet("squares", 3);
    std::vector<LayoutPart> parts = shapes::partsOf(set);
    // A triangle source that returns false stands for a part that is gone. Its placement must stay
    // Untouched at its own index, and the parts on either side must still be placed.
    parts[1].triangles = [](const LayoutTriangleVisitor&) { return false; };
    const std::vector<LayoutPlacement> out = runPacker(SideLayoutPacker::xSide, 100, 100, 2, parts);
    QCOMPARE(out[1].status, LayoutPlacement::Untouched);
    QCOMPARE(out[0].status, LayoutPlacement::Placed);
    QCOMPARE(out[2].status, LayoutPlacement::Placed);
}

void TestSideLayoutPacker::parkingFollowsTheSeed()
{
    // Wider than deep: too large parts wait behind the plate.
    const std::vector<Shape> set{shapes::square(150), shapes::square(170), shapes::square(10)};
    const std::vector<LayoutPart> parts = shapes::partsOf(set);
    int parked = 0;
    const std::vector<LayoutPlacement> first = runPacker(SideLayoutPacker::centered, 120, 68, 2, parts, &parked);
    const std::vector<LayoutPlacement> again = runPacker(SideLayoutPacker::centered, 120, 68, 2, parts);
    QCOMPARE(parked, 2);
    for (int i : {0, 1}) {
        QCOMPARE(first[size_t(i)].status, LayoutPlacement::DidNotFit);
        QCOMPARE(first[size_t(i)].position, again[size_t(i)].position);
        // The part's near edge must lie at least 10 mm behind the plate's back edge at 34. If the
        // box of the 150 square reaches 75 below its origin, its y must be 119 or more; the small
        // allowance is for float rounding.
        QVERIFY(first[size_t(i)].position.y() + set[size_t(i)].boxMin.y() >= 34 + 10 - 1e-3f);
    }
    QCOMPARE(first[2].status, LayoutPlacement::Placed);
}

// Two small squares and a large one placed side by side, with more room
// to their right than below or above them: a second large square goes
// where the plate has room, not behind it.
void TestSideLayoutPacker::defaultFindsTheSideWithRoom()
{
    // The placed squares span x from -38 to 18. That leaves about 22 mm to the left and 29 mm
    // below the small squares, too little for a side of 30, but 42 mm to the right, enough for 30
    // plus the spacing of 2.
    const std::vector<Shape> set{shapes::square(10), shapes::square(10), shapes::square(30), shapes::square(30)};
    std::vector<LayoutPart> parts = shapes::partsOf(set);
    parts[0].position = QVector2D(0, 0.001f);
    parts[1].position = QVector2D(13, 0);
    parts[2].position = QVector2D(-23, 10);
    int parked = -1;
    std::vector<LayoutPlacement> out = runPacker(SideLayoutPacker::byDefault, 120.96f, 68.04f, 2, parts, &parked);
    QCOMPARE(parked, 0);
    for (int i : {0, 1, 2})
        QCOMPARE(out[size_t(i)].position, parts[size_t(i)].position);
    const shapes::Outcome o = shapes::check(set, out, {-60.48f, -34.02f, 60.48f, 34.02f}, 2);
    QVERIFY2(o.firstProblem.isEmpty(), qPrintable(o.firstProblem));
    QCOMPARE(o.placed, 4);
}

// A part an earlier run parked behind the plate keeps its place in a Default
// run; the note must still count it, though this run placed every other.
void TestSideLayoutPacker::defaultCountsWhatStillWaitsBesideThePlate()
{
    // The 50 square in the middle leaves about 9 mm above and below it but 35 mm at either side,
    // so the 30 square still fits with its spacing of 2.
    const std::vector<Shape> set{shapes::square(50), shapes::square(10), shapes::square(30)};
    std::vector<LayoutPart> parts = shapes::partsOf(set);
    parts[0].position = QVector2D(0, 0.001f);
    // Where the run before parked it: 10 mm behind the plate.
    parts[1].position = QVector2D(20, 34.02f + 10 + 5);
    int parked = -1;
    const std::vector<LayoutPlacement> out =
        runPacker(SideLayoutPacker::byDefault, 120.96f, 68.04f, 2, parts, &parked);
    QCOMPARE(out[0].position, parts[0].position);
    QCOMPARE(out[1].position, parts[1].position);
    QCOMPARE(out[2].status, LayoutPlacement::Placed);
    // Half the side of 30 is added to the centre's distance, so the whole square must lie within
    // the plate's depth.
    QVERIFY(std::fabs(out[2].position.y()) + 15 <= 34.02f);
    // The one counted is the part that was already waiting; the part this run had to lay out found
    // room.
    QCOMPARE(parked, 1);
}

// Starts without a GUI application, so code tested here must not need windows or a screen.
QTEST_GUILESS_MAIN(TestSideLayoutPacker)
#include "tst_SideLayoutPacker.moc"
