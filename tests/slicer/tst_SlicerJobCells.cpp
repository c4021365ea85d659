// The pixel-cell steps of the layer composition: the pixels a contour walks
// through, each one's covered share (checked against the scanline
// composition's exact greys), distant parts of a contour meeting, the
// colour records, and the layer and export records around them.
#include "slicer/SliceLayer.h"
#include "slicer/SlicerJob.h"
#include "slicer/SlicerJobPool.h"
#include "support/TestPlate.h"

#include <QtTest>

#include <cmath>

namespace {

// One pixel in mm²: the 100 x 60 mm plate over 500 x 300 pixels gives squares of 0.2 mm. An area
// divided by this and multiplied by 255 is a grey.
constexpr double pixelArea = 0.2 * 0.2;

using Path = SlicerJob::Path;

// The points run counter-clockwise, the winding used for outer outlines; clockwise turns them
// round for a hole.
Path closedPolygon(QVector2D centre, float radius, int corners, float turn, bool clockwise = false)
{
    Path p;
    for (int i = 0; i <= corners; ++i) {
        // i % corners makes the last point use the angle of the first, so the two are identical to
        // the bit and the path closes without a rounding gap.
        const double a = 2 * M_PI * (i % corners) / corners + turn;
        p.emplace_back(centre.x() + float(radius * std::cos(a)), centre.y() + float(radius * std::sin(a)));
    }
    if (clockwise)
        std::reverse(p.begin(), p.end());
    return p;
}

// Five points and four edges, numbered from 0: bottom, right, top, left. The winding is
// counter-clockwise as long as x0 < x1 and y0 < y1.
Path closedRectangle(float x0, float y0, float x1, float y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

// Index into the row-major image. Row 0 is the top of the plate, so rows grow as y falls: column
// 10 of row 100 is 100 * 500 + 10 = 50010.
int pixelOf(int column, int row)
{
    return column + row * coarseImageWidth;
}

// A job with its raster set up but no slicing run behind it. The pool is declared before the job
// because the job is built with its address.
struct Fixture
{
    SlicerJobPool pool;
    SlicerJob job{&pool};
    Fixture()
    {
        pool.models.resize(1);
        job.setPlatform(plateWidth, plateDepth);
        job.raster().initSliceImage(coarseImageWidth, coarseImageHeight);
    }
    // The scanline composition's grey of every pixel for these outlines.
    std::vector<int16_t> composed(const std::vector<std::pair<Path, bool>>& outlines)
    {
        SliceLayer layer;
        for (const auto& [points, outer] : outlines) {
            auto* c = new SliceContour(0, 0);
            c->points = points;
            c->outer = outer;
            layer.modelContours.push_back(c);
        }
        job.raster().initSliceImage(coarseImageWidth, coarseImageHeight);
        job.raster().composeLayerImage(&layer);
        // A copy, so the greys stay as they are when the same raster goes on to other work.
        return std::vector<int16_t>(job.raster().image().begin(), job.raster().image().end());
    }
    // The walk comes first: it lists the pixels and their edges, and the coverage step then gives
    // those pixels their values. Tests call this twice on one fixture, so a second contour must
    // not inherit values from the first.
    void cells(const Path& contour, bool outer)
    {
        job.raster().walkBoundaryPixels(contour);
        job.raster().computeBoundaryCoverage(outer, contour);
    }
};

} // namespace

class tst_SlicerJobCells : public QObject
{
    Q_OBJECT
private slots:
    void walkListsEveryPixelOnce();
    void contourInsideOnePixel();
    void coverageMatchesTheScanlines_data();
    void coverageMatchesTheScanlines();
    void holeTakesItsShareAway();
    void borderPixelsTakeFullGrey();
    void distantPartsMeetingAreMarked();
    void colourRecordsWriteTheImage();
    void layerDataKeepsGroupsAndValues();
    void exportGroupsHoldTheirHoles();
    void supportSpansKeepOffTheBorder();
    void rowRunsCoverEveryRow();
    void clipToPlatformCutsWhatHangsOver();
};

void tst_SlicerJobCells::walkListsEveryPixelOnce()
{
    Fixture f;
    // 3.1 mm square: its outline crosses 16 pixels a side, corners shared.
    const Path square = closedRectangle(1.05f, 1.05f, 4.15f, 4.15f);
    // Only the walk runs here, no coverage. In x the square spans pixel 255.25 to 270.75, so
    // columns 255 to 270, and its sides stay a quarter pixel off the grid lines, where rounding
    // could move them to a neighbour.
    f.job.raster().walkBoundaryPixels(square);
    const auto& list = f.job.raster().edgeCellList();
    QSet<int> seen;
    for (const auto& [column, row] : list) {
        QVERIFY2(!seen.contains(pixelOf(column, row)), "a pixel listed twice");
        seen.insert(pixelOf(column, row));
        const EdgeCell& cell = f.job.raster().edgeCells().at(pixelOf(column, row));
        QVERIFY(cell.listed);
        QVERIFY(!cell.segments.empty());
    }
    // A ring of 16 x 16 pixels: four sides of 16, less the four corners counted twice, is 60.
    QCOMPARE(int(list.size()), 4 * 16 - 4);
    // In order of first contact along the contour.
    int last = -1;
    for (const auto& [column, row] : list) {
        const int order = f.job.raster().edgeCells().at(pixelOf(column, row)).order;
        // Strictly rising, but gaps are allowed. Starting last at -1 lets the first order be 0.
        QVERIFY(order > last);
        last = order;
    }
    // The first pixel's edges follow the contour: the closing edge first.
    const auto [c0, r0] = list.front();
    const EdgeCell& first = f.job.raster().edgeCells().at(pixelOf(c0, r0));
    QVERIFY(first.firstCell);
    // Edge 3 runs down the left side into the start corner and edge 0 leaves it. The walk begins
    // on edge 0, so edge 3 has to be put in front of it when the contour closes.
    QCOMPARE(first.segments, (std::vector<int32_t>{3, 0}));
}

void tst_SlicerJobCells::contourInsideOnePixel()
{
    Fixture f;
    const Path tiny = closedRectangle(0.03f, 0.03f, 0.13f, 0.11f);
    // The rectangle never crosses a pixel border, so no crossing can trigger the closing of its
    // cell; it must be finished all the same.
    f.cells(tiny, true);
    QCOMPARE(int(f.job.raster().edgeCellList().size()), 1);
    const auto [column, row] = f.job.raster().edgeCellList().front();
    const EdgeCell& cell = f.job.raster().edgeCells().at(pixelOf(column, row));
    const double area = 0.1 * 0.08;
    // 0.1 * 0.08 = 0.008 mm² is a fifth of the pixel's 0.04 mm², so the grey is 0.2 * 255 = 51.
    QCOMPARE(int(cell.value), int(area / pixelArea * 255 + 0.5));
    QCOMPARE(int(cell.kind), int(EdgeCell::finished));
    QCOMPARE(f.job.raster().finishedCells().size(), size_t(1));
}

void tst_SlicerJobCells::coverageMatchesTheScanlines_data()
{
    QTest::addColumn<int>("corners");
    QTest::addColumn<float>("radius");
    QTest::addColumn<float>("turn");
    // All outlines stay well inside the plate, because pixels on the image border take full grey
    // instead of their share and could not be compared.
    QTest::newRow("turned square") << 4 << 3.3f << 0.3f;
    QTest::newRow("triangle") << 3 << 5.1f << 0.1f;
    QTest::newRow("heptagon") << 7 << 2.71f << 0.05f;
    QTest::newRow("40 corners") << 40 << 6.07f << 0.01f;
}

void tst_SlicerJobCells::coverageMatchesTheScanlines()
{
    QFETCH(int, corners);
    QFETCH(float, radius);
    QFETCH(float, turn);
    Fixture f;
    const Path outline = closedPolygon({1.03f, -2.11f}, radius, corners, turn);
    const std::vector<int16_t> image = f.composed({{outline, true}});
    f.cells(outline, true);
    int compared = 0;
    for (int32_t index : f.job.raster().finishedCells()) {
        const EdgeCell& cell = f.job.raster().edgeCells().at(index);
        // A pixel the contour passes twice (a sharp corner) closes two
        // pieces at once; the scanlines are the measure there.
        if (cell.segments.size() > 2 || cell.kind == EdgeCell::ambiguous)
            continue;
        // One grey of slack, as the two methods reach the share by different sums and may round to
        // either side.
        QVERIFY2(std::abs(cell.value - image[size_t(index)]) <= 1,
                 qPrintable(QString("pixel %1: cells %2, scanlines %3").arg(index).arg(cell.value).arg(image[size_t(index)])));
        ++compared;
    }
    // Skipped pixels must stay the minority, or the test could pass having compared next to
    // nothing.
    QVERIFY(compared > int(f.job.raster().finishedCells().size()) / 2);
}

void tst_SlicerJobCells::holeTakesItsShareAway()
{
    Fixture f;
    const Path outer = closedRectangle(-9.0f, -9.0f, 9.0f, 9.0f);
    const Path hole = closedPolygon({0.37f, 0.21f}, 4.13f, 9, 0.2f, true);
    const std::vector<int16_t> image = f.composed({{outer, true}, {hole, false}});
    // The hole reaches at most about 4.5 mm from the plate's centre, so each pixel it touches lies
    // wholly inside the 18 mm square and would be 255 without it.
    f.cells(hole, false);
    int compared = 0;
    for (int32_t index : f.job.raster().finishedCells()) {
        const EdgeCell& cell = f.job.raster().edgeCells().at(index);
        // Zero is allowed: a hole that only grazes a pixel may round to no share at all.
        QVERIFY(cell.value <= 0);
        if (cell.segments.size() > 2 || cell.kind == EdgeCell::ambiguous)
            continue;
        // Inside the outer square the hole's negative share leaves the rest.
        QVERIFY2(std::abs(255 + cell.value - image[size_t(index)]) <= 1, qPrintable(QString::number(index)));
        ++compared;
    }
    QVERIFY(compared > 0);
}

void tst_SlicerJobCells::borderPixelsTakeFullGrey()
{
    Fixture f;
    // Reaches past the left edge of the image.
    const Path outline = closedRectangle(-60.0f, -5.03f, -45.01f, 5.07f);
    // The image starts at x = -50, so the left 10 mm of this outline lie outside it. The pixels
    // checked for it are those of column 1, not column 0.
    f.cells(outline, true);
    int border = 0;
    for (int32_t index : f.job.raster().finishedCells())
        if (index % coarseImageWidth == 1) {
            QCOMPARE(int(f.job.raster().edgeCells().at(index).value), 255);
            ++border;
        }
    // The outline is 10.1 mm high and touches 52 rows. The bound leaves some slack but fails if
    // the loop found no border pixels.
    QVERIFY(border > 40);
    // The points keep their counter-clockwise winding and only the flag changes, so the sign has
    // to come from the flag.
    f.cells(outline, false);
    for (int32_t index : f.job.raster().finishedCells())
        if (index % coarseImageWidth == 1)
            QCOMPARE(int(f.job.raster().edgeCells().at(index).value), -255);
}

void tst_SlicerJobCells::distantPartsMeetingAreMarked()
{
    Fixture f;
    // A U whose arms stand one pixel apart: walking round, the inner sides
    // of the arms are met far apart along the contour but lie side by side.
    const Path u = {{0.01f, 0.01f}, {0.61f, 0.01f}, {0.61f, 4.01f}, {0.41f, 4.01f}, {0.41f, 0.21f},
                    {0.21f, 0.21f}, {0.21f, 4.01f}, {0.01f, 4.01f}, {0.01f, 0.01f}};
    // The inner sides at x = 0.21 and x = 0.41 fall in columns 251 and 252, which touch, although
    // the walk goes down one arm's length between them.
    f.cells(u, true);
    // Needs the finished walk, since being far apart along the contour can only be judged once the
    // cells have their orders.
    f.job.raster().markRevisitedCells();
    int ambiguous = 0;
    for (const auto& [column, row] : f.job.raster().edgeCellList()) {
        const EdgeCell& cell = f.job.raster().edgeCells().at(pixelOf(column, row));
        ambiguous += cell.kind == EdgeCell::ambiguous;
    }
    // Each inner side crosses about 20 rows, so the two together give some 40 pixels; 30 leaves
    // room at the ends.
    QVERIFY(ambiguous > 30);
    // A plain square has no such pixels but round its first one.
    f.cells(closedRectangle(1.05f, 1.05f, 4.15f, 4.15f), true);
    f.job.raster().markRevisitedCells();
    // The walk ends beside where it began, so the last pixels neighbour the first ones with very
    // different orders. That is why the first cell is left out and up to three others are
    // tolerated.
    int far = 0;
    for (const auto& [column, row] : f.job.raster().edgeCellList()) {
        const EdgeCell& cell = f.job.raster().edgeCells().at(pixelOf(column, row));
        far += cell.kind == EdgeCell::ambiguous && !cell.firstCell;
    }
    QVERIFY(far <= 3);
}

void tst_SlicerJobCells::colourRecordsWriteTheImage()
{
    Fixture f;
    // Index of the row's first pixel, 50000; adding a column gives the pixel a record is for.
    const int row = 100 * coarseImageWidth;
    // Out of order: they are applied by pixel.
    f.job.raster().colourSpans() = {{row + 20, ColourSpan::spanStart, 0, 0},
                           {row + 10, ColourSpan::onePixel, 100, 0},
                           {row + 11, ColourSpan::spanStart, 255, 0},
                           {row + 10, ColourSpan::onePixel, 50, 0},
                           {row + 30, ColourSpan::nothing, 77, 0},
                           {row + 40, ColourSpan::spanStart, 9, 1}};
    // Sorted, the records read 10 (50), 10 (100), 11 (255), 20 (0), 30, 40. A span start colours
    // from its own pixel up to the one before the next record.
    f.job.raster().setFinalColors();
    const auto& image = f.job.raster().image();
    // Of two records for one pixel only the first (the smaller grey) counts.
    QCOMPARE(int(image[size_t(row + 10)]), 50);
    // Pixel 20 belongs to the next span, so the 255 ends at 19.
    for (int col = 11; col < 20; ++col)
        QCOMPARE(int(image[size_t(row + col)]), 255);
    QCOMPARE(int(image[size_t(row + 20)]), 0);
    // A record of kind nothing leaves its pixel alone, whatever grey it carries: the 77 must not
    // appear.
    QCOMPARE(int(image[size_t(row + 30)]), 0);
    // A span start with nothing after it adds nothing.
    QCOMPARE(int(image[size_t(row + 40)]), 0);
}

void tst_SlicerJobCells::layerDataKeepsGroupsAndValues()
{
    SliceLayer layer;
    const Path ccw = closedRectangle(0, 0, 2, 2);
    Path cw = ccw;
    std::reverse(cw.begin(), cw.end());
    // The first list becomes the supports and the second the rafts. The values go to the rafts by
    // position, and the last list is kept as it is in extra.
    SlicerJob::setLayerData(layer, {ccw, cw}, {cw, ccw, ccw}, {7, 8, 9}, {1, 2});
    QCOMPARE(layer.extra, (std::vector<int32_t>{1, 2}));
    QCOMPARE(int(layer.supportContours.size()), 2);
    QCOMPARE(layer.supportContours[0]->kindMarker, -1);
    // No flag is passed in: outer follows from the winding, counter-clockwise for an outline and
    // clockwise for a hole.
    QVERIFY(layer.supportContours[0]->outer);
    QVERIFY(!layer.supportContours[1]->outer);
    // Supports take no value from the list, so 7 and 8 must not end up here.
    QCOMPARE(layer.supportContours[1]->value, 0);
    QCOMPARE(int(layer.raftContours.size()), 3);
    QCOMPARE(layer.raftContours[0]->kindMarker, -2);
    QVERIFY(!layer.raftContours[0]->outer);
    QCOMPARE(layer.raftContours[2]->value, 9);
    // Too few values: every path is kept, the missing value is 0.
    SliceLayer short_;
    SlicerJob::setLayerData(short_, {}, {ccw, ccw}, {5}, {});
    QCOMPARE(int(short_.raftContours.size()), 2);
    QCOMPARE(short_.raftContours[0]->value, 5);
    QCOMPARE(short_.raftContours[1]->value, 0);
}

void tst_SlicerJobCells::exportGroupsHoldTheirHoles()
{
    const auto contour = [](const Path& points, bool outer) {
        auto* c = new SliceContour(0, 0);
        c->points = points;
        // Holes are turned clockwise so that winding and flag agree, whichever of the two the
        // grouping looks at.
        if (!outer)
            std::reverse(c->points.begin(), c->points.end());
        c->outer = outer;
        return c;
    };
    SliceLayer layer;
    // The hole comes after an unrelated outline, so joining each hole to the outline listed just
    // before it would give the wrong group.
    layer.modelContours = {contour(closedRectangle(-10, -10, 10, 10), true), contour(closedRectangle(20, 0, 25, 5), true),
                           contour(closedRectangle(-5, -5, 5, 5), false), contour(closedRectangle(-1, -1, 1, 1), true)};
    std::vector<std::vector<const SliceContour*>> groups;
    // The groups hold pointers to the layer's own contours, not copies, so the layer has to
    // outlive them. The comparisons below are by address.
    SlicerJob::groupContoursForExport(layer.modelContours, groups);
    QCOMPARE(int(groups.size()), 3);
    const std::vector<const SliceContour*> withHole{layer.modelContours[0], layer.modelContours[2]};
    // The outline stands first in its group, its holes after it.
    QCOMPARE(groups[0], withHole);
    QCOMPARE(groups[1], std::vector<const SliceContour*>{layer.modelContours[1]});
    // The island inside the hole is a group of its own.
    QCOMPARE(groups[2], std::vector<const SliceContour*>{layer.modelContours[3]});
}

void tst_SlicerJobCells::supportSpansKeepOffTheBorder()
{
    Fixture f;
    SliceLayer layer;
    auto* support = new SliceContour(-1, 0);
    // Across the whole width, from the top row down.
    support->points = closedRectangle(-plateWidth, 29.91f, plateWidth, 40.0f);
    layer.supportContours = {support};
    f.job.raster().initSliceImage(coarseImageWidth, coarseImageHeight);
    f.job.raster().composeLayerImage(&layer);
    // Read again after the second composition, so this has to refer to the raster's own buffer,
    // which is set up anew at the same size.
    const auto& image = f.job.raster().image();
    QCOMPARE(int(image[size_t(pixelOf(0, 0))]), 0);
    QCOMPARE(int(image[size_t(pixelOf(0, 1))]), 0);
    QCOMPARE(int(image[size_t(pixelOf(1, 1))]), 0);
    // Only the outermost rows and columns are left out.
    layer.release();
    auto* lower = new SliceContour(-1, 0);
    // Row 2 spans y = 29.6 to 29.4.
    lower->points = closedRectangle(-plateWidth, 29.5f, plateWidth, 29.7f);
    layer.supportContours = {lower};
    f.job.raster().initSliceImage(coarseImageWidth, coarseImageHeight);
    f.job.raster().composeLayerImage(&layer);
    QCOMPARE(int(image[size_t(pixelOf(0, 2))]), 0);
    // Half of this pixel is covered, yet full grey is expected: a support is not drawn by its
    // covered share.
    QCOMPARE(int(image[size_t(pixelOf(1, 2))]), 255);
    QCOMPARE(int(image[size_t(pixelOf(coarseImageWidth - 2, 2))]), 255);
    QCOMPARE(int(image[size_t(pixelOf(coarseImageWidth - 1, 2))]), 0);
}

void tst_SlicerJobCells::rowRunsCoverEveryRow()
{
    Fixture f;
    // The returned copy is not needed; the call leaves the composed image in the raster for
    // buildRowRuns.
    f.composed({{closedRectangle(-1.0f, -1.0f, 1.0f, 1.0f), true}});
    f.job.raster().buildRowRuns();
    const LayerRaster::RowRuns& runs = f.job.raster().getLayerRuns();
    QCOMPARE(int(runs.size()), coarseImageHeight);
    // An empty row is one black run.
    QCOMPARE(int(runs[0].size()), 1);
    QCOMPARE(runs[0][0].first, 0);
    QCOMPARE(runs[0][0].last, coarseImageWidth - 1);
    QCOMPARE(int(runs[0][0].grey), 0);
    // The runs of a row join without gap or overlap. last is inclusive, so the next run starts at
    // last + 1 and the final one ends at column 499.
    for (const auto& row : runs) {
        int next = 0;
        for (const LayerRaster::GreyRun& run : row) {
            QCOMPARE(run.first, next);
            next = run.last + 1;
        }
        QCOMPARE(next, coarseImageWidth);
    }
    // The square's middle row: dark, lit, dark.
    const auto& middle = runs[size_t(coarseImageHeight / 2)];
    QCOMPARE(int(middle.size()), 3);
    QCOMPARE(int(middle[1].grey), 255);
    // 2 mm at 0.2 mm a pixel.
    QCOMPARE(middle[1].last - middle[1].first + 1, 10);
}

void tst_SlicerJobCells::clipToPlatformCutsWhatHangsOver()
{
    Fixture f;
    SlicerJob::PathList out;
    const Path inside = closedRectangle(-5, -5, 5, 5);
    // False means nothing had to be cut, and the path then comes through point for point.
    QVERIFY(!f.job.clipContourToPlatform(true, inside, out));
    QCOMPARE(int(out.size()), 1);
    QCOMPARE(out[0], inside);
    const Path over = closedRectangle(40, -5, 60, 5);
    QVERIFY(f.job.clipContourToPlatform(true, over, out));
    // Still one path after the second call: the list is replaced, not added to.
    QCOMPARE(int(out.size()), 1);
    for (const QVector2D& p : out[0])
        QVERIFY(p.x() <= plateWidth / 2 + 1e-3f);
    // Cutting must leave a closed path, with the first point repeated at the end.
    QCOMPARE(out[0].front(), out[0].back());
}

QTEST_APPLESS_MAIN(tst_SlicerJobCells)
#include "tst_SlicerJobCells.moc"
