#include <QTest>

#include "core/Model.h"
#include "picture/PathUtility.h"
#include "support/MeshChecks.h"

namespace {

QVector<QVector2D> square(float x0, float y0, float size, bool clockwise = false)
{
    QVector<QVector2D> loop{{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
    if (clockwise)
        std::reverse(loop.begin(), loop.end());
    return loop;
}

// A closed square outline sampled every step, without repeating its start.
QVector<QVector2D> sampledSquare(float size, float step)
{
    QVector<QVector2D> loop;
    const int n = int(size / step);
    for (int i = 0; i < n; ++i)
        loop << QVector2D(i * step, 0);
    for (int i = 0; i < n; ++i)
        loop << QVector2D(size, i * step);
    for (int i = 0; i < n; ++i)
        loop << QVector2D(size - i * step, size);
    for (int i = 0; i < n; ++i)
        loop << QVector2D(0, size - i * step);
    return loop;
}

bool onSquareEdge(const QVector2D& p, float size)
{
    const float eps = 1e-3f;
    const bool insideX = p.x() > -eps && p.x() < size + eps, insideY = p.y() > -eps && p.y() < size + eps;
    const bool onX = std::abs(p.x()) < eps || std::abs(p.x() - size) < eps;
    const bool onY = std::abs(p.y()) < eps || std::abs(p.y() - size) < eps;
    return insideX && insideY && (onX || onY);
}

} // namespace

class TestPathUtility : public QObject
{
    Q_OBJECT
private slots:
    void extrusionIsClosed_data();
    void extrusionIsClosed();
    void overlappingOutlinesLeaveNoOpening_data();
    void overlappingOutlinesLeaveNoOpening();
    void tracedOutlineIsThinned_data();
    void tracedOutlineIsThinned();
    void straightEdgesKeepOnlyTheirCorners();
};

void TestPathUtility::extrusionIsClosed_data()
{
    QTest::addColumn<QVector<QVector<QVector2D>>>("outlines");
    QTest::addColumn<float>("height");
    QTest::addColumn<float>("offset");
    QTest::addColumn<double>("minVolume");
    QTest::addColumn<double>("maxVolume");
    QTest::newRow("square") << QVector<QVector<QVector2D>>{square(0, 0, 10)} << 2.0f << 0.0f << 199.0 << 201.0;
    QTest::newRow("thin") << QVector<QVector<QVector2D>>{square(0, 0, 10)} << 0.4f << 0.0f << 39.9 << 40.1;
    QTest::newRow("ring") << QVector<QVector<QVector2D>>{square(0, 0, 10), square(3, 3, 4, true)} << 2.0f << 0.0f
                          << 167.0 << 169.0;
    QTest::newRow("tiny offset is none") << QVector<QVector<QVector2D>>{square(0, 0, 10)} << 2.0f << 0.004f << 199.0
                                         << 201.0;
    // A stroke thinner than the point merge collapses to a line; it must add
    // nothing rather than a one-sided fin that opens the solid.
    QTest::newRow("stroke thinner than the merge")
        << QVector<QVector<QVector2D>>{square(0, 0, 10), {{20, 0}, {20.05f, 0.02f}, {25, 8}, {25.04f, 8.03f}}} << 2.0f
        << 0.0f << 199.0 << 201.0;
    // Merging the close points of its rounded tips lets each band miss the
    // sharp tips of the one below: the bands' outlines cross there.
    QTest::newRow("sharp triangle tapers") << QVector<QVector<QVector2D>>{{{0, 0}, {10, 0}, {0, 2}}} << 2.0f << 0.3f
                                           << 20.0 << 34.0;
    // Shrinking ends a stroke thinner than the taper partway up: it is
    // closed on top there while the square goes on.
    QTest::newRow("thin stroke ends while shrinking")
        << QVector<QVector<QVector2D>>{square(0, 0, 10), {{12, 0}, {12.3f, 0}, {12.3f, 8}, {12, 8}}} << 2.0f << -0.2f
        << 184.0 << 202.0;
    // Nothing of it is left after the first band: it has no height at all.
    QTest::newRow("stroke gone in the first band")
        << QVector<QVector<QVector2D>>{{{12, 0}, {12.1f, 0}, {12.1f, 8}, {12, 8}}} << 2.0f << -0.2f << -0.001
        << 0.001;
    // Growing by 1 mm over the height: between the bottom and the top prism.
    QTest::newRow("taper") << QVector<QVector<QVector2D>>{square(0, 0, 10)} << 3.0f << 1.0f << 300.0 << 432.0;
}

void TestPathUtility::extrusionIsClosed()
{
    QFETCH(QVector<QVector<QVector2D>>, outlines);
    QFETCH(float, height);
    QFETCH(float, offset);
    QFETCH(double, minVolume);
    QFETCH(double, maxVolume);
    Model model(QStringLiteral("Tag"));
    PathUtility::genMeshSimple(&model, outlines, 0.0f, height, offset);
    const MeshChecks::EdgeReport edges = MeshChecks::edgeReport(model._m_mesh);
    QCOMPARE(edges.border, 0);
    QCOMPARE(edges.misoriented, 0);
    const double volume = MeshChecks::signedVolume(model._m_mesh);
    QVERIFY2(volume > minVolume && volume < maxVolume, qPrintable(QString::number(volume)));
}

// Outlines that overlap fill by the even-odd rule, as the designer paints
// them: where they meet only at a corner the walls of both stand there, but
// no wall may be missing.
void TestPathUtility::overlappingOutlinesLeaveNoOpening_data()
{
    QTest::addColumn<QVector<QVector<QVector2D>>>("outlines");
    QTest::addColumn<double>("area");
    const QVector<QVector2D> bar{{4, -1}, {5, -1}, {5, 11}, {4, 11}};
    QTest::newRow("squares overlapping") << QVector<QVector<QVector2D>>{square(0, 0, 10), square(5, 5, 10)} << 150.0;
    QTest::newRow("squares overlapping, one clockwise")
        << QVector<QVector<QVector2D>>{square(0, 0, 10), square(5, 5, 10, true)} << 150.0;
    QTest::newRow("bar across a ring") << QVector<QVector<QVector2D>>{square(0, 0, 10), square(2, 2, 6, true), bar}
                                       << 60.0 + 6.0 + 2.0;
    QTest::newRow("island half in a ring's hole")
        << QVector<QVector<QVector2D>>{square(0, 0, 10), square(2, 2, 6, true), {{1, 3}, {5, 3}, {5, 7}, {1, 7}}}
        << 64.0 - 4.0 + 12.0;
}

void TestPathUtility::overlappingOutlinesLeaveNoOpening()
{
    QFETCH(QVector<QVector<QVector2D>>, outlines);
    QFETCH(double, area);
    Model model(QStringLiteral("Tag"));
    PathUtility::genMeshSimple(&model, outlines, 0.0f, 2.0f, 0.0f);
    const MeshChecks::EdgeReport edges = MeshChecks::edgeReport(model._m_mesh);
    QCOMPARE(edges.border, 0);
    const double volume = MeshChecks::signedVolume(model._m_mesh);
    QVERIFY2(std::abs(volume - 2.0 * area) < 0.01, qPrintable(QString::number(volume)));
}

void TestPathUtility::tracedOutlineIsThinned_data()
{
    QTest::addColumn<QVector<QVector2D>>("points");
    QTest::addColumn<QVector<QVector2D>>("expected");
    const QVector2D a(0, 0), b(4, 0), c(4, 3);
    QTest::newRow("repeats and the closing point go")
        << QVector<QVector2D>{a, {0.001f, 0}, b, b, c, {0.0015f, 0.001f}} << QVector<QVector2D>{a, b, c};
    QTest::newRow("points on a straight run go") << QVector<QVector2D>{a, {1, 0}, {2, 0.01f}, b, c}
                                                 << QVector<QVector2D>{a, b, c};
    QTest::newRow("a start on the closing edge goes")
        << QVector<QVector2D>{{2, 0}, b, {2, 3}, a} << QVector<QVector2D>{b, {2, 3}, a};
}

void TestPathUtility::tracedOutlineIsThinned()
{
    QFETCH(QVector<QVector2D>, points);
    QFETCH(QVector<QVector2D>, expected);
    PathUtility::simplifyPolyline(points, true);
    QCOMPARE(points, expected);
}

void TestPathUtility::straightEdgesKeepOnlyTheirCorners()
{
    QVector<QVector2D> points = sampledSquare(10, 0.5f);
    PathUtility::simplifyPolyline(points, true);
    for (const QVector2D& corner : {QVector2D(10, 0), QVector2D(10, 10), QVector2D(0, 10)})
        QVERIFY(points.contains(corner));
    // The top, right and bottom edges keep no interior point; the closing
    // edge may be resampled by the smoothing, but stays on the square.
    for (const QVector2D& p : points) {
        QVERIFY2(onSquareEdge(p, 10), qPrintable(QString("%1 %2").arg(p.x()).arg(p.y())));
        const bool interior = (p.y() == 0 && p.x() > 0 && p.x() < 10) || (p.x() == 10 && p.y() > 0 && p.y() < 10) ||
                              (p.y() == 10 && p.x() > 0 && p.x() < 10);
        QVERIFY2(!interior, qPrintable(QString("%1 %2").arg(p.x()).arg(p.y())));
    }
    // The corner after a start on the closing edge stays.
    QVector<QVector2D> rectangle{{38, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}};
    PathUtility::simplifyPolyline(rectangle, true);
    QVERIFY(!rectangle.contains(QVector2D(38, 0)));
    QVERIFY(rectangle.contains(QVector2D(40, 0)));
}

QTEST_MAIN(TestPathUtility)
#include "tst_PathUtility.moc"
