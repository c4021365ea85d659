#include <QTest>

#include <cmath>

#include "layout/LayoutFreeSpace.h"
#include "layout/support/PartShapes.h"

namespace freespace {

// A plate 100 x 50 around the origin, spacing 5, quarter turns allowed.
LayoutFreeSpace::Settings plate()
{
    LayoutFreeSpace::Settings s;
    s.plateMinX = -50, s.plateMinY = -25, s.plateMaxX = 50, s.plateMaxY = 25;
    s.machineWidth = 100, s.machineDepth = 50;
    s.spacing = 5;
    return s;
}

LayoutPlacement placedAt(float x, float y)
{
    LayoutPlacement p;
    p.status = LayoutPlacement::Placed;
    p.position = QVector2D(x, y);
    return p;
}

LayoutPlacement parked()
{
    LayoutPlacement p;
    p.status = LayoutPlacement::DidNotFit;
    p.position = QVector2D(0, 100);
    return p;
}

} // namespace freespace

class TestLayoutFreeSpace : public QObject
{
    Q_OBJECT
private slots:
    void parkedPartTakesTheRoomBesideThePlacedOnes_data();
    void parkedPartTakesTheRoomBesideThePlacedOnes();
    void partTurnsOnlyWhereTurnsAreAllowed();
    void partWithoutTrianglesStaysParked();
    void rowJustClearOfAPlacedBoxIsFound();
    void shelvesTakeOverWhenTheyHoldEveryPart_data();
    void shelvesTakeOverWhenTheyHoldEveryPart();
};

void TestLayoutFreeSpace::parkedPartTakesTheRoomBesideThePlacedOnes_data()
{
    QTest::addColumn<float>("side");
    QTest::addColumn<bool>("fits");
    // A 40 mm square stands on the left of the plate; 100 - 40 - 5 leaves 55.
    QTest::newRow("room to spare") << 30.0f << true;
    QTest::newRow("exactly the room") << 50.0f << true;
    QTest::newRow("no room") << 51.0f << false;
}

// The parked part goes where it keeps the spacing from the placed one and
// stays on the plate; where there is no such place it stays parked.
void TestLayoutFreeSpace::parkedPartTakesTheRoomBesideThePlacedOnes()
{
    using namespace freespace;
    QFETCH(float, side);
    QFETCH(bool, fits);
    const std::vector<shapes::Shape> set{shapes::square(40), shapes::square(side)};
    const std::vector<LayoutPart> parts = shapes::partsOf(set);
    std::vector<LayoutPlacement> out{placedAt(-30, 0), parked()};
    const int taken = LayoutFreeSpace::fillByBoxes(parts, out, plate(), [](int) { return true; });
    QCOMPARE(taken, fits ? 1 : 0);
    if (!fits) {
        QCOMPARE(out[1].status, LayoutPlacement::DidNotFit);
        QCOMPARE(out[1].position, QVector2D(0, 100));
        return;
    }
    QCOMPARE(out[1].status, LayoutPlacement::Placed);
    const float half = side / 2, x0 = out[1].position.x() - half, x1 = out[1].position.x() + half;
    const float y0 = out[1].position.y() - half, y1 = out[1].position.y() + half;
    QVERIFY(x0 >= -10 + 5 - 1e-3f && x1 <= 50 + 1e-3f);
    QVERIFY(y0 >= -25 - 1e-3f && y1 <= 25 + 1e-3f);
}

// A 60 x 20 bar fits a plate 30 wide and 70 deep only across it.
void TestLayoutFreeSpace::partTurnsOnlyWhereTurnsAreAllowed()
{
    using namespace freespace;
    const std::vector<shapes::Shape> set{shapes::lShape(60, 20, 20)};
    const std::vector<LayoutPart> parts = shapes::partsOf(set);
    LayoutFreeSpace::Settings s = plate();
    s.plateMinX = -15, s.plateMaxX = 15, s.plateMinY = -35, s.plateMaxY = 35;
    std::vector<LayoutPlacement> out{parked()};
    QCOMPARE(LayoutFreeSpace::fillByBoxes(parts, out, s, [](int) { return true; }), 1);
    QCOMPARE(out[0].status, LayoutPlacement::Placed);
    QVERIFY(std::fabs(std::fabs(std::sin(out[0].angle)) - 1.0f) < 1e-4f);
    s.fixedAngle = true;
    s.fixedAngleStep = 360;
    out = {parked()};
    QCOMPARE(LayoutFreeSpace::fillByBoxes(parts, out, s, [](int) { return true; }), 0);
    QCOMPARE(out[0].status, LayoutPlacement::DidNotFit);
}

// Nothing to see from above: nothing to place.
void TestLayoutFreeSpace::partWithoutTrianglesStaysParked()
{
    using namespace freespace;
    const std::vector<shapes::Shape> set{shapes::square(10)};
    std::vector<LayoutPart> parts = shapes::partsOf(set);
    parts[0].triangles = [](const LayoutTriangleVisitor&) { return true; };
    std::vector<LayoutPlacement> out{parked()};
    QCOMPARE(LayoutFreeSpace::fillByBoxes(parts, out, plate(), [](int) { return true; }), 0);
    QCOMPARE(out[0].status, LayoutPlacement::DidNotFit);
}

// A 60 x 22.25 bar along the back of a plate 50 deep leaves, with the
// spacing of 5, a row exactly 22.75 deep in front of it, which no row on
// the half-millimetre steps from the back edge reaches.
void TestLayoutFreeSpace::rowJustClearOfAPlacedBoxIsFound()
{
    using namespace freespace;
    const std::vector<shapes::Shape> set{shapes::lShape(60, 22.25f, 22.25f), shapes::lShape(40, 22.75f, 22.75f)};
    const std::vector<LayoutPart> parts = shapes::partsOf(set);
    std::vector<LayoutPlacement> out{placedAt(-50 - set[0].boxMin.x(), 25 - set[0].boxMax.y()), parked()};
    LayoutFreeSpace::Settings s = plate();
    s.fixedAngle = true;
    s.fixedAngleStep = 360;
    QCOMPARE(LayoutFreeSpace::fillByBoxes(parts, out, s, [](int) { return true; }), 1);
    const shapes::Outcome o = shapes::check(set, out, {-50, -25, 50, 25}, 5);
    QCOMPARE(o.placed, 2);
    QVERIFY2(o.offPlate == 0 && o.tooClose == 0, qPrintable(o.firstProblem));
}

void TestLayoutFreeSpace::shelvesTakeOverWhenTheyHoldEveryPart_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("mayMove");
    QTest::addColumn<int>("taken");
    // 40 x 20 boxes that may not turn, the first placed in the middle of
    // the plate 100 x 50, which leaves no box-sized room around it; two
    // rows of two hold four.
    QTest::newRow("the placed one stays") << 4 << false << 0;
    QTest::newRow("the placed one moves") << 4 << true << 3;
    QTest::newRow("two rows of two hold not five") << 5 << true << 0;
}

// Shelves replace the layout only when they put every parked part on the
// plate; otherwise nothing moves.
void TestLayoutFreeSpace::shelvesTakeOverWhenTheyHoldEveryPart()
{
    using namespace freespace;
    QFETCH(int, count);
    QFETCH(bool, mayMove);
    QFETCH(int, taken);
    const std::vector<shapes::Shape> set(size_t(count), shapes::lShape(40, 20, 20));
    const std::vector<LayoutPart> parts = shapes::partsOf(set);
    const QVector2D middle = -(set[0].boxMin + set[0].boxMax) / 2;
    std::vector<LayoutPlacement> out(size_t(count), parked());
    out[0] = placedAt(middle.x(), middle.y());
    LayoutFreeSpace::Settings s = plate();
    s.fixedAngle = true;
    s.fixedAngleStep = 360;
    const auto always = [](int) { return true; };
    QCOMPARE(LayoutFreeSpace::fillByBoxes(parts, out, s, always), 0);
    const std::vector<LayoutPlacement> before = out;
    QCOMPARE(LayoutFreeSpace::shelveAll(parts, out, s, always, [mayMove](int) { return mayMove; }), taken);
    if (taken == 0) {
        for (size_t i = 0; i < out.size(); ++i) {
            QCOMPARE(out[i].status, before[i].status);
            QCOMPARE(out[i].position, before[i].position);
        }
        return;
    }
    const shapes::Outcome o = shapes::check(set, out, {-50, -25, 50, 25}, 5);
    QCOMPARE(o.placed, count);
    QVERIFY2(o.offPlate == 0 && o.tooClose == 0, qPrintable(o.firstProblem));
}

QTEST_GUILESS_MAIN(TestLayoutFreeSpace)
#include "tst_LayoutFreeSpace.moc"
