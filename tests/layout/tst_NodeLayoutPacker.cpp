#include <QTest>

#include <cmath>

#include "layout/NodeLayoutPacker.h"
#include "common/ScannedMeshes.h"
#include "layout/support/PartShapes.h"


using shapes::Shape;

namespace {

NodeLayoutPacker::Settings nodePlateSettings(float w, float d, float spacing)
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
    void placedPartsKeepSpacingAndPlate_data();
    void placedPartsKeepSpacingAndPlate();
    void nothingToLayOut();
    void singlePartLiesCentredAlongTheWiderSide();
    void partLargerThanThePlateIsParkedBehindIt();
    void oneTryWhenTheFirstPlacesEveryPart();
    void strategiesOfTheAnchor_data();
    void strategiesOfTheAnchor();
    void scansPackOntoThePlate_data();
    void scansPackOntoThePlate();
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
    NodeLayoutPacker::Settings s = nodePlateSettings(width, depth, spacing);
    s.packRectangles = rectangles;
    s.anchor = anchor;
    s.tryCount = tries;
    NodeLayoutPacker packer(s);
    std::vector<LayoutPlacement> out;
    QVERIFY(packer.run(shapes::partsOf(set), out));
    const shapes::Outcome o = shapes::check(set, out, {-width / 2, -depth / 2, width / 2, depth / 2}, spacing);
    QVERIFY2(o.firstProblem.isEmpty(), qPrintable(o.firstProblem));
    QCOMPARE(o.untouched, 0);
    QCOMPARE(o.placed + o.didNotFit, count);
    QCOMPARE(packer.didNotFitCount(), o.didNotFit);
    QCOMPARE(o.parkedOnPlate, 0);
}

void TestNodeLayoutPacker::placedPartsKeepSpacingAndPlate_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<float>("margin");
    QTest::addColumn<float>("spacing");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("tries");
    QTest::addColumn<bool>("offOrigin");
    // The shipped printer, margins and spacing (one try: strategy 0).
    for (int anchor : {0, 1, 2})
        for (const char* kind : {"L", "mix", "U"})
            QTest::addRow("shipped, %s, anchor %d", kind, anchor)
                << QString(kind) << 10 << 2.0f << 3.0f << anchor << 1 << true;
    QTest::newRow("ten boxes, spacing 10, three tries, no margins")
        << QString("squares") << 10 << 0.0f << 10.0f << 0 << 3 << false;
    QTest::newRow("ten L, spacing 3, small plate") << QString("L") << 10 << 2.0f << 3.0f << 0 << 1 << false;
    const char* kinds[] = {"squares", "discs", "L", "U", "mix"};
    int m = 0;
    for (float spacing : {0.5f, 2.0f, 3.0f, 10.0f})
        for (int anchor : {0, 1, 2})
            for (int tries : {1, 2, 3}) {
                const char* kind = kinds[m % 5];
                const int count = m % 2 == 0 ? 10 : 24;
                const float margin = m % 3 == 0 ? 0.0f : 2.0f;
                const bool offOrigin = m++ % 4 != 1;
                QTest::addRow("%s %d, spacing %g, margin %g, anchor %d, tries %d%s", kind, count, double(spacing),
                              double(margin), anchor, tries, offOrigin ? ", off origin" : "")
                    << QString(kind) << count << margin << spacing << anchor << tries << offOrigin;
            }
}

void TestNodeLayoutPacker::placedPartsKeepSpacingAndPlate()
{
    QFETCH(QString, kind);
    QFETCH(int, count);
    QFETCH(float, margin);
    QFETCH(float, spacing);
    QFETCH(int, anchor);
    QFETCH(int, tries);
    QFETCH(bool, offOrigin);
    std::vector<Shape> set = shapes::makeSet(kind, count);
    if (offOrigin)
        for (size_t i = 0; i < set.size(); ++i)
            set[i] = shapes::shifted(set[i], QVector2D(float(int(i % 3) * 7 - 5), float(int(i % 2) * 4 + 3)));
    // The shipped printer's plate.
    const float width = 120.96f, depth = 68.04f;
    NodeLayoutPacker::Settings s = nodePlateSettings(width, depth, spacing);
    s.plateMinX += margin, s.plateMinY += margin, s.plateMaxX -= margin, s.plateMaxY -= margin;
    s.anchor = anchor;
    s.tryCount = tries;
    NodeLayoutPacker packer(s);
    std::vector<LayoutPlacement> out;
    QVERIFY(packer.run(shapes::partsOf(set), out));
    const shapes::Outcome o =
        shapes::check(set, out, {s.plateMinX, s.plateMinY, s.plateMaxX, s.plateMaxY}, double(std::max(spacing, 0.5f)));
    QVERIFY2(o.firstProblem.isEmpty(), qPrintable(o.firstProblem));
    QCOMPARE(o.untouched, 0);
    QVERIFY(o.placed > 0);
    QCOMPARE(o.placed + o.didNotFit, count);
    QCOMPARE(packer.didNotFitCount(), o.didNotFit);
    QCOMPARE(o.parkedOnPlate, 0);
}

void TestNodeLayoutPacker::nothingToLayOut()
{
    std::vector<LayoutPlacement> out;
    NodeLayoutPacker packer(nodePlateSettings(100, 100, 2));
    QVERIFY(packer.run({}, out));
    QVERIFY(out.empty());
    QVERIFY(packer.triedStrategies().empty());
    NodeLayoutPacker::Settings s = nodePlateSettings(100, 100, 2);
    s.plateMaxY = s.plateMinY;
    const std::vector<Shape> set = shapes::makeSet("squares", 2);
    QVERIFY(!NodeLayoutPacker(s).run(shapes::partsOf(set), out));
}

void TestNodeLayoutPacker::singlePartLiesCentredAlongTheWiderSide()
{
    // Long along y as it stands, on a plate wider than deep.
    const std::vector<Shape> set{shapes::lShape(10, 30, 10)};
    std::vector<LayoutPlacement> out;
    NodeLayoutPacker packer(nodePlateSettings(120, 68, 2));
    QVERIFY(packer.run(shapes::partsOf(set), out));
    QCOMPARE(out[0].status, LayoutPlacement::Placed);
    // Turned a quarter: its long side along x, centred within a cell.
    const float c = std::cos(out[0].angle), sn = std::sin(out[0].angle);
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const auto& t : set[0].triangles)
        for (const QVector2D& p : t) {
            const QVector2D q(p.x() * c - p.y() * sn + out[0].position.x(), p.x() * sn + p.y() * c + out[0].position.y());
            x0 = std::min(x0, q.x()), y0 = std::min(y0, q.y()), x1 = std::max(x1, q.x()), y1 = std::max(y1, q.y());
        }
    QVERIFY(x1 - x0 > y1 - y0);
    QVERIFY(std::fabs(x0 + x1) < 2.2f && std::fabs(y0 + y1) < 2.2f);
}

void TestNodeLayoutPacker::partLargerThanThePlateIsParkedBehindIt()
{
    const std::vector<Shape> set{shapes::square(10), shapes::square(150), shapes::square(12)};
    std::vector<LayoutPlacement> out;
    NodeLayoutPacker packer(nodePlateSettings(120, 68, 2));
    QVERIFY(packer.run(shapes::partsOf(set), out));
    QCOMPARE(out[1].status, LayoutPlacement::DidNotFit);
    QCOMPARE(out[1].position, QVector2D(0, 34 + 75));
    QCOMPARE(out[0].status, LayoutPlacement::Placed);
    QCOMPARE(out[2].status, LayoutPlacement::Placed);
    QCOMPARE(packer.didNotFitCount(), 1);
}

void TestNodeLayoutPacker::oneTryWhenTheFirstPlacesEveryPart()
{
    const std::vector<Shape> set = shapes::makeSet("squares", 4);
    NodeLayoutPacker::Settings s = nodePlateSettings(120, 68, 2);
    s.tryCount = 3;
    std::vector<LayoutPlacement> out;
    NodeLayoutPacker packer(s);
    QVERIFY(packer.run(shapes::partsOf(set), out));
    QCOMPARE(packer.triedStrategies(), std::vector<int>{0});
}

void TestNodeLayoutPacker::strategiesOfTheAnchor_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("tries");
    QTest::addColumn<float>("depth");
    QTest::addColumn<std::vector<int>>("expected");
    QTest::newRow("centred, one try") << 0 << 1 << 68.0f << std::vector<int>{0};
    QTest::newRow("centred, wide plate") << 0 << 3 << 68.0f << std::vector<int>{0, 2, 1};
    QTest::newRow("centred, deep plate") << 0 << 3 << 200.0f << std::vector<int>{0, 1, 2};
    QTest::newRow("front edge") << 1 << 3 << 68.0f << std::vector<int>{1, 2};
    QTest::newRow("left edge") << 7 << 3 << 68.0f << std::vector<int>{2, 1};
}

void TestNodeLayoutPacker::strategiesOfTheAnchor()
{
    QFETCH(int, anchor);
    QFETCH(int, tries);
    QFETCH(float, depth);
    QFETCH(std::vector<int>, expected);
    // More parts than one plate holds, so that every try runs.
    const std::vector<Shape> set = shapes::makeSet("squares", 200);
    NodeLayoutPacker::Settings s = nodePlateSettings(120, depth, 2);
    s.anchor = anchor;
    s.tryCount = tries;
    std::vector<LayoutPlacement> out;
    NodeLayoutPacker packer(s);
    QVERIFY(packer.run(shapes::partsOf(set), out));
    QCOMPARE(packer.triedStrategies(), expected);
}

// The silhouette of a scan seen from above: its triangles with z dropped.
static Shape silhouetteOf(const ScannedMeshes::TriangleList& t)
{
    Shape s;
    s.boxMin = QVector2D(1e9f, 1e9f);
    s.boxMax = QVector2D(-1e9f, -1e9f);
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        shapes::Triangle tri{QVector2D(t[i].x(), t[i].y()), QVector2D(t[i + 1].x(), t[i + 1].y()),
                             QVector2D(t[i + 2].x(), t[i + 2].y())};
        for (const QVector2D& p : tri) {
            s.boxMin = QVector2D(std::min(s.boxMin.x(), p.x()), std::min(s.boxMin.y(), p.y()));
            s.boxMax = QVector2D(std::max(s.boxMax.x(), p.x()), std::max(s.boxMax.y(), p.y()));
        }
        s.triangles.push_back(tri);
    }
    return s;
}

void TestNodeLayoutPacker::scansPackOntoThePlate_data()
{
    QTest::addColumn<float>("size");
    QTest::addColumn<float>("spacing");
    QTest::addColumn<float>("margin");
    QTest::addColumn<int>("tries");
    // The shipped layout settings are margins of 2 mm, spacing 3 mm, one try.
    QTest::newRow("30 mm, shipped settings") << 30.0f << 3.0f << 2.0f << 1;
    QTest::newRow("20 mm, spacing 5, margin 2") << 20.0f << 5.0f << 2.0f << 10;
    QTest::newRow("25 mm, spacing 2, no margin") << 25.0f << 2.0f << 0.0f << 1;
}

// Eight scans that fit the shipped printer's plate together all go on it,
// none nearer another than the spacing, also when the node leaves some out.
void TestNodeLayoutPacker::scansPackOntoThePlate()
{
    QFETCH(float, size);
    QFETCH(float, spacing);
    QFETCH(float, margin);
    QFETCH(int, tries);
    std::vector<Shape> set;
    std::vector<ScannedMeshes::Scan> scans = ScannedMeshes::scans();
    scans.push_back(scans.front());
    for (const ScannedMeshes::Scan& scan : scans) {
        const ScannedMeshes::TriangleList t = ScannedMeshes::load(scan, size);
        QVERIFY2(!t.empty(), scan.name);
        set.push_back(silhouetteOf(t));
    }
    NodeLayoutPacker::Settings s = nodePlateSettings(120.96f, 68.04f, spacing);
    s.plateMinX += margin, s.plateMinY += margin, s.plateMaxX -= margin, s.plateMaxY -= margin;
    s.tryCount = tries;
    NodeLayoutPacker packer(s);
    std::vector<LayoutPlacement> out;
    QVERIFY(packer.run(shapes::partsOf(set), out));
    const shapes::Outcome o = shapes::check(set, out, {s.plateMinX, s.plateMinY, s.plateMaxX, s.plateMaxY}, spacing);
    QVERIFY2(o.firstProblem.isEmpty(), qPrintable(o.firstProblem));
    QCOMPARE(o.didNotFit, 0);
    QCOMPARE(o.placed, int(set.size()));
    QCOMPARE(packer.didNotFitCount(), 0);
}

QTEST_GUILESS_MAIN(TestNodeLayoutPacker)
#include "tst_NodeLayoutPacker.moc"
