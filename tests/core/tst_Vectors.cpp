/*
 * Pins down the arithmetic of the double-precision vectors, matrices and quaternions. Slots ending
 * in _data fill a table, and Qt Test runs the slot of the same name once per row. Results that
 * come out exact are compared with QCOMPARE, while those that pass through roots or divisions use
 * nearVec with a tolerance. Quaternions are written w, x, y, z, and matrix elements are numbered
 * row by row.
 */
#include <QTest>
#include <QVector2D>
#include <QVector3D>

#include "core/Mat3d.h"
#include "core/Mat4d.h"
#include "core/Quatd.h"
#include "core/Vec2d.h"
#include "core/Vec3d.h"
#include "core/Vec3i.h"

#include <climits>
#include <cmath>

// Lets test tables hold Vec3d in columns; the macro has to stand outside any class or function,
// ahead of the first addColumn<Vec3d>.
Q_DECLARE_METATYPE(Vec3d)

class TestVectors : public QObject
{
    Q_OBJECT
private slots:
    void defaultsAreZero();
    void widening();
    void normalization_data();
    void normalization();
    void crossAndDot();
    void diagonalMatrices();
    void fromTwoVectors_data();
    void fromTwoVectors();
    void oppositeDirectionsFallBackToYAxis();
    void nonUnitQuaternionScalesRotation();
    void hamiltonProduct();
    void quaternionMatrices();
};

// Compares each axis separately with an absolute, inclusive tolerance. A NaN on any axis makes the
// result false.
static bool nearVec(const Vec3d& a, const Vec3d& b, double tol = 1e-12)
{
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

void TestVectors::defaultsAreZero()
{
    QCOMPARE(Vec2d(), Vec2d(0, 0));
    QCOMPARE(Vec3d(), Vec3d(0, 0, 0));
    Vec2d v(3, 4);
    QCOMPARE(v.squaredLength(), 25.0);
    v.setZero();
    QCOMPARE(v, Vec2d());
}

void TestVectors::widening()
{
    const float f = 0.1f; // not representable: widening must keep the float's value
    QCOMPARE(Vec2d::fromPoint2f(QVector2D(f, -f)).x, double(f));
    // Only x and y are taken; the 9 in z is dropped.
    QCOMPARE(Vec2d::fromPoint2f(QVector3D(1, f, 9)).y, double(f));
    QCOMPARE(Vec3d::fromQVector3D(QVector3D(f, 2, 3)).x, double(f));
    // A double holds every 32-bit int exactly, whereas going through float would round INT_MAX up
    // to 2147483648.
    const Vec3d big = Vec3d::fromPoint3i(Vec3i(INT_MAX, INT_MIN, 0));
    QCOMPARE(big.x, 2147483647.0);
    QCOMPARE(big.y, -2147483648.0);
}

void TestVectors::normalization_data()
{
    QTest::addColumn<Vec3d>("input");
    // Two result columns are needed because the two forms differ on very short input: normalize()
    // leaves the vector as it is, normalized() returns zero.
    QTest::addColumn<Vec3d>("inPlace");
    QTest::addColumn<Vec3d>("copy");
    QTest::newRow("too short stays, copy is zero")
        << Vec3d(0, 0, 1e-7) << Vec3d(0, 0, 1e-7) << Vec3d(0, 0, 0);
    // Dividing by the length would move z by 1e-13, far beyond the 1e-15 allowed in the test, so
    // this row proves that no division takes place.
    QTest::newRow("within tolerance of unit is kept")
        << Vec3d(0, 0, 1 + 1e-13) << Vec3d(0, 0, 1 + 1e-13) << Vec3d(0, 0, 1 + 1e-13);
    QTest::newRow("ordinary") << Vec3d(3, 0, 4) << Vec3d(0.6, 0, 0.8) << Vec3d(0.6, 0, 0.8);
}

void TestVectors::normalization()
{
    QFETCH(Vec3d, input);
    QFETCH(Vec3d, inPlace);
    QFETCH(Vec3d, copy);
    // Must run before normalize(), which overwrites input.
    QVERIFY(nearVec(input.normalized(), copy, 1e-15));
    input.normalize();
    QVERIFY(nearVec(input, inPlace, 1e-15));
}

void TestVectors::crossAndDot()
{
    QCOMPARE(Vec3d::cross(Vec3d(1, 0, 0), Vec3d(0, 1, 0)), Vec3d(0, 0, 1));
    // By components: 2*6 - 3*5 = -3, 3*4 - 1*6 = 6, 1*5 - 2*4 = -3.
    QCOMPARE(Vec3d::cross(Vec3d(1, 2, 3), Vec3d(4, 5, 6)), Vec3d(-3, 6, -3));
    QCOMPARE(Vec3d::dot(Vec3d(1, 2, 3), Vec3d(4, 5, 6)), 32.0);
}

void TestVectors::diagonalMatrices()
{
    const Mat3d m3 = Vec3d(2, 3, 4).toDiagonalMat3();
    const double e3[9] = {2, 0, 0, 0, 3, 0, 0, 0, 4};
    for (int i = 0; i < 9; ++i)
        QCOMPARE(m3.m[i], e3[i]);
    const Mat4d m4 = Vec3d(2, 3, 4).toDiagonalMat4();
    // The diagonal of a 4x4 matrix sits at 0, 5, 10 and 15; the last entry is 1 so that the
    // homogeneous coordinate is kept.
    for (int i = 0; i < 16; ++i)
        QCOMPARE(m4.m[i], i == 0 ? 2.0 : i == 5 ? 3.0 : i == 10 ? 4.0 : i == 15 ? 1.0 : 0.0);
}

void TestVectors::fromTwoVectors_data()
{
    QTest::addColumn<Vec3d>("from");
    QTest::addColumn<Vec3d>("to");
    QTest::newRow("x to y") << Vec3d(1, 0, 0) << Vec3d(0, 1, 0);
    QTest::newRow("unnormalised") << Vec3d(0, 0, 5) << Vec3d(1, 2, -3);
    // The cross product is tiny here but still defines the axis.
    QTest::newRow("nearly opposite") << Vec3d(0, 0, 1) << Vec3d(1e-3, 0, -1);
    // The cross product of exact opposites is zero, so the axis must come from elsewhere. Any
    // perpendicular one passes, since only the rotated vector is checked.
    QTest::newRow("opposite, off axis") << Vec3d(1, 2, 3) << Vec3d(-1, -2, -3);
    QTest::newRow("same") << Vec3d(1, 1, 0) << Vec3d(2, 2, 0);
}

void TestVectors::fromTwoVectors()
{
    QFETCH(Vec3d, from);
    QFETCH(Vec3d, to);
    const Quatd q = Quatd::fromTwoVectors(from, to);
    // Checked first because rotate() scales its result when the quaternion is not of unit length.
    QVERIFY(std::fabs(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z - 1.0) < 1e-12);
    // A rotation cannot change length, so both sides are normalised: (0, 0, 5) can only reach the
    // direction of (1, 2, -3).
    QVERIFY(nearVec(q.rotate(from.normalized()), to.normalized(), 1e-9));
}

void TestVectors::oppositeDirectionsFallBackToYAxis()
{
    // w = 0 is a half turn, here about -z, which is perpendicular to both x and y. (0, 0, 0, 1)
    // would rotate alike but fail, as components are compared.
    QCOMPARE(Quatd::fromTwoVectors(Vec3d(1, 0, 0), Vec3d(-1, 0, 0)), Quatd(0, 0, 0, -1));
    QCOMPARE(Quatd::fromTwoVectors(Vec3d(0, 3, 0), Vec3d(0, 3, 0)), Quatd(1, 0, 0, 0));
    // A zero input normalises to zero and yields the identity.
    QCOMPARE(Quatd::fromTwoVectors(Vec3d(), Vec3d(0, 1, 0)), Quatd(1, 0, 0, 0));
}

void TestVectors::nonUnitQuaternionScalesRotation()
{
    const double h = std::sqrt(0.5);
    const Quatd unit(h, 0, 0, h); // quarter turn about z
    QVERIFY(nearVec(unit.rotate(Vec3d(1, 0, 0)), Vec3d(0, 1, 0)));
    const Quatd doubled(2 * h, 0, 0, 2 * h);
    // rotate() does not divide by the squared norm. Doubling all components makes that norm 4, so
    // the unit vector comes out with length 4.
    QVERIFY(nearVec(doubled.rotate(Vec3d(1, 0, 0)), Vec3d(0, 4, 0)));
}

void TestVectors::hamiltonProduct()
{
    const Quatd i(0, 1, 0, 0), j(0, 0, 1, 0), k(0, 0, 0, 1);
    QCOMPARE(i * j, k);
    // Swapping the factors flips the sign, so the order of composed rotations matters.
    QCOMPARE(j * i, Quatd(0, 0, 0, -1));
    // The real part is 1*5 - 2*6 - 3*7 - 4*8 = -60.
    QCOMPARE(Quatd(1, 2, 3, 4) * Quatd(5, 6, 7, 8), Quatd(-60, 12, 30, 24));
}

void TestVectors::quaternionMatrices()
{
    const Quatd q = Quatd::fromTwoVectors(Vec3d(0.3, -1, 2), Vec3d(1, 1, 0.5));
    const Mat3d m = q.toMat3();
    const Vec3d v(0.7, -0.2, 1.3);
    // Row times column vector, written out by hand. A transposed toMat3 would rotate the opposite
    // way and fail here.
    const Vec3d byMatrix(m.m[0] * v.x + m.m[1] * v.y + m.m[2] * v.z,
                         m.m[3] * v.x + m.m[4] * v.y + m.m[5] * v.z,
                         m.m[6] * v.x + m.m[7] * v.y + m.m[8] * v.z);
    QVERIFY(nearVec(byMatrix, q.rotate(v)));
    const Mat4d m4 = q.toMat4();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // The 3x3 block is carried over, and the added row and column are those of the
            // identity.
            const double expected = (r < 3 && c < 3) ? m.at(r, c) : (r == 3 && c == 3 ? 1.0 : 0.0);
            QCOMPARE(m4.at(r, c), expected);
        }
}

QTEST_APPLESS_MAIN(TestVectors)
#include "tst_Vectors.moc"
