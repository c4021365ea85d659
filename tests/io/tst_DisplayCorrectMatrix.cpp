/*
 * Checks the matrix that undoes a distorted display: the corners of the drawn quadrilateral must
 * land on the plate rectangle. setCorrection writes the plate size and the corner offsets into the
 * shared machine settings, getDisplayCorrectMatrix computes from them, and mapped sends a point
 * through SlicerJob. The job also keeps the rectangle last set, so a mapping belongs to the latest
 * correction, and a test must set its own before it maps.
 */
#include <QTest>

#include "io/MeshLoaderBase.h"
#include "settings/CurrentMachinePara.h"
#include "slicer/SlicerJob.h"

#include <QMatrix4x4>

#include <cmath>
#include <vector>

namespace {
constexpr float plateWidth = 120.0f, plateDepth = 68.0f;

struct Offsets
{
    // The corners go left top, right top, right bottom, left bottom, x before y. The brace lists
    // in the tests depend on this order.
    float ltX, ltY, rtX, rtY, rbX, rbY, lbX, lbY;
};

void setCorrection(bool enabled, const Offsets& o)
{
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    m->machineWidth = plateWidth;
    m->machineDepth = plateDepth;
    m->bDisplayCorrectEnable = enabled;
    m->displayCorrectLeftTopX = o.ltX;
    m->displayCorrectLeftTopY = o.ltY;
    m->displayCorrectRightTopX = o.rtX;
    m->displayCorrectRightTopY = o.rtY;
    m->displayCorrectRightBottomX = o.rbX;
    m->displayCorrectRightBottomY = o.rbY;
    m->displayCorrectLeftBottomX = o.lbX;
    m->displayCorrectLeftBottomY = o.lbY;
}

QVector2D mapped(const QMatrix4x4* matrix, const QVector2D& p)
{
    std::vector<QVector2D> out;
    SlicerJob::getInstance()->mapPntsToPixels({p}, matrix, out);
    return out.front();
}

bool near(const QVector2D& a, const QVector2D& b)
{
    return (a - b).length() < 1e-3f;
}
} // namespace

class TestDisplayCorrectMatrix : public QObject
{
    Q_OBJECT
private slots:
    void offWithoutCorrection();
    void zeroOffsetsKeepThePlate();
    void keystoneCornersLandOnThePlate();
    void degenerateCornersGiveIdentity();
};

void TestDisplayCorrectMatrix::offWithoutCorrection()
{
    // The offsets are not zero, which shows that the switch alone decides: with it off the result
    // is null.
    setCorrection(false, {1, 1, 1, 1, 1, 1, 1, 1});
    QVERIFY(!MeshLoaderBase::getDisplayCorrectMatrix());
}

void TestDisplayCorrectMatrix::zeroOffsetsKeepThePlate()
{
    setCorrection(true, {0, 0, 0, 0, 0, 0, 0, 0});
    QMatrix4x4* matrix = MeshLoaderBase::getDisplayCorrectMatrix();
    QVERIFY(matrix);
    const float w = plateWidth / 2, d = plateDepth / 2;
    for (const QVector2D& p : {QVector2D(-w, d), QVector2D(w, d), QVector2D(w, -d), QVector2D(-w, -d),
                               QVector2D(0, 0), QVector2D(12.5f, -7.25f)})
        QVERIFY2(near(mapped(matrix, p), p), qPrintable(QString("%1 %2").arg(p.x()).arg(p.y())));
}

void TestDisplayCorrectMatrix::keystoneCornersLandOnThePlate()
{
    // The display draws the top edge 4 mm wider on each side than the plate.
    setCorrection(true, {4, 0, 4, 0, 0, 0, 0, 0});
    QMatrix4x4* matrix = MeshLoaderBase::getDisplayCorrectMatrix();
    QVERIFY(matrix);
    const float w = plateWidth / 2, d = plateDepth / 2;
    // A positive x offset moves both top corners outwards. With w = 60 they are drawn at -64 and
    // 64 and must come back to -60 and 60.
    QVERIFY(near(mapped(matrix, {-w - 4, d}), {-w, d}));
    QVERIFY(near(mapped(matrix, {w + 4, d}), {w, d}));
    QVERIFY(near(mapped(matrix, {w, -d}), {w, -d}));
    QVERIFY(near(mapped(matrix, {-w, -d}), {-w, -d}));
    // The plate's own top corners are drawn pulled inwards; the axis stays.
    const QVector2D topLeft = mapped(matrix, {-w, d});
    // The top edge shrinks from 128 to 120, so -60 goes to -56.25, inside the bound of -59.
    QVERIFY(topLeft.x() > -w + 1.0f);
    QVERIFY(std::fabs(topLeft.y() - d) < 1e-3f);
    QVERIFY(std::fabs(mapped(matrix, {0, 10}).x()) < 1e-3f);
    // Straight lines stay straight: the quadrilateral's left side lands on x = -w.
    const QVector2D midLeft = mapped(matrix, {-w - 2, 0});
    // (-62, 0) lies halfway between (-64, 34) and (-60, -34). Only x is checked, since a
    // perspective map need not keep midpoints.
    QVERIFY(std::fabs(midLeft.x() + w) < 1e-3f);
    // The one shared matrix is recomputed on every call.
    setCorrection(true, {0, 0, 0, 0, 0, 0, 0, 0});
    QCOMPARE(MeshLoaderBase::getDisplayCorrectMatrix(), matrix);
    QVERIFY(near(mapped(matrix, {-w, d}), {-w, d}));
}

void TestDisplayCorrectMatrix::degenerateCornersGiveIdentity()
{
    QMatrix4x4 matrix;
    matrix.translate(3, 4);
    SlicerJob* job = SlicerJob::getInstance();
    // Three corners on one line.
    QVERIFY(!job->setDisplayCorrection({0, 1}, {1, 0}, {2, 0}, {3, 0}, -5, 5, -2, 2, &matrix));
    // The matrix started as a translation, so identity here proves that the failing call reset it.
    QVERIFY(matrix.isIdentity());
    // The rectangle is kept all the same: the unit square spans it.
    QVERIFY(near(mapped(&matrix, {0, 0}), {-5, 2}));
    // The unit square maps by x = -5 + 10u and y = 2 - 4v, so v runs downwards.
    QVERIFY(near(mapped(&matrix, {1, 1}), {5, -2}));
}

QTEST_MAIN(TestDisplayCorrectMatrix)
#include "tst_DisplayCorrectMatrix.moc"
