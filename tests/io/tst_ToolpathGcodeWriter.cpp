/*
 * Tests ToolpathGcodeWriter in its three stages: shellsOf() turns outlines into nested loops,
 * pointsOf() turns a layer's loops into travel and extrusion points, and write() turns layers into
 * G-code text. The first cases measure the loops through boxSizes(). The later ones write squares
 * of 20 mm into a buffer with writeLayers() and pick lines from the text by pattern. Outlines are
 * given in millimetres, while loops and points hold whole thousandths of a millimetre.
 */
#include <QBuffer>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <memory>

#include "io/ToolpathGcodeWriter.h"
#include "jobs/Job.h"
#include "slicer/SliceContour.h"
#include "slicer/SliceLayer.h"

namespace {

// write() needs a Job to look to for cancelling; this one has no work of its own.
class PlainJob : public Job
{
public:
    void exec() override {}
};

// A closed square outline centred on the origin, first point repeated.
SliceContour* square(float side, bool outer)
{
    // The caller owns the returned contour. Points run counterclockwise for an outer outline and
    // are reversed for a hole; the list stays closed either way, as its first and last points are
    // equal.
    auto* contour = new SliceContour();
    const float h = side / 2;
    contour->points = {{-h, -h}, {h, -h}, {h, h}, {-h, h}, {-h, -h}};
    if (!outer)
        std::reverse(contour->points.begin(), contour->points.end());
    contour->outer = outer;
    return contour;
}

SliceContour* rectangle(float width, float depth)
{
    auto* contour = new SliceContour();
    contour->points = {{0, 0}, {width, 0}, {width, depth}, {0, depth}, {0, 0}};
    contour->outer = true;
    return contour;
}

// Width and height in millimetres of the loops' bounding boxes, widest first.
QList<QPair<double, double>> boxSizes(const ToolpathShell& shell)
{
    QList<QPair<double, double>> sizes;
    for (const ToolpathPath& path : shell) {
        // The box starts from the first point, so a path must not be empty here.
        ClipperLib::cInt minX = path[0].X, maxX = minX, minY = path[0].Y, maxY = minY;
        for (const ClipperLib::IntPoint& p : path) {
            minX = std::min(minX, p.X);
            maxX = std::max(maxX, p.X);
            minY = std::min(minY, p.Y);
            maxY = std::max(maxY, p.Y);
        }
        sizes.append({(maxX - minX) / 1000.0, (maxY - minY) / 1000.0});
    }
    // Sorting by width gives the tests a fixed order: for a square with a hole, entry 0 is the
    // outer loop and entry 1 the one round the hole.
    std::sort(sizes.begin(), sizes.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    return sizes;
}

QStringList writeLayers(std::vector<std::unique_ptr<SliceLayer>>& layers, float height, Job& job)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The callback lends out layers by index and the vector keeps owning them, so it must live
    // until write() returns.
    const bool ok = ToolpathGcodeWriter::write(
        buffer, int(layers.size()), height, [&layers](int i) -> const SliceLayer* { return layers[size_t(i)].get(); },
        job);
    if (!ok)
        return {};
    // The text ends in a newline, so the list ends in an empty string, and joining it with
    // newlines gives the text back unchanged. A failed write gives an empty list instead.
    return QString::fromLatin1(buffer.data()).split('\n');
}

std::vector<std::unique_ptr<SliceLayer>> squareLayers(int count)
{
    std::vector<std::unique_ptr<SliceLayer>> layers;
    for (int i = 0; i < count; ++i) {
        layers.emplace_back(new SliceLayer);
        layers.back()->modelContours.push_back(square(20, true));
    }
    return layers;
}

// A run without layers must match these two strings exactly, so a change to the writer's opening
// or closing lines has to be made here too.
const QString header = "M109 S200\nG21\nG90\nG28\nG1 Z15.0 F9000\nG92 E0\n";
const QString footer = "M104 S0\nM140 S0\nM84\n";

} // namespace

class TestToolpathGcodeWriter : public QObject
{
    Q_OBJECT
private slots:
    void outerSquareShrinks();
    void holeGrowsWithRoundCorners();
    void narrowOutlineHasNoFirstShell();
    void loopsStartWithTravelAndClose();
    void layersRiseByTheLayerHeight();
    void feedsOnlyWhenTheMoveKindChanges();
    void extrusionFollowsTheMoveLength();
    void emptyResultWritesHeaderAndFooter();
    void cancelStillWritesTheFooter();
};

void TestToolpathGcodeWriter::outerSquareShrinks()
{
    std::unique_ptr<SliceContour> outline(square(20, true));
    const auto shells = ToolpathGcodeWriter::shellsOf({outline.get()});
    // The first loop lies 0.2 mm inside the outline and the next ones 0.4 mm further in each time:
    // 20 - 2 * 0.2 = 19.6, then 18.8 and 18.0. The tolerance of 0.002 mm is two of the integer
    // units.
    const double sides[3] = {19.6, 18.8, 18.0};
    for (int k = 0; k < 3; ++k) {
        const auto sizes = boxSizes(shells[size_t(k)]);
        QCOMPARE(sizes.size(), 1);
        QVERIFY(std::abs(sizes[0].first - sides[k]) < 0.002);
        QVERIFY(std::abs(sizes[0].second - sides[k]) < 0.002);
        // An inward offset of a square keeps its sharp corners.
        QCOMPARE(int(shells[size_t(k)][0].size()), 4);
    }
}

void TestToolpathGcodeWriter::holeGrowsWithRoundCorners()
{
    std::unique_ptr<SliceContour> outline(square(20, true));
    std::unique_ptr<SliceContour> hole(square(5, false));
    const auto shells = ToolpathGcodeWriter::shellsOf({outline.get(), hole.get()});
    // Round a hole the same offsets go outwards, away from the edge of the material: 5 + 2 * 0.2 =
    // 5.4, then 6.2 and 7.0.
    const double sides[3] = {5.4, 6.2, 7.0};
    for (int k = 0; k < 3; ++k) {
        const auto sizes = boxSizes(shells[size_t(k)]);
        QCOMPARE(sizes.size(), 2);
        QVERIFY(std::abs(sizes[1].first - sides[k]) < 0.002);
        QVERIFY(std::abs(sizes[1].second - sides[k]) < 0.002);
        // The loop around the hole is rounded at the corners.
        const auto& loops = shells[size_t(k)];
        const auto aroundHole = std::min_element(loops.begin(), loops.end(), [](const auto& a, const auto& b) {
            // The sign of Area() depends on the direction of the loop, so sizes are compared
            // without it.
            return std::abs(ClipperLib::Area(a)) < std::abs(ClipperLib::Area(b));
        });
        QVERIFY(aroundHole->size() > 8);
    }
}

void TestToolpathGcodeWriter::narrowOutlineHasNoFirstShell()
{
    // A first loop needs 0.2 mm on both sides, 0.4 mm in all, and the strip is 0.3 mm wide. The
    // inner shells need still more room.
    std::unique_ptr<SliceContour> strip(rectangle(0.3f, 10));
    const auto shells = ToolpathGcodeWriter::shellsOf({strip.get()});
    QVERIFY(shells[0].empty());
    QVERIFY(shells[1].empty());
    QVERIFY(shells[2].empty());
}

void TestToolpathGcodeWriter::loopsStartWithTravelAndClose()
{
    ToolpathLayer layer;
    layer.shells[0] = {{{0, 0}, {1000, 0}, {1000, 1000}}};
    // The first of these loops is already closed, so no closing point may be added; the second is
    // empty and must give no point.
    layer.shells[2] = {{{5, 5}, {6, 6}, {5, 5}}, {}};
    const std::vector<ToolpathPoint> points = ToolpathGcodeWriter::pointsOf(layer);
    // The open triangle gives a travel, two sides and the closing side, 4 points; the closed loop
    // gives a travel and two sides, 3 points.
    QCOMPARE(int(points.size()), 7);
    QVERIFY(!points[0].extrude);
    QVERIFY(points[1].extrude && points[2].extrude && points[3].extrude);
    QCOMPARE(points[3].x, ClipperLib::cInt(0));
    QCOMPARE(points[3].y, ClipperLib::cInt(0));
    QVERIFY(!points[4].extrude);
    QCOMPARE(points[6].x, ClipperLib::cInt(5));
}

void TestToolpathGcodeWriter::layersRiseByTheLayerHeight()
{
    auto layers = squareLayers(3);
    PlainJob job;
    const QStringList lines = writeLayers(layers, 0.05f, job);
    // Layer i is printed at (i + 1) * height, so the first one is at 0.05 and not at 0. The
    // numbers must come out short, without the float noise of 3 * 0.05.
    QCOMPARE(lines.filter(QRegularExpression("^G0 Z")),
             QStringList({"G0 Z0.05 F1800", "G0 Z0.1 F1800", "G0 Z0.15 F1800"}));
    // The fan is off for the first layer and on from the second. The anchored pattern keeps the
    // header's M109 out of the list.
    QCOMPARE(lines.filter(QRegularExpression("^M10[67]$")), QStringList({"M107", "M106", "M106"}));
    QCOMPARE(lines.filter(QRegularExpression("^;Layer")), QStringList({";Layer 0", ";Layer 1", ";Layer 2"}));
    QCOMPARE(lines.count("G0 F6000"), 3);
}

void TestToolpathGcodeWriter::feedsOnlyWhenTheMoveKindChanges()
{
    auto layers = squareLayers(1);
    PlainJob job;
    const QStringList lines = writeLayers(layers, 0.05f, job);
    const QStringList moves = lines.filter(QRegularExpression("^G1 X"));
    // Three shells of five moves: a travel to the start and four sides. Moves 0, 5 and 10 are
    // therefore the travels.
    QCOMPARE(moves.size(), 3 * 5);
    // Shell 0 of the 20 mm square starts at a corner 9.8 mm from the centre.
    QVERIFY(moves[0].endsWith(' '));
    // A feed is written when travel changes to extrusion or back: move 1 begins extruding and has
    // one, move 2 goes on and has none, move 5 travels to the next shell and move 6 extrudes
    // again.
    QVERIFY(!moves[0].contains(" F"));
    QVERIFY(moves[1].contains(" E"));
    QVERIFY(moves[1].endsWith(" F3000"));
    QVERIFY(!moves[2].contains(" F"));
    QVERIFY(moves[5].endsWith("  F6000"));  // the travel's own blank, then the feed
    QVERIFY(moves[6].endsWith(" F3000"));
    QVERIFY(QRegularExpression("^G1 X\\d+\\.\\d{3} Y\\d+\\.\\d{3} E\\d+\\.\\d{4}").match(moves[2]).hasMatch());
}

void TestToolpathGcodeWriter::extrusionFollowsTheMoveLength()
{
    auto layers = squareLayers(1);
    PlainJob job;
    const QStringList moves = writeLayers(layers, 0.05f, job).filter(QRegularExpression("^G1 X"));
    // Each side of shell 0 is 19.6 mm long.
    const float perSide = 19.6f * (0.05f * 0.4f / 9.62112750161874f);
    const QRegularExpression e(" E(\\S+)");
    QVERIFY(std::abs(e.match(moves[1]).captured(1).toDouble() - perSide) < 1e-4);
    // E is a running total: after four sides it stands at about 0.1630. It is written with four
    // decimals, so rounding stays within the tolerance of 0.0001.
    QVERIFY(std::abs(e.match(moves[4]).captured(1).toDouble() - 4 * perSide) < 1e-4);
    // The travel to the next shell deposits nothing; E carries on from there.
    const float secondSide = 18.8f * (0.05f * 0.4f / 9.62112750161874f);
    QVERIFY(std::abs(e.match(moves[6]).captured(1).toDouble() - (4 * perSide + secondSide)) < 1e-4);
}

void TestToolpathGcodeWriter::emptyResultWritesHeaderAndFooter()
{
    std::vector<std::unique_ptr<SliceLayer>> none;
    PlainJob job;
    QCOMPARE(writeLayers(none, 0.05f, job).join('\n'), header + footer);
}

void TestToolpathGcodeWriter::cancelStillWritesTheFooter()
{
    auto layers = squareLayers(2);
    PlainJob job;
    job.cancelRequested = true;
    // A cancelled write drops the layers but still reports success; on false, writeLayers() would
    // return an empty list and the comparison would fail.
    QCOMPARE(writeLayers(layers, 0.05f, job).join('\n'), header + footer);
}

QTEST_GUILESS_MAIN(TestToolpathGcodeWriter)
#include "tst_ToolpathGcodeWriter.moc"
