#include <QTest>

#include <cmath>

#include "layout/NodeLayoutPacker.h"
#include "layout/support/PartShapes.h"

using shapes::Shape;

namespace {

NodeLayoutPacker::Settings plateSettings(float w, float d, float spacing)
{
    NodeLayoutPacker::Settings s;
    s.plateMinX = -w / 2;
    s.plateMinY = -d / 2;
    s.plateMaxX = w / 2;
    s.plateMaxY = d / 2;
    s.machineDepth = d;
    s.spacing = spacing;
    return s;
}

} // namespace

class TestNodeLayoutPacker : public QObject
{
    Q_OBJECT
private slots:
    void partSets_data();
    void partSets();
};

void TestNodeLayoutPacker::partSets_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<float>("width");
    QTest::addColumn<float>("depth");
    QTest::addColumn<bool>("rectangles");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("tries");
    const float plates[3][2] = {{120, 68}, {192, 120}, {298, 164}};
    int m = 0;
    for (const char* kind : {"squares", "discs", "L", "U", "mix"})
        for (int count : {10, 50, 200, 500})
            for (const auto& plate : plates) {
                const bool rectangles = m % 5 == 3;
                const int anchor = m % 3;
                const int tries = m++ % 2 == 0 ? 3 : 1;
                QTest::addRow("%s %d on %gx%g%s anchor %d tries %d", kind, count, double(plate[0]),
                              double(plate[1]), rectangles ? " rectangles" : "", anchor, tries)
                    << QString(kind) << count << plate[0] << plate[1] << rectangles << anchor << tries;
            }
}

void TestNodeLayoutPacker::partSets()
{
    QFETCH(QString, kind);
    QFETCH(int, count);
    QFETCH(float, width);
    QFETCH(float, depth);
    QFETCH(bool, rectangles);
    QFETCH(int, anchor);
    QFETCH(int, tries);
    const float spacing = 2.0f;
    const std::vector<Shape> set = shapes::makeSet(kind, count);
    NodeLayoutPacker::Settings s = plateSettings(width, depth, spacing);
    s.packRectangles = rectangles;
    s.anchor = anchor;
    s.tryCount = tries;
    NodeLayoutPacker packer(s);
    std::vector<LayoutPlacement> out;
    QVERIFY(packer.run(shapes::partsOf(set), out));
    const shapes::Outcome o = shapes::check(set, out, {-width / 2, -depth / 2, width / 2, depth / 2}, spacing);
    qDebug() << kind << count << width << depth << "placed" << o.placed << "parked" << o.didNotFit << "gap"
             << o.minGap << "use" << o.plateUse << "strategy" << packer.bestStrategy();
    QVERIFY2(o.firstProblem.isEmpty(), qPrintable(o.firstProblem));
    QCOMPARE(o.untouched, 0);
    QCOMPARE(o.placed + o.didNotFit, count);
    QCOMPARE(packer.didNotFitCount(), o.didNotFit);
    QCOMPARE(o.parkedOnPlate, 0);
}

QTEST_GUILESS_MAIN(TestNodeLayoutPacker)
#include "tst_NodeLayoutPacker.moc"
