/*
 * Checks the functions that append triangles and rectangles to a flat float buffer. Each vertex is
 * written as position and normal, 6 floats, and the coloured or marked layouts add 3 more, so the
 * tests reach values through fixed offsets. A rectangle becomes two triangles, and the variants
 * differ in which corner comes second and thus in winding. The last test sends rectangles into a
 * model's mesh instead of a buffer.
 */
#include <QTest>

#include <cmath>
#include <limits>

#include "core/Model.h"
#include "core/VertexFill.h"
#include "core/support/BoxMesh.h"

class TestVertexFill : public QObject
{
    Q_OBJECT
private slots:
    void colouredTriangle();
    void nanTrianglesStayZero();
    void markedLayout();
    void rectangles();
    void rectWindings();
    void rectsIntoModelMesh();
};

static QVector<float> slice(const QVector<float>& v, int start, int count)
{
    return v.mid(start, count);
}

void TestVertexFill::colouredTriangle()
{
    // An existing entry shifts all later offsets by one and shows that the call appends.
    QVector<float> buffer{42};
    appendTriangleColored(buffer, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0xFF8000);
    QCOMPARE(buffer.size(), 1 + 27);
    for (int v = 0; v < 3; ++v) {
        // Vertices start at 1, 10 and 19; the normal follows at +3 and the colour at +6.
        const int at = 1 + 9 * v;
        QCOMPARE(slice(buffer, at + 3, 3), (QVector<float>{0, 0, 1}));
        // 0xFF8000 splits into red 255, green 128 and blue 0, each divided by 255.
        QCOMPARE(slice(buffer, at + 6, 3), (QVector<float>{1, 128 / 255.0f, 0}));
    }
    QCOMPARE(slice(buffer, 10, 3), (QVector<float>{1, 0, 0}));
    buffer.clear();
    appendTriangleColored(buffer, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0);
    QCOMPARE(slice(buffer, 6, 3), (QVector<float>{0, 0, 0}));
    // A degenerate triangle has a zero normal.
    buffer.clear();
    appendTriangle(buffer, {0, 0, 0}, {1, 0, 0}, {2, 0, 0});
    QCOMPARE(slice(buffer, 3, 3), (QVector<float>{0, 0, 0}));
}

void TestVertexFill::nanTrianglesStayZero()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    QVector<float> buffer;
    appendTriangle(buffer, {0, 0, 0}, {1, nan, 0}, {0, 1, 0});
    // NaN in x or y still takes up the full 3 * 6 floats, all zero, so buffer sizes stay
    // predictable.
    QCOMPARE(buffer, QVector<float>(18, 0.0f));
    // A NaN z is not tested.
    appendTriangle(buffer, {0, 0, nan}, {1, 0, 0}, {0, 1, 0});
    QCOMPARE(buffer.size(), 36);
    // Index 20 is z of the second triangle's first vertex.
    QVERIFY(std::isnan(buffer[18 + 2]));
    buffer.clear();
    appendRectSwapY(buffer, {nan, 0, 5}, {2, 3, 5}, 0xFFFFFF);
    QCOMPARE(buffer, QVector<float>(54, 0.0f));
}

void TestVertexFill::markedLayout()
{
    QVector<float> buffer;
    appendTriangleVertices(buffer, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    QCOMPARE(buffer.size(), 27);
    // The third group holds a different unit vector for each corner, at offsets 6, 15 and 24.
    QCOMPARE(slice(buffer, 6, 3), (QVector<float>{1, 0, 0}));
    QCOMPARE(slice(buffer, 15, 3), (QVector<float>{0, 1, 0}));
    QCOMPARE(slice(buffer, 24, 3), (QVector<float>{0, 0, 1}));
}

// Steps by 9 floats, so it suits the coloured layout but not the 6-float one of appendTriangle.
static QVector<QVector3D> positions(const QVector<float>& buffer)
{
    QVector<QVector3D> out;
    for (int i = 0; i < buffer.size(); i += 9)
        out << QVector3D(buffer[i], buffer[i + 1], buffer[i + 2]);
    return out;
}

void TestVertexFill::rectangles()
{
    QVector<float> buffer;
    appendRectSwapY(buffer, {0, 0, 5}, {2, 3, 5}, 0x00FF00);
    QCOMPARE(buffer.size(), 54);
    // The second vertex takes its y from the opposite corner. Both triangles share the diagonal
    // from (0, 0) to (2, 3).
    QCOMPARE(positions(buffer), (QVector<QVector3D>{{0, 0, 5}, {0, 3, 5}, {2, 3, 5},
                                                    {0, 0, 5}, {2, 3, 5}, {2, 0, 5}}));
    buffer.clear();
    appendRectSwapZ(buffer, {0, 0, 0}, {2, 0, 3}, 0);
    QCOMPARE(positions(buffer), (QVector<QVector3D>{{0, 0, 0}, {0, 0, 3}, {2, 0, 3},
                                                    {0, 0, 0}, {2, 0, 3}, {2, 0, 0}}));
}

void TestVertexFill::rectWindings()
{
    QVector<float> y, x;
    appendRectSwapY(y, {0, 0, 5}, {2, 3, 5}, 0);
    appendRectSwapX(x, {0, 0, 5}, {2, 3, 5}, 0);
    // Element 5 is the normal's z. Going up y first turns clockwise, giving -1; going along x
    // first gives 1.
    QCOMPARE(y[5], -1.0f);
    QCOMPARE(x[5], 1.0f);
}

void TestVertexFill::rectsIntoModelMesh()
{
    Model model("plate.stl");
    addRectToModelSwapY(model, {0, 0, 5}, {2, 3, 5});
    addRectToModelSwapZ(model, {0, 0, 0}, {2, 0, 3});
    addRectToModelSwapX(model, {0, std::numeric_limits<float>::quiet_NaN(), 0}, {1, 1, 0});
    // Two rectangles add 2 triangles each. The NaN one adds none, whereas the buffer functions
    // would write zeros for it.
    QCOMPARE(model._m_mesh.triangleCount(), qint64(4));
    QVector3D v[3];
    QVERIFY(model._m_mesh.triangleVertices(1, v));
    // Triangle 1 is the second half of the first rectangle, ending at the corner with large x and
    // small y.
    QCOMPARE(v[2], QVector3D(2, 0, 5));
    clearScene();
}

QTEST_GUILESS_MAIN(TestVertexFill)
#include "tst_VertexFill.moc"
