#include <QTest>

#include <algorithm>
#include <cmath>

#include "core/Model.h"
#include "picture/TagMeshBuilder.h"
#include "support/MeshChecks.h"

namespace {

using Outlines = QVector<QVector<QVector2D>>;

constexpr float kDepth = 1.0f;

QVector<QVector2D> outlineSquare(float x0, float y0, float size, bool clockwise = false)
{
    QVector<QVector2D> loop{{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
    if (clockwise)
        std::reverse(loop.begin(), loop.end());
    return loop;
}

} // namespace

// The slab a click presses onto a model, built from designs whose outlines
// overlap: letters with an attached cedilla or ogonek, shapes drawn over
// each other.
class TestTagMeshBuilder : public QObject
{
    Q_OBJECT
private slots:
    void overlappingOutlinesGiveAClosedSlab_data();
    void overlappingOutlinesGiveAClosedSlab();
};

void TestTagMeshBuilder::overlappingOutlinesGiveAClosedSlab_data()
{
    QTest::addColumn<Outlines>("outlines");
    QTest::addColumn<double>("area");
    const QVector<QVector2D> bar{{4, -1}, {5, -1}, {5, 11}, {4, 11}};
    QTest::newRow("squares apart") << Outlines{outlineSquare(0, 0, 10), outlineSquare(20, 0, 10)} << 200.0;
    // Filled by the even-odd rule, as the designer paints them.
    QTest::newRow("squares overlapping") << Outlines{outlineSquare(0, 0, 10), outlineSquare(5, 5, 10)} << 150.0;
    QTest::newRow("squares overlapping, one clockwise") << Outlines{outlineSquare(0, 0, 10), outlineSquare(5, 5, 10, true)}
                                                        << 150.0;
    QTest::newRow("bar across a ring") << Outlines{outlineSquare(0, 0, 10), outlineSquare(2, 2, 6, true), bar} << 68.0;
    // A slit one grid unit wide in a design that needs resolving: its sides
    // must stay apart once the resolved outline is read back onto the grid,
    // on either side of zero.
    const QVector<QVector2D> post{{-5, -1}, {-4, -1}, {-4, 11}, {-5, 11}};
    const QVector<QVector2D> slit{{-10, 0}, {0, 0}, {0, 25.9525f}, {-8, 25.9525f}, {-8.01f, 25.9575f},
                                  {-5, 25.9576f}, {-2, 25.9577f}, {0, 25.9575f}, {0, 30}, {-10, 30}};
    QTest::newRow("slit one grid unit wide") << Outlines{slit, post} << 300.0 - 8 * 0.005 + 1.0 - 11.0;
    const QVector<QVector2D> leftPost{{-55, -1}, {-54, -1}, {-54, 11}, {-55, 11}};
    const QVector<QVector2D> leftSlit{{-60, 0}, {-50, 0}, {-50, 25.9525f}, {-53.61f, 25.9525f},
                                      {-53.66f, 25.9525f}, {-53.66f, 25.9575f}, {-53.645f, 25.9575f},
                                      {-53.63f, 25.9575f}, {-50, 25.9575f}, {-50, 30}, {-60, 30}};
    QTest::newRow("slit one grid unit wide, below zero")
        << Outlines{leftSlit, leftPost} << 300.0 - 3.66 * 0.005 + 1.0 - 11.0;
}

void TestTagMeshBuilder::overlappingOutlinesGiveAClosedSlab()
{
    QFETCH(Outlines, outlines);
    QFETCH(double, area);
    TagMeshBuilder builder;
    builder.setOutlines(outlines);
    Model host(QStringLiteral("host"));
    host._m_mesh.addTriangle(QVector3D(-50, -50, 10), QVector3D(50, -50, 10), QVector3D(0, 50, 10));
    TagMeshBuilder::Placement placement;
    placement.model = &host;
    placement.point = QVector3D(0, 0, 10);
    placement.normal = QVector3D(0, 0, 1);
    placement.height = kDepth;
    QVector<QVector3D> corners;
    builder.buildTagMesh(placement, corners);
    Model slab{QString()};
    for (int i = 0; i + 2 < corners.size(); i += 3)
        slab._m_mesh.addTriangle(corners[i], corners[i + 1], corners[i + 2]);
    const MeshChecks::EdgeReport edges = MeshChecks::edgeReport(slab._m_mesh);
    QCOMPARE(edges.border, 0);
    const double volume = MeshChecks::signedVolume(slab._m_mesh);
    const double expected = 2.0 * kDepth * area;
    QVERIFY2(std::abs(volume - expected) < 0.01 * expected, qPrintable(QString::number(volume)));
}

QTEST_APPLESS_MAIN(TestTagMeshBuilder)
#include "tst_TagMeshBuilder.moc"
