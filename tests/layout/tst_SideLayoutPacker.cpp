#include <QTest>

#include <cmath>

#include "layout/LayoutRandom.h"
#include "layout/SideLayoutPacker.h"
#include "layout/support/PartShapes.h"

using shapes::Shape;

namespace {

std::vector<LayoutPlacement> runPacker(SideLayoutPacker::Method method, float w, float d, double spacing,
                                       const std::vector<LayoutPart>& parts, int* didNotFit = nullptr)
{
    LayoutRandom random(7);
    SideLayoutPacker::Settings s;
    s.method = method;
    s.plateWidth = w;
    s.plateDepth = d;
    s.minDistance = spacing;
    SideLayoutPacker packer(s, random);
    std::vector<LayoutPlacement> out;
    packer.run(parts, out);
    if (didNotFit)
        *didNotFit = packer.didNotFitCount();
    return out;
}

} // namespace

class TestSideLayoutPacker : public QObject
{
    Q_OBJECT
private slots:
    void partSets_data();
    void partSets();
};

void TestSideLayoutPacker::partSets_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<float>("width");
    QTest::addColumn<float>("depth");
    QTest::addColumn<int>("method");
    const char* methods[] = {"X-Side", "Y-Side", "Centered", "Default"};
    const float plates[3][2] = {{120, 68}, {192, 120}, {298, 164}};
    int m = 0;
    for (const char* kind : {"squares", "discs", "L", "U", "mix"})
        for (int count : {10, 50, 200, 500})
            for (const auto& plate : plates) {
                const int method = m++ % 4;
                QTest::addRow("%s %d on %gx%g %s", kind, count, double(plate[0]), double(plate[1]), methods[method])
                    << QString(kind) << count << plate[0] << plate[1] << method;
            }
}

void TestSideLayoutPacker::partSets()
{
    QFETCH(QString, kind);
    QFETCH(int, count);
    QFETCH(float, width);
    QFETCH(float, depth);
    QFETCH(int, method);
    const double spacing = 2.0;
    const std::vector<Shape> set = shapes::makeSet(kind, count);
    int reported = -1;
    const std::vector<LayoutPlacement> out =
        runPacker(SideLayoutPacker::Method(method), width, depth, spacing, shapes::partsOf(set), &reported);
    const shapes::Outcome o = shapes::check(set, out, {-width / 2, -depth / 2, width / 2, depth / 2}, spacing);
    qDebug() << kind << count << width << depth << method << "placed" << o.placed << "parked" << o.didNotFit
             << "gap" << o.minGap << "use" << o.plateUse;
    QVERIFY2(o.firstProblem.isEmpty(), qPrintable(o.firstProblem));
    QCOMPARE(o.untouched, 0);
    QCOMPARE(o.placed + o.didNotFit, count);
    QCOMPARE(reported, o.didNotFit);
    QCOMPARE(o.parkedOnPlate, 0);
}

QTEST_GUILESS_MAIN(TestSideLayoutPacker)
#include "tst_SideLayoutPacker.moc"
