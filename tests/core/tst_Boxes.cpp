/*
 * Checks the 2D and 3D float boxes against each other's conventions. The tests start from the
 * empty box, whose extents are inverted, and go on to construction, overlap, containment, growth,
 * union and translation. Boxes are plain values, so each test builds its own and no state is
 * shared. Borders count as inside throughout: boxes that touch do meet, and a point on a face is
 * contained.
 */
#include <QTest>
#include <QVector2D>
#include <QVector3D>

#include "core/Box2f.h"
#include "core/Box3f.h"

#include <cfloat>

class TestBoxes : public QObject
{
    Q_OBJECT
private slots:
    void emptyBoxes();
    void firstPointBecomesBothCorners();
    void constructors();
    void orderedTwoPointsTakenAsTheyAre();
    void intersects_data();
    void intersects();
    void intersectWritesOverlapOnlyWhenMeeting();
    void containment();
    void growInDouble();
    void uniteAndTranslate();
};

// Minimum at the largest float and maximum at its negative make the box empty without a separate
// flag. It contains no point and meets no box, not even one spanning 2e30.
void TestBoxes::emptyBoxes()
{
    const Box2f b2;
    QCOMPARE(b2.minX, 3.4028235e38f);
    QCOMPARE(b2.minY, 3.4028235e38f);
    QCOMPARE(b2.maxX, -3.4028235e38f);
    QCOMPARE(b2.maxY, -3.4028235e38f);
    const Box3f b3;
    QCOMPARE(b3.minZ, FLT_MAX);
    QCOMPARE(b3.maxZ, -FLT_MAX);
    QVERIFY(b3.isEmpty());
    QVERIFY(!b3.contains(QVector3D(0, 0, 0)));
    QVERIFY(!Box2f::fromPoints({}).intersects(Box2f::fromExtents(-1e30f, 1e30f, -1e30f, 1e30f)));
}

// Growing an empty box needs no special case: the smaller of FLT_MAX and 1 is 1, and the larger of
// -FLT_MAX and 1 is 1 as well.
void TestBoxes::firstPointBecomesBothCorners()
{
    Box3f b;
    b.extend(QVector3D(1, -2, 3));
    QCOMPARE(b, Box3f::fromPoint(QVector3D(1, -2, 3)));
    Box2f r;
    r.extend(5, 6);
    QCOMPARE(r, Box2f::fromPoint(QVector2D(5, 6)));
    Box3f u;
    u.unite(Box3f::fromTwoPoints(QVector3D(0, 0, 0), QVector3D(1, 2, 3), true));
    QCOMPARE(u, Box3f::fromTwoPoints(QVector3D(0, 0, 0), QVector3D(1, 2, 3), true));
}

void TestBoxes::constructors()
{
    // The arguments go axis by axis, minX, maxX, minY, maxY, so the third value, 3, is minY and
    // not maxX.
    const Box2f e = Box2f::fromExtents(1, 2, 3, 4);
    QCOMPARE(e.minX, 1.0f);
    QCOMPARE(e.minY, 3.0f);
    QCOMPARE(e.maxX, 2.0f);
    QCOMPARE(e.maxY, 4.0f);
    const Box3f b3 = Box3f::fromTwoPoints(QVector3D(1, 2, 3), QVector3D(4, 5, 6), true);
    QCOMPARE(Box2f::fromBox3fXY(b3), Box2f::fromExtents(1, 4, 2, 5));
    QCOMPARE(Box2f::fromPoints({QVector2D(3, -1), QVector2D(-2, 7), QVector2D(0, 0)}),
             Box2f::fromExtents(-2, 3, -1, 7));
    Box2f s;
    // Both corners take x and y of the point; its z of 9 is dropped.
    s.setFromPnt(QVector3D(7, 8, 9));
    QCOMPARE(s, Box2f::fromExtents(7, 7, 8, 8));
}

// With true the caller vouches for the order and nothing is sorted, so swapped corners give an
// inverted box with minX 5 and maxX 0. With false each axis is sorted on its own: (3, 0) and (1,
// 2) give x from 1 to 3 and y from 0 to 2.
void TestBoxes::orderedTwoPointsTakenAsTheyAre()
{
    const QVector3D hi(5, 5, 5), lo(0, 1, 2);
    const Box3f inverted = Box3f::fromTwoPoints(hi, lo, true);
    QCOMPARE(inverted.minX, 5.0f);
    QCOMPARE(inverted.maxX, 0.0f);
    QCOMPARE(Box3f::fromTwoPoints(hi, lo, false), Box3f::fromTwoPoints(lo, hi, true));
    QCOMPARE(Box2f::fromTwoPoints(QVector2D(3, 0), QVector2D(1, 2), false),
             Box2f::fromExtents(1, 3, 0, 2));
}

void TestBoxes::intersects_data()
{
    QTest::addColumn<float>("otherMin");
    QTest::addColumn<bool>("meets");
    QTest::newRow("overlapping") << 0.5f << true;
    QTest::newRow("touching") << 1.0f << true;
    QTest::newRow("apart") << 1.0001f << false;
}

// The boxes differ along one axis only, z in 3D and x in 2D, so a gap on a single axis must be
// enough to separate them. Asking both ways round checks symmetry.
void TestBoxes::intersects()
{
    QFETCH(float, otherMin);
    QFETCH(bool, meets);
    const Box3f a = Box3f::fromTwoPoints(QVector3D(0, 0, 0), QVector3D(1, 1, 1), true);
    const Box3f b = Box3f::fromTwoPoints(QVector3D(0, 0, otherMin), QVector3D(1, 1, 2), true);
    QCOMPARE(a.intersects(b), meets);
    QCOMPARE(b.intersects(a), meets);
    const Box2f a2 = Box2f::fromExtents(0, 1, 0, 1);
    const Box2f b2 = Box2f::fromExtents(otherMin, 2, 0, 1);
    QCOMPARE(a2.intersects(b2), meets);
    QCOMPARE(b2.intersects(a2), meets);
}

void TestBoxes::intersectWritesOverlapOnlyWhenMeeting()
{
    const Box3f a = Box3f::fromTwoPoints(QVector3D(0, 0, 0), QVector3D(1, 1, 1), true);
    const Box3f face = Box3f::fromTwoPoints(QVector3D(1, 0, 0), QVector3D(2, 1, 1), true);
    Box3f out;
    QVERIFY(a.intersect(face, out));
    // Boxes sharing a face overlap in a slab of zero thickness, here x from 1 to 1, and that still
    // counts as a hit.
    QCOMPARE(out, Box3f::fromTwoPoints(QVector3D(1, 0, 0), QVector3D(1, 1, 1), true));
    const Box3f apart = Box3f::fromTwoPoints(QVector3D(3, 3, 3), QVector3D(4, 4, 4), true);
    const Box3f before = out;
    QVERIFY(!a.intersect(apart, out));
    // On a miss the output keeps its earlier content, so callers must look at the return value
    // first.
    QCOMPARE(out, before);
}

void TestBoxes::containment()
{
    const Box3f b = Box3f::fromTwoPoints(QVector3D(0, 0, 0), QVector3D(1, 1, 1), true);
    QVERIFY(b.contains(QVector3D(1, 0, 0.5f)));
    QVERIFY(!b.contains(QVector3D(1.0001f, 0, 0.5f)));
    const Box2f outer = Box2f::fromExtents(0, 10, 0, 10);
    QVERIFY(outer.contains(Box2f::fromExtents(0, 10, 2, 3)));
    QVERIFY(!outer.contains(Box2f::fromExtents(-1, 5, 2, 3)));
}

void TestBoxes::growInDouble()
{
    Box3f b = Box3f::fromTwoPoints(QVector3D(0, 0, 0), QVector3D(1, 1, 1), true);
    b.expand(0.1);
    // The expected values are computed in double and rounded to float once, as the margin is a
    // double.
    QCOMPARE(b.minX, float(0.0 - 0.1));
    QCOMPARE(b.maxZ, float(1.0 + 0.1));
    Box2f r = Box2f::fromExtents(0, 1, 0, 1);
    const Box2f grown = r.expanded(0.25);
    // expanded returns a grown copy and leaves its box alone, whereas expand and expandY change
    // the box itself.
    QCOMPARE(r, Box2f::fromExtents(0, 1, 0, 1));
    QCOMPARE(grown, Box2f::fromExtents(-0.25f, 1.25f, -0.25f, 1.25f));
    r.expandY(1);
    QCOMPARE(r, Box2f::fromExtents(0, 1, -1, 2));
}

void TestBoxes::uniteAndTranslate()
{
    Box2f r = Box2f::fromExtents(0, 1, 0, 1);
    // Only x and y of the 3D box count, so its z range of 100 to 200 plays no part: x becomes -1
    // to 1 and y becomes 0 to 3.
    r.uniteXY(Box3f::fromTwoPoints(QVector3D(-1, 0, 100), QVector3D(0, 3, 200), true));
    QCOMPARE(r, Box2f::fromExtents(-1, 1, 0, 3));
    r.translate(QVector2D(1, 1));
    QCOMPARE(r, Box2f::fromExtents(0, 2, 1, 4));
    Box3f b = Box3f::fromPoint(QVector3D(1, 1, 1));
    b.translate(QVector3D(1, 2, 3));
    QCOMPARE(b, Box3f::fromPoint(QVector3D(2, 3, 4)));
}

QTEST_APPLESS_MAIN(TestBoxes)
#include "tst_Boxes.moc"
