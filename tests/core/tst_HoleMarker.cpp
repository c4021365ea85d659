/*
 * Calls buildHoleMarkerMesh with a fixed point and direction and reads the shape back from the
 * flat float array it fills. A vertex takes nine floats with its position first, and the vertices
 * of the cap at the tip come before those of the sides. The result also depends on shared state,
 * the perspective setting of DigHoleOp, so init restores that and the view matrices before each
 * case.
 */
#include <QTest>

#include <cmath>

#include "core/HoleMarker.h"
#include "meshedit/DigHoleOp.h"
#include "view/WindowOpPara.h"

class TestHoleMarker : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void noSidesLeavesEmpty();
    void layoutAndZeroTail();
    void squareStartsHalfAFacetTurned_data();
    void squareStartsHalfAFacetTurned();
    void taperScalesTheBase();
    void screenDirectionMovesTheTip();
};

static QVector3D vertex(const QVector<float>& out, int index)
{
    // Vertex 1, for example, has its position in floats 9 to 11.
    return QVector3D(out[index * 9], out[index * 9 + 1], out[index * 9 + 2]);
}

static const QVector3D kPoint(0, 0, 10);
// Unit length, so a factor applied to it is a distance.
static const QVector3D kDown(0, 0, -1);

// Qt Test runs this before every test function, so the perspective set by the last case cannot
// leak into another.
void TestHoleMarker::init()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    view->viewTranslateMatrix.setToIdentity();
    view->viewRotateMatrix.setToIdentity();
    DigHoleOp::getInstance()->perspective = 0;
}

void TestHoleMarker::noSidesLeavesEmpty()
{
    // Filled beforehand to show that old contents are dropped even when no mesh is built.
    QVector<float> out{1, 2, 3};
    buildHoleMarkerMesh(false, kPoint, kDown, 4, 1, 0, 0, &out, 0.5f);
    QVERIFY(out.isEmpty());
}

void TestHoleMarker::layoutAndZeroTail()
{
    QVector<float> out{7, 7, 7};
    buildHoleMarkerMesh(true, kPoint, kDown, 4, 1, 6, 0, &out, 0.5f);
    // 108 floats are room for four triangles of 27 per facet. Three are used, so six facets fill
    // 486 of the 648 floats.
    QCOMPARE(out.size(), 6 * 108);
    // Three triangles per facet, then zeros.
    for (int i = 0; i < 6 * 9; ++i)
        QCOMPARE(out.mid(i * 9 + 6, 3), (QVector<float>{0, 1, 0}));
    for (int i = 6 * 81; i < out.size(); ++i)
        QCOMPARE(out[i], 0.0f);
    // The apex: 0.3 of the length along the direction.
    QCOMPARE(vertex(out, 0), QVector3D(0, 0, 10 - 1.2f));
}

void TestHoleMarker::squareStartsHalfAFacetTurned_data()
{
    QTest::addColumn<int>("sides");
    QTest::addColumn<double>("startAngle");
    // A facet of a square spans 90 degrees, so half of one is 45. Five sides start unturned.
    QTest::newRow("four sides") << 4 << M_PI / 4;
    QTest::newRow("five sides") << 5 << 0.0;
}

void TestHoleMarker::squareStartsHalfAFacetTurned()
{
    QFETCH(int, sides);
    QFETCH(double, startAngle);
    QVector<float> out;
    buildHoleMarkerMesh(false, kPoint, kDown, 4, 1, sides, 0, &out, 0.5f);
    const QVector3D tip = vertex(out, 0);
    // Normalizing removes the radius and leaves only the angle at which the ring starts.
    const QVector3D first = (vertex(out, 1) - tip).normalized();
    // The ring turns from the view's up direction (0, 1, 0) about the axis (0, 0, 1).
    const QVector3D expected(float(std::sin(startAngle)), float(std::cos(startAngle)), 0);
    QVERIFY2((first - expected).length() < 1e-5f,
             qPrintable(QString("%1 %2 %3").arg(first.x()).arg(first.y()).arg(first.z())));
}

void TestHoleMarker::taperScalesTheBase()
{
    QVector<float> out;
    buildHoleMarkerMesh(true, kPoint, kDown, 4, 1, 8, 0, &out, 1.0f);
    const QVector3D tip = vertex(out, 0);
    // One unit behind the point, against the direction: (0, 0, 11).
    const QVector3D base = kPoint - kDown * 1.0f;
    // First side triangle: top[0], bottom[0], bottom[1].
    const int side = 8 * 3;
    // The cap is a fan of eight triangles, so the sides start at vertex 24, the first top corner,
    // and vertex 25 is the bottom corner below it.
    const float topRadius = (vertex(out, side) - tip).length();
    const float bottomRadius = (vertex(out, side + 1) - base).length();
    // A last argument of 1 keeps the base as wide as the top.
    QVERIFY(qAbs(topRadius - bottomRadius) < 1e-5f);

    buildHoleMarkerMesh(true, kPoint, kDown, 4, 1, 8, 0, &out, 0.0f);
    // With 0 the base shrinks to its centre, so the bottom corner coincides with it.
    QVERIFY((vertex(out, side + 1) - base).length() < 1e-6f);
}

void TestHoleMarker::screenDirectionMovesTheTip()
{
    DigHoleOp::getInstance()->perspective = 1;
    QVector<float> out;
    buildHoleMarkerMesh(true, kPoint, kDown, 4, 1, 4, 0, &out, 0.5f);
    // The tip now lies 0.6 of the length along the direction, 0.6 * 4 = 2.4, twice as far as with
    // perspective 0.
    QCOMPARE(vertex(out, 0), QVector3D(0, 0, 10 - 2.4f));
}

QTEST_GUILESS_MAIN(TestHoleMarker)
#include "tst_HoleMarker.moc"
