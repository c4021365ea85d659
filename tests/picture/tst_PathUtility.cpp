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

} // namespace

class TestPathUtility : public QObject
{
    Q_OBJECT
private slots:
    void extrusionIsClosed_data();
    void extrusionIsClosed();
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

QTEST_MAIN(TestPathUtility)
#include "tst_PathUtility.moc"
