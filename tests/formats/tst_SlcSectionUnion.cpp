#include <QTest>

#include "core/PathUtils.h"
#include "formats/SlcSectionUnion.h"
#include "support/ContourSourceDouble.h"

#include <cmath>

// How the sections of one layer become the outlines of an SLC record.
class TestSlcSectionUnion : public QObject
{
    Q_OBJECT
private slots:
    void overlappingSupportsBecomeOneOutline();
    void supportInsideAModelDisappears();
    void overlappingModelsLoseTheirCommonAreaWithSupports();
    void modelVerticesKeepTheirFloatsUnionVerticesSitOnTheGrid();
    void collapsedSectionsGiveNoBoundary();
    void raftHolesStayHoles();
    void boundariesAreClosed();
};

namespace {
using Sections = SliceLayerSource::LayerSections;
using Square = ContourSourceDouble;

double totalArea(const std::vector<SlcLayout::Boundary>& boundaries)
{
    double sum = 0;
    for (const SlcLayout::Boundary& b : boundaries)
        sum += printerHelper::polygonArea(b);
    return sum;
}

bool onGrid(float v)
{
    const double scaled = double(v) * 500.0;
    return std::fabs(scaled - std::round(scaled)) < 1e-3;
}
} // namespace

void TestSlcSectionUnion::overlappingSupportsBecomeOneOutline()
{
    Sections s;
    s.supports = {Square::square(0, 0, 1), Square::square(1, 0, 1)};
    const auto out = SlcSectionUnion().unite(s);
    QCOMPARE(out.size(), size_t(1));
    QVERIFY(std::fabs(totalArea(out) - 6.0) < 1e-3);
}

void TestSlcSectionUnion::supportInsideAModelDisappears()
{
    Sections s;
    s.models = {Square::square(0, 0, 5)};
    s.supports = {Square::square(1, 1, 0.5f)};
    const auto out = SlcSectionUnion().unite(s);
    QCOMPARE(out.size(), size_t(1));
    QVERIFY(std::fabs(totalArea(out) - 100.0) < 1e-3);
}

void TestSlcSectionUnion::overlappingModelsLoseTheirCommonAreaWithSupports()
{
    Sections s;
    s.models = {Square::square(0, 0, 2), Square::square(2, 0, 2)};
    s.supports = {Square::square(20, 20, 1)};
    const auto out = SlcSectionUnion().unite(s);
    double lit = 0;
    for (const auto& b : out)
        lit += std::fabs(printerHelper::polygonArea(b));
    // Two 16 mm² squares overlapping by 8 mm², plus the 4 mm² support.
    QVERIFY2(std::fabs(lit - (16 + 16 - 2 * 8 + 4)) < 1e-2, qPrintable(QString::number(lit)));
}

void TestSlcSectionUnion::modelVerticesKeepTheirFloatsUnionVerticesSitOnTheGrid()
{
    Sections s;
    const QVector2D odd(-3.0001234f, -3.0004321f);
    s.models = {{odd, QVector2D(3.0007f, -3.0004321f), QVector2D(3.0007f, 3.0003f), QVector2D(-3.0001234f, 3.0003f),
                 odd}};
    s.supports = {Square::square(3, 0, 1.0011f)};
    const auto out = SlcSectionUnion().unite(s);
    QCOMPARE(out.size(), size_t(1));
    bool sawModelVertex = false;
    for (const QVector2D& p : out[0]) {
        if (p == odd)
            sawModelVertex = true;
        else if (p.x() != 3.0007f && p.x() != -3.0001234f)
            QVERIFY2(onGrid(p.x()) && onGrid(p.y()), qPrintable(QStringLiteral("%1 %2").arg(p.x()).arg(p.y())));
    }
    QVERIFY(sawModelVertex);
}

void TestSlcSectionUnion::collapsedSectionsGiveNoBoundary()
{
    Sections s;
    s.models = {{QVector2D(0, 0), QVector2D(0.001f, 0), QVector2D(0.001f, 0.001f), QVector2D(0, 0)}};
    QVERIFY(SlcSectionUnion().unite(s).empty());
}

void TestSlcSectionUnion::raftHolesStayHoles()
{
    Sections s;
    std::vector<QVector2D> hole = Square::square(0, 0, 2);
    std::reverse(hole.begin(), hole.end());
    s.rafts = {Square::square(0, 0, 5), hole, Square::square(20, 0, 1)};
    s.models = {Square::square(0, 0, 1)};
    const auto out = SlcSectionUnion().unite(s);
    double lit = 0;
    for (const auto& b : out)
        lit += printerHelper::polygonArea(b);
    // 100 - 16 of the raft ring, the 4 mm² model in its hole, the 4 mm² pad.
    QVERIFY2(std::fabs(lit - (100 - 16 + 4 + 4)) < 1e-2, qPrintable(QString::number(lit)));
}

void TestSlcSectionUnion::boundariesAreClosed()
{
    Sections s;
    s.models = {Square::square(0, 0, 1)};
    s.models[0].pop_back(); // an open model outline still gets closed
    const auto out = SlcSectionUnion().unite(s);
    QCOMPARE(out.size(), size_t(1));
    QCOMPARE(out[0].size(), size_t(5));
    QCOMPARE(out[0].front(), out[0].back());
    for (size_t i = 1; i < out[0].size(); ++i)
        QVERIFY(out[0][i] != out[0][i - 1]);
}

QTEST_APPLESS_MAIN(TestSlcSectionUnion)
#include "tst_SlcSectionUnion.moc"
