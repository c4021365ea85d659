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

QTEST_GUILESS_MAIN(TestLayoutFreeSpace)
#include "tst_LayoutFreeSpace.moc"
