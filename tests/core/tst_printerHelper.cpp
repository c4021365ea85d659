/*
 * Exercises the free helpers for vectors, packed integer keys, cyclic indices, matrices and point
 * paths. The tests share no state and can run in any order. Many helpers return results through
 * reference parameters, so several tests hand over variables that already hold other values, to
 * show that these are replaced. Much of the rest fixes where a value is widened, from float to
 * double or from 32 to 64 bits, since that decides the last digits or prevents overflow.
 */
#include <QMatrix4x4>
#include <QTest>

#include "core/printerHelper.h"

#include <cfloat>
#include <cmath>
#include <limits>

using namespace printerHelper;

class TestPrinterHelper : public QObject
{
    Q_OBJECT
private slots:
    void nearlyEqual_data();
    void nearlyEqual();
    void precisionOfNormsAndProducts();
    void integerProductsDoNotOverflow();
    void pairKeys();
    void cyclicIndices();
    void lastIndexAndTriangleOrder();
    void rotations();
    void angleAroundAxis_data();
    void angleAroundAxis();
    void orthogonalDirections();
    void doubleMatrices();
    void qtMatrices();
    void reversal();
    void pointSets();
    void circlePoints();
};

void TestPrinterHelper::nearlyEqual_data()
{
    QTest::addColumn<QVector3D>("a");
    QTest::addColumn<QVector3D>("b");
    QTest::addColumn<double>("eps");
    QTest::addColumn<bool>("equal");
    QTest::newRow("identical with zero tolerance") << QVector3D(1, 2, 3) << QVector3D(1, 2, 3) << 0.0 << true;
    // nextafter yields the neighbouring float, the smallest possible difference, so zero tolerance
    // means exact equality.
    QTest::newRow("tiny difference with zero tolerance")
        << QVector3D(1, 2, 3) << QVector3D(1, 2, std::nextafter(3.0f, 4.0f)) << 0.0 << false;
    // 0.5 is exact in both float and double, so the inclusive bound is tested without rounding
    // noise.
    QTest::newRow("difference equal to tolerance counts")
        << QVector3D(0, 0, 0) << QVector3D(0.5f, 0, 0) << 0.5 << true;
    // Each axis is judged alone: 0.1 passes twice, 0.2 exceeds 0.15. As z differs, the 2D
    // comparison is skipped for this row.
    QTest::newRow("one axis beyond") << QVector3D(0, 0, 0) << QVector3D(0.1f, 0.1f, 0.2f) << 0.15 << false;
    // Comparisons with NaN are false, however large the tolerance.
    QTest::newRow("NaN never equal")
        << QVector3D(0, std::numeric_limits<float>::quiet_NaN(), 0) << QVector3D(0, 0, 0) << 1e30 << false;
}

void TestPrinterHelper::nearlyEqual()
{
    QFETCH(QVector3D, a);
    QFETCH(QVector3D, b);
    QFETCH(double, eps);
    QFETCH(bool, equal);
    QCOMPARE(nearlyEqual3f(a, b, eps), equal);
    // The 2D form ignores z, so it agrees whenever z plays no part.
    if (a.z() == b.z())
        QCOMPARE(nearlyEqual2f(a.toVector2D(), b.toVector2D(), eps), equal);
}

void TestPrinterHelper::precisionOfNormsAndProducts()
{
    // The difference is formed in float, then widened: 0.1f - 0.0f is 0.1f.
    const QVector2D a(0.1f, 0.0f), o(0.0f, 0.0f);
    QCOMPARE(squaredDistance2f(a, o), double(0.1f) * double(0.1f));
    // Here the square is taken in float and widened afterwards, unlike the distance above, so the
    // two differ in the last digits.
    QCOMPARE(squaredLength2f(a), double(0.1f * 0.1f));
    QCOMPARE(length2f(QVector2D(3, 4)), 5.0);
    QCOMPARE(manhattanDistance3f(QVector3D(1, 2, 3), QVector3D(0, 0, 0)), 6.0);
    QCOMPARE(squaredDistance3f(QVector3D(1, 2, 3), QVector3D(0, 0, 1)), 9.0);
    // 16777217 has no float form and becomes 16777216. The expected value therefore reads the
    // stored components back and multiplies them in double, where the product is exact.
    const QVector2D big(16777217.0f, 1.0f), small(1.0f, 16777215.0f);
    QCOMPARE(cross2f(big, small), double(big.x()) * small.y() - double(big.y()) * small.x());
    QCOMPARE(dot2f(QVector2D(1, 2), QVector2D(3, 4)), 11.0);
}

void TestPrinterHelper::integerProductsDoNotOverflow()
{
    const Vec2i a(2000000000, -2000000000), b(2000000000, 2000000000);
    // Each product is 4e18 and their difference 8e18, just within int64_t. The leading cast makes
    // the whole expected expression 64-bit.
    QCOMPARE(cross2Int(a, b), int64_t(2000000000) * 2000000000 * 2);
    QCOMPARE(dot2Int(a, b), int64_t(0));
    QCOMPARE(dot3Int(Vec3i(2000000000, 0, 2000000000), Vec3i(2000000000, 5, 1)),
             int64_t(2000000000) * 2000000000 + 2000000000);
    int64_t x, y, z;
    crossProductInt3(Vec3i(2000000000, 0, 0), Vec3i(0, 2000000000, 0), x, y, z);
    QCOMPARE(x, int64_t(0));
    QCOMPARE(y, int64_t(0));
    QCOMPARE(z, int64_t(2000000000) * 2000000000);
    // |-3 - 2| + |4 + 1| = 10.
    QCOMPARE(manhattanDistanceInt(Vec2i(-3, 4), Vec2i(2, -1)), 10);
}

void TestPrinterHelper::pairKeys()
{
    // An edge has the same key in either direction. The smaller index goes into the upper half,
    // hence 3 before 7 when unpacked.
    QCOMPARE(edgeKey(7, 3), edgeKey(3, 7));
    int hi = 0, lo = 0;
    unpackIntPair(edgeKey(7, 3), hi, lo);
    QCOMPARE(hi, 3);
    QCOMPARE(lo, 7);
    // A negative second value is sign-extended and sets all the upper bits, so the 5 disappears. A
    // negative first value survives, as -5 does below.
    QCOMPARE(packIntPair(5, -1), int64_t(-1));
    // The unsigned form cuts the second value to 32 bits first, so the 5 stays in the upper half.
    QCOMPARE(packIntPairUnsigned(5, -1), (uint64_t(5) << 32) | 0xFFFFFFFFull);
    QCOMPARE(intPointKey(Vec2i(-1, 2)), (uint64_t(0xFFFFFFFFu) << 32) | 2u);
    unpackIntPair(packIntPair(-5, 9), hi, lo);
    QCOMPARE(hi, -5);
    QCOMPARE(lo, 9);
}

void TestPrinterHelper::cyclicIndices()
{
    QCOMPARE(nextCyclicIndex(4, 5), 0);
    QCOMPARE(nextCyclicIndex(0, 1), 0);
    QCOMPARE(nextCyclicIndex(2, 5), 3);
    // A modulo would give 8 % 5 = 3, so callers must pass an index that is already in range.
    QCOMPARE(nextCyclicIndex(7, 5), 8); // only the last index wraps
    // The step back from 0 goes to the last index instead of -1.
    QCOMPARE(prevCyclicIndex(0, 5), 4);
    QCOMPARE(prevCyclicIndex(3, 5), 2);
}

void TestPrinterHelper::lastIndexAndTriangleOrder()
{
    // The 4 occurs at 0 and 2; the later position wins.
    QCOMPARE(lastIndexOf({4, 2, 4}, 4), 2);
    QCOMPARE(lastIndexOf({}, 4), -1);
    QCOMPARE(lastIndexOf({1, 2}, 3), -1);
    const int t[3] = {1, 2, 3};
    // Starting at another corner keeps the winding, so this counts as the same triangle; swapping
    // two corners reverses it.
    const int rotated[3] = {3, 1, 2};
    const int mirrored[3] = {1, 3, 2};
    const int other[3] = {4, 5, 6};
    QVERIFY(sameTriangleOrder(t, rotated));
    QVERIFY(sameTriangleOrder(t, t));
    QVERIFY(!sameTriangleOrder(t, mirrored));
    QVERIFY(!sameTriangleOrder(t, other));
}

void TestPrinterHelper::rotations()
{
    const Vec2d r = rotateVec2d(Vec2d(1, 0), M_PI / 2);
    // The cosine of the rounded M_PI / 2 is not quite zero, so a small tolerance is needed.
    QVERIFY(std::fabs(r.x) < 1e-15 && std::fabs(r.y - 1) < 1e-15);
    const QVector2D f = rotate2f(QVector2D(0, 2), float(M_PI));
    QVERIFY(std::fabs(f.x()) < 1e-6f && std::fabs(f.y() + 2) < 1e-6f);
    // The offset from the pivot, (1, 0), turns into (0, 1), and adding the pivot back gives (1,
    // 2).
    const QVector2D p = rotatePoint2f(QVector2D(2, 1), QVector2D(1, 1), float(M_PI / 2));
    QVERIFY(std::fabs(p.x() - 1) < 1e-6f && std::fabs(p.y() - 2) < 1e-6f);
}

void TestPrinterHelper::angleAroundAxis_data()
{
    QTest::addColumn<QVector3D>("axis");
    QTest::addColumn<double>("angle");
    QTest::newRow("positive axis") << QVector3D(0, 0, 1) << M_PI / 2;
    // The angle is measured counter-clockwise about the axis in the range up to a full turn, so
    // flipping the axis gives 3/4 of a turn, not a negative quarter.
    QTest::newRow("negative axis") << QVector3D(0, 0, -1) << 3 * M_PI / 2;
}

void TestPrinterHelper::angleAroundAxis()
{
    QFETCH(QVector3D, axis);
    QFETCH(double, angle);
    // The namespace is spelled out because the test slot of the same name would otherwise be found
    // first.
    QVERIFY(std::fabs(printerHelper::angleAroundAxis(QVector3D(1, 0, 0), QVector3D(0, 1, 0), axis)
                      - angle) < 1e-6);
}

void TestPrinterHelper::orthogonalDirections()
{
    // The part along the first vector drops out: (3, 0, 5) leaves (3, 0, 0), which is normalised
    // to (1, 0, 0).
    const QVector3D o = orthogonalToUnit(QVector3D(0, 0, 1), QVector3D(3, 0, 5));
    QCOMPARE(o, QVector3D(1, 0, 0));
    // The same operation with an axis of length 7, which must not influence the result.
    const QVector3D o2 = orthogonalTo(QVector3D(0, 0, 7), QVector3D(0, -2, 5));
    QCOMPARE(o2, QVector3D(0, -1, 0));
}

void TestPrinterHelper::doubleMatrices()
{
    Mat3d a, b;
    for (int i = 0; i < 9; ++i) {
        a.m[i] = i + 1;
        b.m[i] = 9 - i;
    }
    Mat3d p;
    mat3dMul(a, b, p);
    // Row 0 of a is 1, 2, 3 and column 0 of b is 9, 6, 3.
    QCOMPARE(p.at(0, 0), 1 * 9.0 + 2 * 6.0 + 3 * 3.0);
    QCOMPARE(p.at(2, 1), 7 * 8.0 + 8 * 5.0 + 9 * 2.0);
    // Writing straight into the output would destroy elements that later sums still read.
    mat3dMul(a, Mat3d::identity(), a); // output may be an input
    QCOMPARE(a.at(1, 2), 6.0);

    const Vec3d v = mat3dMulVec3(a, QVector3D(1, 0, 0.1f));
    // The float 0.1f is widened before multiplying, so its rounding error is part of the expected
    // value.
    QCOMPARE(v.x, 1.0 + 3.0 * double(0.1f));

    Mat4d m4;
    mat3dToMat4d(a, m4);
    const double expected[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        QCOMPARE(m4.m[i], expected[i]);

    Mat4d t, moved;
    translationMat4d(Vec3d(10, 20, 30), t);
    mat4dMul(t, m4, moved);
    // The translation sits in the last column, at 3, 7 and 11. With t on the left, points are
    // rotated first and the shift is not rotated.
    QCOMPARE(moved.m[3], 10.0);
    QCOMPARE(moved.m[11], 30.0);
    QCOMPARE(moved.m[0], 1.0);
}

void TestPrinterHelper::qtMatrices()
{
    Mat4d t;
    translationMat4d(Vec3d(1, 2, 3), t);
    QMatrix4x4 q;
    mat4dToQMatrix(t, q);
    QCOMPARE(q.map(QVector3D(0, 0, 0)), QVector3D(1, 2, 3));
    // QMatrix4x4 is stored by columns but indexed as (row, column). Copying the elements without
    // regard to that would put the shift at (3, 0).
    QCOMPARE(q(0, 3), 1.0f);

    QMatrix4x4 rot;
    rot.rotate(90, 0, 0, 1);
    // For a pure rotation the normal matrix is the rotation itself, so x turns to y. Reading it
    // transposed would give -y.
    const QVector3D n = mat3MulVec3f(rot.normalMatrix(), QVector3D(1, 0, 0));
    QVERIFY(std::fabs(n.x()) < 1e-6f && std::fabs(n.y() - 1) < 1e-6f);
}

void TestPrinterHelper::reversal()
{
    // With an odd count the middle element stays where it is; the two-element cases below cover
    // even counts.
    std::vector<int> odd{1, 2, 3, 4, 5};
    reverseIndices(odd);
    QCOMPARE(odd, (std::vector<int>{5, 4, 3, 2, 1}));
    std::vector<int64_t> keys{1, 2};
    reverseVector(keys);
    QCOMPARE(keys, (std::vector<int64_t>{2, 1}));
    std::vector<Vec2i> path{Vec2i(0, 0), Vec2i(1, 0), Vec2i(1, 1)};
    reversePath(path);
    QCOMPARE(path.front(), Vec2i(1, 1));
    std::vector<QVector3D> p3{QVector3D(1, 0, 0), QVector3D(2, 0, 0)};
    reversePath3f(p3);
    QCOMPARE(p3.front(), QVector3D(2, 0, 0));
}

void TestPrinterHelper::pointSets()
{
    const std::vector<QVector2D> path{QVector2D(1, 5), QVector2D(-3, 2), QVector2D(4, -1)};
    // Starts far away from the path, so merging with the old extents instead of replacing them
    // would be noticed.
    Box2f box = Box2f::fromExtents(100, 200, 100, 200);
    polygonBoundingBox(path, box);
    QCOMPARE(box, Box2f::fromExtents(-3, 4, -1, 5));
    QVector2D centre(9, 9);
    boundingBoxCenter2f(path, centre);
    // This is the middle of the box, (-3 + 4) / 2 and (-1 + 5) / 2; the average of the points
    // would have x = 2/3.
    QCOMPARE(centre, QVector2D(0.5f, 2.0f));
    boundingBoxCenter2f({}, centre);
    QCOMPARE(centre, QVector2D(0, 0));

    float minX, maxX, minY, maxY;
    // An empty path leaves an inverted range, with min above max, which callers can recognise.
    pathMinMax2f({}, minX, maxX, minY, maxY);
    QCOMPARE(minX, FLT_MAX);
    QCOMPARE(maxX, -FLT_MAX);
    pathMinMax2f(path, minX, maxX, minY, maxY);
    QCOMPARE(maxY, 5.0f);

    Box3f tb;
    triangleBoundingBox(QVector3D(1, 0, 0), QVector3D(0, 2, 0), QVector3D(0, 0, -3), tb);
    QCOMPARE(tb, Box3f::fromTwoPoints(QVector3D(0, 0, -3), QVector3D(1, 2, 0), true));
    const float tri[9] = {0, 0, 0, 1, 5, 0, 2, 1, -1};
    // The extents are 2 in x, 5 in y and 1 in z, and the largest one is returned.
    QCOMPARE(triangleMaxExtent(tri), 5.0f);
}

void TestPrinterHelper::circlePoints()
{
    std::vector<QVector2D> pts;
    // Two points make no polygon, so the count is raised to three.
    circlePoints2f(1.0f, 2, pts);
    QCOMPARE(pts.size(), size_t(3));
    QCOMPARE(pts[0], QVector2D(1, 0));
    // The second of three points lies at 120 degrees, counter-clockwise from the x axis.
    QVERIFY(std::fabs(pts[1].x() + 0.5f) < 1e-6f && std::fabs(pts[1].y() - std::sqrt(3.0f) / 2) < 1e-6f);
    QVERIFY(pts[2].y() < 0);
    circlePoints2f(2.0f, 8, pts);
    QCOMPARE(pts.size(), size_t(8));
    // Index 2 of 8 is a quarter turn, (0, 2) at radius 2. The size of 8 above shows that the
    // earlier three points were dropped.
    QVERIFY(std::fabs(pts[2].x()) < 1e-6f && std::fabs(pts[2].y() - 2) < 1e-6f);
}

QTEST_APPLESS_MAIN(TestPrinterHelper)
#include "tst_printerHelper.moc"
