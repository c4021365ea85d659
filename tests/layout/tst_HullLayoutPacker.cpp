#include <QTest>

#include <cmath>

#include "layout/HullLayoutPacker.h"
#include "layout/LayoutRandom.h"
#include "layout/support/PartShapes.h"

using shapes::Shape;

namespace {

HullLayoutPacker::Settings plateSettings(float w, float d, float spacing)
{
    HullLayoutPacker::Settings s;
    s.plateMinX = -w / 2;
    s.plateMinY = -d / 2;
    s.plateMaxX = w / 2;
    s.plateMaxY = d / 2;
    s.machineWidth = w;
    s.machineDepth = d;
    s.spacing = spacing;
    return s;
}

} // namespace

class TestHullLayoutPacker : public QObject
{
    Q_OBJECT
private slots:
    void partSets_data();
    void partSets();
};

void TestHullLayoutPacker::partSets_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<float>("width");
    QTest::addColumn<float>("depth");
    QTest::addColumn<bool>("boxMode");
    QTest::addColumn<int>("align");
    const float plates[3][2] = {{120, 68}, {192, 120}, {298, 164}};
    int m = 0;
    for (const char* kind : {"squares", "discs", "L", "U", "mix"})
        for (int count : {10, 50, 200, 500})
            for (const auto& plate : plates) {
                const bool box = m % 5 == 4;
                const int align = m++ % 4;
                QTest::addRow("%s %d on %gx%g%s align %d", kind, count, double(plate[0]), double(plate[1]),
                              box ? " boxes" : "", align)
                    << QString(kind) << count << plate[0] << plate[1] << box << align;
            }
}

void TestHullLayoutPacker::partSets()
{
    QFETCH(QString, kind);
    QFETCH(int, count);
    QFETCH(float, width);
    QFETCH(float, depth);
    QFETCH(bool, boxMode);
    QFETCH(int, align);
    const float spacing = 2.0f;
    const std::vector<Shape> set = shapes::makeSet(kind, count);
    HullLayoutPacker::Settings s = plateSettings(width, depth, spacing);
    s.boxMode = boxMode;
    s.alignMode = align;
    LayoutRandom random(3);
    HullLayoutPacker packer(s, random);
    std::vector<LayoutPlacement> out;
    QVERIFY(packer.run(shapes::partsOf(set), out));
    const shapes::Outcome o = shapes::check(set, out, {-width / 2, -depth / 2, width / 2, depth / 2}, spacing);
    qDebug() << kind << count << width << depth << "placed" << o.placed << "parked" << o.didNotFit << "gap"
             << o.minGap << "use" << o.plateUse;
    QVERIFY2(o.firstProblem.isEmpty(), qPrintable(o.firstProblem));
    QCOMPARE(o.untouched, 0);
    QCOMPARE(o.placed + o.didNotFit, count);
    QCOMPARE(packer.didNotFitCount(), o.didNotFit);
    QCOMPARE(o.parkedOnPlate, 0);
}

QTEST_GUILESS_MAIN(TestHullLayoutPacker)
#include "tst_HullLayoutPacker.moc"
