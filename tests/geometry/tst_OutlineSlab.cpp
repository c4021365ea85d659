#include <QTest>

#include <cmath>

#include "common/TriangleListMeasures.h"
#include "geometry/OutlineSlab.h"

using Outlines = std::vector<std::vector<QVector2D>>;

class TestOutlineSlab : public QObject
{
    Q_OBJECT
private slots:
    void squareSlab();
    void slabWithHoleIsClosedAndOutward();
    void twoPointOutlineHasNoWall();
};

void TestOutlineSlab::squareSlab()
{
    OutlineSlab slab;
    std::vector<QVector3D> out{{1, 1, 1}};
    slab.build({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}, 2.0f, out);
    QCOMPARE(out.size(), size_t(3 * 12));
    int bottom = 0, top = 0;
    for (size_t i = 0; i + 2 < out.size(); i += 3) {
        const QVector3D n = QVector3D::normal(out[i], out[i + 1], out[i + 2]);
        if (out[i].z() == 0 && out[i + 1].z() == 0 && out[i + 2].z() == 0 && n.z() < -0.99f)
            ++bottom;
        if (out[i].z() == 2 && out[i + 1].z() == 2 && out[i + 2].z() == 2 && n.z() > 0.99f)
            ++top;
    }
    QCOMPARE(bottom, 2);
    QCOMPARE(top, 2);
    QVERIFY(std::fabs(TriangleListMeasures::signedVolume(out) - 200.0) < 1e-3);
}

void TestOutlineSlab::slabWithHoleIsClosedAndOutward()
{
    OutlineSlab slab;
    std::vector<QVector3D> out;
    slab.build({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{3, 3}, {3, 7}, {7, 7}, {7, 3}}}, 1.5f, out);
    QVERIFY(std::fabs(TriangleListMeasures::signedVolume(out) - 84.0 * 1.5) < 1e-3);
}

void TestOutlineSlab::twoPointOutlineHasNoWall()
{
    OutlineSlab slab;
    std::vector<QVector3D> out;
    slab.build({{{0, 0}, {10, 0}}}, 1.0f, out);
    QVERIFY(out.empty());
}

QTEST_APPLESS_MAIN(TestOutlineSlab)
#include "tst_OutlineSlab.moc"
