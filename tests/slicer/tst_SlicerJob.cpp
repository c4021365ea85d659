/*
 * Exercises the slicing core on small generated shapes and compares contours, images, run lists
 * and volumes with values worked out by hand. Data takes one of two routes: a whole mesh goes
 * through OneMeshJob, which slices it into layers and asks the job for images or volumes, or
 * hand-made contours are put into a SliceLayer and composed directly by the job's raster. On the
 * direct route the platform and image size are set before composing, since contours are in
 * millimetres and the image in pixels. Model settings such as grey levels and blur are read from
 * the shared pool, so jobs built on one pool see the same settings.
 */
#include "common/TriangleListMeasures.h"
#include "core/ElementMesh.h"
#include "core/PathUtils.h"
#include "slicer/SliceLayer.h"
#include "slicer/SlicerElement.h"
#include "slicer/SlicerJob.h"
#include "slicer/SlicerJobPool.h"
#include "../support/MeshGenerators.h"
#include "../support/SlicingPool.h"
#include "support/TestPlate.h"

#include <QtTest>

#include <cmath>
#include <memory>

using MeshGenerators::insideOut;
using MeshGenerators::joined;

namespace {

// A job over one mesh, its layers prepared.
struct OneMeshJob
{
    // Members are destroyed in reverse order, so the job goes before the pool whose address it was
    // given, and the pool before the mesh. Keep this order when adding members.
    ElementMesh mesh;
    SlicerJobPool pool;
    std::unique_ptr<SlicerJob> job;
    MeshGenerators::TriangleList triangles;

    // Slices from the plate up to the top of the mesh's box: a sphere of radius 10 standing on the
    // plate gives 20 / 0.1 = 200 layers, a 10 mm cube gives 100.
    explicit OneMeshJob(const MeshGenerators::TriangleList& tris, float layerHeight = 0.1f)
        : triangles(tris)
    {
        const float top = addSlicedModel(pool, mesh, tris).boxMax.z();
        job = std::make_unique<SlicerJob>(&pool);
        job->setPlatform(plateWidth, plateDepth);
        job->prepareLayers(layerHeight, top);
    }
};

// The sum is signed. Outlines run counter-clockwise and add, holes run clockwise and subtract, so
// a 10 mm square with a 4 mm square hole gives 100 - 16 = 84.
double contourArea(const std::vector<SliceContour*>& contours)
{
    double a = 0;
    for (const SliceContour* c : contours)
        a += printerHelper::polygonArea(c->points);
    return a;
}

// Turns an image back into square millimetres by reading each grey as the covered share of its
// pixel. With 0.05 mm pixels a full 255 is worth 0.0025 mm², and a half covered edge pixel about
// half of that.
double imageArea(const short* image)
{
    double sum = 0;
    for (int i = 0; i < fineImageWidth * fineImageHeight; ++i)
        sum += image[i];
    const double pixel = double(plateWidth) / fineImageWidth * double(plateDepth) / fineImageHeight;
    return sum / 255.0 * pixel;
}

// Gives a closed path of five points, the last repeating the first; reversing it for a hole keeps
// it closed but makes it run clockwise. The group picks the entry in pool.models whose grey
// settings apply, while the tests use negative groups for supports and rafts. The caller has to
// give the raw pointer an owner.
SliceContour* squareContour(float x0, float y0, float size, int group, bool hole = false)
{
    auto* c = new SliceContour(group, 0);
    c->points = {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}, {x0, y0}};
    if (hole)
        std::reverse(c->points.begin(), c->points.end());
    c->outer = !hole;
    return c;
}

// The plate's origin is its centre and y points up, while row 0 is the top of the image, hence the
// flipped y. For example x = -5.03 gives 44.97 / 0.05 = 899.4, so column 899, which spans -5.05 to
// -5.00. The point has to lie on the plate, as the index is used unchecked.
short pixelAt(const short* image, float x, float y)
{
    const int col = int((x + plateWidth / 2) / (plateWidth / fineImageWidth));
    const int row = int((plateDepth / 2 - y) / (plateDepth / fineImageHeight));
    return image[row * fineImageWidth + col];
}

// The job adds up its resin volume as layers pass through layerSlice, so the total is complete
// only after the loop has visited them all. Each layer is cut at its own cutHeight, the middle of
// the layer.
double sliceVolume(OneMeshJob& scene)
{
    SlicerJob::PathList contours;
    std::vector<int32_t> numbers;
    for (int i = 0; i < scene.job->layerCount(); ++i)
        scene.job->layerSlice(scene.pool.models, scene.job->getLayer(i)->cutHeight, i, contours, numbers, false);
    return scene.job->resinVolume();
}

} // namespace

// Slots ending in _data supply the rows for the slot of the same name, which Qt Test then runs
// once per row. The class has no fields, so nothing is carried from one test to the next.
class tst_SlicerJob : public QObject
{
    Q_OBJECT
private slots:
    void sphereLayersMatchCircleArea();
    void closedMeshResinVolume();
    void imageGreyLevelsAndEdges();
    void holesOverlapsAndGreyLevels();
    void supportRowsFilledSolid();
    void mirroredImage();
    void displayCorrectionMovesTheImage();
    void greyRangeLiftsEdges();
    void blurSpreadsEdges();
    void rowRunsCoverEveryRow();
    void supportsSpareTheImageBorder();
    void borderCellsTakeFullGrey_data();
    void borderCellsTakeFullGrey();
    void caseTableClosesEveryCrossing_data();
    void caseTableClosesEveryCrossing();
    void layerRowRunsPackTheCurrentImage();
    void takeLayerLeavesHeaderAndFreshImage();
    void layerHeights();
    void finCancels();
    void shellsOfOneMeshCountOnce_data();
    void shellsOfOneMeshCountOnce();
    void overhangCountsOnlyOnThePlate();
    void contoursNumberedByNesting();
    void clipToTheDrawablePlate_data();
    void clipToTheDrawablePlate();
    void layerPatternServedToEveryCaller();
    void sectionHelpers_data();
    void sectionHelpers();
    void pointsScaledAboutACentre();
};

void tst_SlicerJob::sphereLayersMatchCircleArea()
{
    const float r = 10.0f;
    OneMeshJob scene(MeshGenerators::sphere(r, 120, 240, QVector3D(0, 0, r)));
    QCOMPARE(scene.job->layerCount(), 200);
    // The indices run from near the bottom pole over the equator to near the top one. Layer 5 is
    // cut at 0.55 and layer 194 at 19.45, both 9.45 mm from the centre, so both expect pi x (100 -
    // 89.3) = 33.6 mm².
    for (int index : {5, 30, 60, 100, 140, 175, 194}) {
        SliceLayer* layer = scene.job->getLayer(index);
        QVERIFY(layer);
        const double z = layer->cutHeight - r;
        const double expected = M_PI * (r * r - z * z);
        QCOMPARE(int(layer->modelContours.size()), 1);
        QVERIFY(layer->modelContours[0]->outer);
        const double cut = contourArea(layer->modelContours);
        QVERIFY2(std::fabs(cut - expected) / expected < 0.005, qPrintable(QString::number(cut / expected)));
        short* image = nullptr;
        QCOMPARE(scene.job->getLayerImage(index, &image, fineImageWidth, fineImageHeight, 7, true), 0);
        // The same circle is measured a second time from the pixels, so an error in composing
        // shows up even where the contour itself is right.
        const double printed = imageArea(image);
        QVERIFY2(std::fabs(printed - expected) / expected < 0.005,
                 qPrintable(QString("layer %1: %2").arg(index).arg(printed / expected)));
    }
}

void tst_SlicerJob::closedMeshResinVolume()
{
    // The torus brings layers with a hole, the cube has straight walls, and the sphere's layers
    // change size all the way up.
    for (const auto& tris : {MeshGenerators::sphere(8.0f, 60, 120, QVector3D(3, -2, 8)),
                             MeshGenerators::torus(12.0f, 4.0f, 120, 60, QVector3D(0, 0, 4)),
                             MeshGenerators::cube(QVector3D(-5, -5, 0), 10.0f)}) {
        OneMeshJob scene(tris, 0.05f);
        SlicerJob::PathList contours;
        std::vector<int32_t> numbers;
        for (int i = 0; i < scene.job->layerCount(); ++i) {
            SliceLayer* layer = scene.job->getLayer(i);
            scene.job->layerSlice(scene.pool.models, layer->cutHeight, i, contours, numbers, false);
        }
        // The reference is the volume of the triangles and not of the ideal solid, so the flat
        // facets of the sphere and torus do not count as error.
        const double expected = TriangleListMeasures::signedVolume(tris);
        QVERIFY2(std::fabs(scene.job->resinVolume() - expected) / expected < 0.005,
                 qPrintable(QString::number(scene.job->resinVolume() / expected)));
    }
}

void tst_SlicerJob::imageGreyLevelsAndEdges()
{
    OneMeshJob scene(MeshGenerators::sphere(10.0f, 60, 120, QVector3D(0, 0, 10)));
    short* image = nullptr;
    QCOMPARE(scene.job->getLayerImage(100, &image, fineImageWidth, fineImageHeight, 7, true), 0);
    int partial = 0, full = 0;
    for (int i = 0; i < fineImageWidth * fineImageHeight; ++i) {
        QVERIFY(image[i] >= 0 && image[i] <= 255);
        partial += image[i] > 0 && image[i] < 255;
        full += image[i] == 255;
    }
    // The circle covers about 314 mm² / 0.0025 = 125,600 pixels, so the bound leaves ample room
    // for the edge pixels, which are not at full grey.
    QVERIFY(full > 100000);
    // Anti-aliased outline: a ring of partial pixels about one pixel wide.
    const double perimeterPixels = 2 * M_PI * 10.0 / 0.05;
    // The outline is about 1257 pixels long, which allows roughly 1005 to 3141 partial pixels.
    // Fewer would mean hard edges, more a smeared outline.
    QVERIFY(partial > perimeterPixels * 0.8 && partial < perimeterPixels * 2.5);
    QCOMPARE(pixelAt(image, 0, 0), short(255));
    QCOMPARE(pixelAt(image, 10.5f, 0), short(0));
}

void tst_SlicerJob::holesOverlapsAndGreyLevels()
{
    SlicerJobPool pool;
    // Groups 0 to 2 of the contours below index this list, so it needs three entries.
    pool.models.resize(3);
    pool.models[2].fullGreyLevel = pool.models[2].upperGreyLevel = 200;
    SlicerJob job(&pool);
    job.setPlatform(plateWidth, plateDepth);
    SliceLayer layer;
    // The hole of group 0 spans -7 to -3 on both axes. Group 1 overlaps the first square but
    // starts at y = -5, and its left edge at -5.025 halves the pixel column from -5.05 to -5.00.
    // That edge is probed at y = 3, above the first square, where no other contour adds to it.
    layer.modelContours = {squareContour(-10, -10, 10, 0), squareContour(-7, -7, 4, 0, true), squareContour(-5.025f, -5, 10, 1),
                           squareContour(10, 10, 5, 2)};
    layer.raftContours = {squareContour(20, -20, 5, -2)};
    job.raster().initSliceImage(fineImageWidth, fineImageHeight);
    job.raster().composeLayerImage(&layer);
    const short* image = reinterpret_cast<const short*>(job.raster().image().data());
    // This pixel's row runs from y = -5.00 down to -5.05, just below the square of group 1, so
    // nothing but the hole decides its value.
    QCOMPARE(pixelAt(image, -5, -5), short(0));       // inside the hole
    QCOMPARE(pixelAt(image, -9, -9), short(255));     // ring around it
    QCOMPARE(pixelAt(image, -1, -1), short(255));     // overlap clamped
    QCOMPARE(pixelAt(image, 12, 12), short(200));     // own grey level
    QCOMPARE(pixelAt(image, 22, -18), short(255));    // raft at full grey
    // The edge at x = -5.025 covers half of its pixel column.
    QVERIFY(std::abs(pixelAt(image, -5.03f, 3) - 128) <= 1);
}

void tst_SlicerJob::supportRowsFilledSolid()
{
    SlicerJobPool pool;
    SlicerJob job(&pool);
    job.setPlatform(plateWidth, plateDepth);
    SliceLayer layer;
    auto* c = new SliceContour(-1, 0);
    // A U shape open at the top.
    c->points = {{0, 0}, {4, 0}, {4, 4}, {3, 4}, {3, 1}, {1, 1}, {1, 4}, {0, 4}, {0, 0}};
    // At y = 2.5 the outline is crossed at x = 0, 1, 3 and 4. Ordinary filling would leave 1 to 3
    // dark; supports are filled across the whole span from 0 to 4.
    layer.supportContours = {c};
    job.raster().initSliceImage(fineImageWidth, fineImageHeight);
    job.raster().composeLayerImage(&layer);
    const short* image = reinterpret_cast<const short*>(job.raster().image().data());
    QCOMPARE(pixelAt(image, 2.0f, 2.5f), short(255)); // across the opening
    QCOMPARE(pixelAt(image, 4.5f, 2.5f), short(0));
    QCOMPARE(pixelAt(image, 2.0f, 4.5f), short(0));
}

void tst_SlicerJob::mirroredImage()
{
    SlicerJobPool pool;
    pool.models.resize(1);
    SlicerJob plain(&pool), mirrored(&pool);
    SliceLayer layer;
    // The square lies off centre, so a missing flip cannot pass unnoticed, and its edges are off
    // the pixel grid, so partial greys have to be mirrored too.
    layer.modelContours = {squareContour(3.3f, 1.1f, 7.77f, 0)};
    for (SlicerJob* job : {&plain, &mirrored}) {
        job->setPlatform(plateWidth, plateDepth);
        job->raster().initSliceImage(fineImageWidth, fineImageHeight);
    }
    // Flip 0 reverses the columns: column 0 of one image has to equal the last column of the
    // other, while the rows stay in place.
    mirrored.setImageFlips({0});
    plain.raster().composeLayerImage(&layer);
    mirrored.raster().composeLayerImage(&layer);
    for (int row = 0; row < fineImageHeight; row += 7)
        for (int col = 0; col < fineImageWidth; ++col)
            QCOMPARE(mirrored.raster().image()[size_t(row * fineImageWidth + fineImageWidth - 1 - col)],
                     plain.raster().image()[size_t(row * fineImageWidth + col)]);
}

void tst_SlicerJob::displayCorrectionMovesTheImage()
{
    SlicerJobPool pool;
    pool.models.resize(1);
    SlicerJob job(&pool);
    job.setPlatform(plateWidth, plateDepth);
    const float w = plateWidth / 2, d = plateDepth / 2;
    // The display draws everything 1 mm to the right: images move left.
    QMatrix4x4 matrix;
    // The four points are where the display really draws the plate's corners, from the left top
    // clockwise, followed by the plate's left, right, bottom and top limits. The resulting matrix
    // takes effect by being passed to composeLayerImage.
    QVERIFY(job.setDisplayCorrection({-w + 1, d}, {w + 1, d}, {w + 1, -d}, {-w + 1, -d}, -w, w, -d, d, &matrix));
    SliceLayer layer;
    layer.modelContours = {squareContour(0, 0, 10, 0)};
    auto* support = new SliceContour(-1, 0);
    support->points = {{20, 0}, {22, 0}, {22, 2}, {20, 2}, {20, 0}};
    layer.supportContours = {support};
    job.raster().initSliceImage(fineImageWidth, fineImageHeight);
    job.raster().composeLayerImage(&layer, &matrix);
    const short* image = reinterpret_cast<const short*>(job.raster().image().data());
    // Moved by -1, the square covers x = -1 to 9. So -0.5 is lit although it lies outside the
    // contour, and 9.5 is dark although it lies inside.
    QCOMPARE(pixelAt(image, -0.5f, 5), short(255));
    QCOMPARE(pixelAt(image, 9.5f, 5), short(0));
    QCOMPARE(pixelAt(image, 8.5f, 5), short(255));
    // Supports follow their models.
    QCOMPARE(pixelAt(image, 19.5f, 1), short(255));
    QCOMPARE(pixelAt(image, 21.5f, 1), short(0));

    // A display drawing 2 mm larger on every side shrinks images towards the
    // centre (the plate's edge lands 1.9 mm inside the image), which would
    // pull in what hangs over the plate: that is cut off first.
    QVERIFY(job.setDisplayCorrection({-w - 2, d + 2}, {w + 2, d + 2}, {w + 2, -d - 2}, {-w - 2, -d - 2}, -w, w, -d, d,
                                     &matrix));
    SliceLayer overhang;
    // The correction scales x by 50 / 52. Uncut, the edge at -52 would land on -50 and light the
    // pixel at -49; cut at the plate's edge first, it lands on -48.08, which leaves -49 dark and
    // -47 lit.
    overhang.modelContours = {squareContour(-52, 0, 10, 0)};
    job.raster().initSliceImage(fineImageWidth, fineImageHeight);
    job.raster().composeLayerImage(&overhang, &matrix);
    QCOMPARE(pixelAt(image, -49.0f, 5), short(0));
    QCOMPARE(pixelAt(image, -47.0f, 5), short(255));
}

void tst_SlicerJob::greyRangeLiftsEdges()
{
    SlicerJobPool pool;
    pool.models.resize(1);
    pool.models[0].lowerGreyLevel = 60;
    SlicerJob job(&pool);
    job.setPlatform(plateWidth, plateDepth);
    SliceLayer layer;
    layer.modelContours = {squareContour(-5.025f, -5, 10, 0)};
    job.raster().initSliceImage(fineImageWidth, fineImageHeight);
    job.raster().composeLayerImage(&layer);
    const short* image = reinterpret_cast<const short*>(job.raster().image().data());
    // Half covered: 128 spread over 60 .. 255.
    QVERIFY(std::abs(pixelAt(image, -5.03f, 3) - 158) <= 1);
    QCOMPARE(pixelAt(image, 0, 0), short(255));
    // The pixel next to the edge is not touched by the contour and stays at 0: the lower grey
    // level lifts covered pixels and not the background.
    QCOMPARE(pixelAt(image, -5.08f, 3), short(0));
}

void tst_SlicerJob::blurSpreadsEdges()
{
    SlicerJobPool pool;
    pool.models.resize(1);
    SlicerJob plain(&pool), blurred(&pool);
    // Set after both jobs were built, so this also relies on the jobs reading the blur from the
    // pool when they work and not when they are constructed.
    pool.models[0].imageBlur = true;
    pool.models[0].imageBlurPixel = 3;
    SliceLayer layer;
    // The left edge covers 80 % of its pixel column, which blurs outwards.
    layer.modelContours = {squareContour(0.01f, 0.0f, 10, 0)};
    blurred.setPlatform(plateWidth, plateDepth);
    blurred.raster().initSliceImage(fineImageWidth, fineImageHeight);
    blurred.raster().composeLayerImage(&layer);
    const short* image = reinterpret_cast<const short*>(blurred.raster().image().data());
    // The averaging window is 3 x 3 pixels. At y = 5 the upper and lower edges are far away, so
    // its three rows are alike and each column counts three times. Here the columns hold 0, 0 and
    // 204.
    QVERIFY(std::abs(pixelAt(image, -0.025f, 5) - 68) <= 1); // (3 x 204) / 9
    QVERIFY(std::abs(pixelAt(image, 0.025f, 5) - 153) <= 1); // (3 x 204 + 3 x 255) / 9
    // Two pixels out, the window no longer reaches the edge column, so the blur ends after one
    // pixel.
    QCOMPARE(pixelAt(image, -0.075f, 5), short(0));
    QCOMPARE(pixelAt(image, 5, 5), short(255));
    // Both jobs share the pool, so the blur has to be off before the plain job composes the same
    // layer.
    pool.models[0].imageBlur = false;
    plain.setPlatform(plateWidth, plateDepth);
    plain.raster().initSliceImage(fineImageWidth, fineImageHeight);
    plain.raster().composeLayerImage(&layer);
    QCOMPARE(pixelAt(reinterpret_cast<const short*>(plain.raster().image().data()), -0.025f, 5), short(0));
}

void tst_SlicerJob::rowRunsCoverEveryRow()
{
    SlicerJobPool pool;
    pool.models.resize(1);
    pool.rowRuns = true;
    SlicerJob job(&pool);
    job.setPlatform(plateWidth, plateDepth);
    SliceLayer layer;
    layer.modelContours = {squareContour(-3.33f, -2.2f, 7.7f, 0), squareContour(10, 10, 3, 0)};
    // Flipping the second pass gives rows that differ from the first, so runs left over in the
    // reused buffers would fail the comparison with the image.
    for (int pass = 0; pass < 2; ++pass) { // the second pass reuses the buffers
        job.setImageFlips(pass ? std::vector<int>{0} : std::vector<int>{});
        job.raster().initSliceImage(fineImageWidth, fineImageHeight);
        job.raster().composeLayerImage(&layer);
        int16_t* image = nullptr;
        job.raster().packRowRuns(image);
        const LayerRaster::RowRuns& rows = job.raster().getLayerRuns();
        QCOMPARE(int(rows.size()), fineImageHeight);
        for (int row = 0; row < fineImageHeight; ++row) {
            // The first column not yet covered. Runs include both ends, so each has to start where
            // the one before ended plus one; a gap, an overlap or a run out of order breaks this.
            int next = 0;
            for (const LayerRaster::GreyRun& run : rows[size_t(row)]) {
                QCOMPARE(run.first, next);
                QVERIFY(run.last >= run.first);
                for (int col = run.first; col <= run.last; ++col)
                    QCOMPARE(image[row * fineImageWidth + col], run.grey);
                next = run.last + 1;
            }
            // Ending exactly at the width shows that the runs reach the last column and do not
            // pass it.
            QCOMPARE(next, fineImageWidth);
        }
        QCOMPARE(int(rows[0].size()), 1); // an empty row is one black run
        QCOMPARE(rows[0][0].grey, int16_t(0));
    }
}

void tst_SlicerJob::supportsSpareTheImageBorder()
{
    SlicerJobPool pool;
    SlicerJob job(&pool);
    job.setPlatform(plateWidth, plateDepth);
    SliceLayer layer;
    auto* c = new SliceContour(-1, 0);
    const float w = plateWidth / 2, d = plateDepth / 2;
    // A 1 mm square in the left top corner, covering rows 0 to 19 and columns 0 to 19. Whatever is
    // dark inside that range is the border being left free.
    c->points = {{-w, d - 1}, {-w + 1, d - 1}, {-w + 1, d}, {-w, d}, {-w, d - 1}};
    layer.supportContours = {c};
    job.raster().initSliceImage(fineImageWidth, fineImageHeight);
    job.raster().composeLayerImage(&layer);
    const LayerRaster::Image& image = job.raster().image();
    QCOMPARE(image[size_t(5 * fineImageWidth)], int16_t(0));       // column 0
    QCOMPARE(image[size_t(5 * fineImageWidth + 1)], int16_t(255)); // column 1
    QCOMPARE(image[5], int16_t(0));                             // row 0
}

using Contours = std::vector<SlicerJob::Path>;

// A point on the plate in millimetres and the exact grey expected in the pixel that holds it.
struct Probe
{
    float x, y;
    int grey;
};
using Probes = QVector<Probe>;
// Qt Test passes table columns through the meta-type system, so this has to stand before the first
// use of Probes as a column.
Q_DECLARE_METATYPE(Probes)

void tst_SlicerJob::borderCellsTakeFullGrey_data()
{
    QTest::addColumn<Contours>("outlines");
    QTest::addColumn<Contours>("holes");
    // The probes sit where an edge enters a border cell. In the slanted case the lower edge rises
    // 2.813 mm over 7 mm, so it reaches x = -50 at -5.013 + 3 x 0.402 = -3.807. That pixel is
    // covered in part but expects 255, while the one at -4.5 is missed and stays 0.
    QTest::addColumn<Probes>("probes");
    const float w = plateWidth / 2, d = plateDepth / 2;
    const float half = 0.025f; // half a pixel
    // Every case cuts border cells in part: 0.05 mm pixels, edges off the grid.
    QTest::newRow("over the left edge, slanted")
        << Contours{{{-w - 3, -5.013f}, {-w + 4, -2.2f}, {-w + 2, 7.31f}, {-w - 2, 6.02f}, {-w - 3, -5.013f}}}
        << Contours{} << Probes{{-w + half, -3.807f, 255}, {-w + half, 0, 255}, {-w + half, -4.5f, 0}};
    // The side at 10.021 covers about 42 % of its pixel, which still becomes 255 in the top row;
    // 10.1 is past the outline.
    QTest::newRow("over the top edge")
        << Contours{{{-10.017f, d - 2}, {10.021f, d - 2}, {10.021f, d + 1}, {-10.017f, d + 1}, {-10.017f, d - 2}}}
        << Contours{} << Probes{{-10.017f, d - half, 255}, {10.021f, d - half, 255}, {10.1f, d - half, 0}};
    // The outline ends inside the plate here: it covers about 54 % of the last row's height and 46
    // % of the last column's width, and even the corner cell touched by both edges becomes full.
    QTest::newRow("reaching into the last row and column")
        << Contours{{{w - 4.013f, -d + 0.023f}, {w - 0.027f, -d + 0.023f}, {w - 0.027f, -d + 3.011f},
                     {w - 4.013f, -d + 3.011f}, {w - 4.013f, -d + 0.023f}}}
        << Contours{} << Probes{{w - 2, -d + half, 255}, {w - half, -d + 1, 255}, {w - half, -d + half, 255}};
    // For holes the rule is turned round: a border cell that the hole touches goes fully dark. The
    // hole's slanted upper edge falls 0.603 over 5 mm, so at the centre of the last column it lies
    // at 3.013 - 3.975 x 0.1206 = 2.534, the first probe.
    QTest::newRow("hole over the right edge")
        << Contours{{{w - 9, -8}, {w + 3, -8}, {w + 3, 8}, {w - 9, 8}, {w - 9, -8}}}
        << Contours{{{w - 4, -3.017f}, {w - 4, 3.013f}, {w + 1, 2.41f}, {w + 1, -3.017f}, {w - 4, -3.017f}}}
        << Probes{{w - half, 2.534f, 0}, {w - half, -3.017f, 0}, {w - half, 0, 0}, {w - half, 6, 255}};
}

void tst_SlicerJob::borderCellsTakeFullGrey()
{
    QFETCH(Contours, outlines);
    QFETCH(Contours, holes);
    QFETCH(Probes, probes);
    SlicerJobPool pool;
    pool.models.resize(1);
    SlicerJob job(&pool);
    job.setPlatform(plateWidth, plateDepth);
    SliceLayer layer;
    // Outlines rely on a new contour counting as outer; the holes below have to clear that flag,
    // as the direction of their points alone does not set it.
    for (const SlicerJob::Path& p : outlines) {
        layer.modelContours.push_back(new SliceContour(0, 0));
        layer.modelContours.back()->points = p;
    }
    for (const SlicerJob::Path& p : holes) {
        layer.modelContours.push_back(new SliceContour(0, 0));
        layer.modelContours.back()->points = p;
        layer.modelContours.back()->outer = false;
    }
    job.raster().initSliceImage(fineImageWidth, fineImageHeight);
    job.raster().composeLayerImage(&layer);
    const LayerRaster::Image& image = job.raster().image();
    // Counts partial pixels off the border, to show that rounding to full grey stays confined to
    // the outermost rows and columns.
    int insideEdges = 0;
    for (int row = 0; row < fineImageHeight; ++row)
        for (int col = 0; col < fineImageWidth; ++col) {
            const int v = image[size_t(row * fineImageWidth + col)];
            if (row == 0 || col == 0 || row == fineImageHeight - 1 || col == fineImageWidth - 1)
                QVERIFY2(v == 0 || v == 255,
                         qPrintable(QStringLiteral("%1 at row %2, column %3").arg(v).arg(row).arg(col)));
            else
                insideEdges += v > 0 && v < 255;
        }
    for (const Probe& p : probes)
        QCOMPARE(int(pixelAt(image.data(), p.x, p.y)), p.grey);
    // Away from the border the edges keep their covered share.
    QVERIFY(insideEdges > 50);
}

void tst_SlicerJob::caseTableClosesEveryCrossing_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("exit");
    // The corners passed on the way from the exit back to the entry, walking counter-clockwise
    // round the plate. Corner 0 is left bottom, 1 left top, 2 right bottom and 3 right top.
    QTest::addColumn<QVector<int>>("corners");
    // Side codes 0 left, 1 right, 2 bottom, 3 top; 4 + k is corner k.
    QTest::newRow("left to left") << 0 << 0 << QVector<int>{0, 2, 3, 1};
    // Leaving on the right, the walk goes up to corner 3, along the top to corner 1 and down the
    // left side to the entry. The opposite crossing takes the lower pair, 0 and 2.
    QTest::newRow("left to right") << 0 << 1 << QVector<int>{3, 1};
    QTest::newRow("left to bottom") << 0 << 2 << QVector<int>{2, 3, 1};
    QTest::newRow("left to top") << 0 << 3 << QVector<int>{1};
    QTest::newRow("right to left") << 1 << 0 << QVector<int>{0, 2};
    QTest::newRow("right to right") << 1 << 1 << QVector<int>{3, 1, 0, 2};
    QTest::newRow("right to bottom") << 1 << 2 << QVector<int>{2};
    QTest::newRow("right to top") << 1 << 3 << QVector<int>{1, 0, 2};
    QTest::newRow("bottom to left") << 2 << 0 << QVector<int>{0};
    QTest::newRow("bottom to right") << 2 << 1 << QVector<int>{3, 1, 0};
    QTest::newRow("bottom to bottom") << 2 << 2 << QVector<int>{2, 3, 1, 0};
    QTest::newRow("bottom to top") << 2 << 3 << QVector<int>{1, 0};
    QTest::newRow("top to left") << 3 << 0 << QVector<int>{0, 2, 3};
    QTest::newRow("top to right") << 3 << 1 << QVector<int>{3};
    QTest::newRow("top to bottom") << 3 << 2 << QVector<int>{2, 3};
    QTest::newRow("top to top") << 3 << 3 << QVector<int>{1, 0, 2, 3};
    // A corner that is itself the entry or exit is not listed again. From the left side the walk
    // down meets corner 0, which is already the entry, so nothing is left to add.
    QTest::newRow("corner 0 to left") << 4 << 0 << QVector<int>{};
    QTest::newRow("left to corner 1") << 0 << 5 << QVector<int>{};
    QTest::newRow("corner 1 to left") << 5 << 0 << QVector<int>{0, 2, 3};
    // Entry and exit at the same corner mean a full round, which lists the other three corners.
    QTest::newRow("corner 2 to corner 2") << 6 << 6 << QVector<int>{3, 1, 0};
}

void tst_SlicerJob::caseTableClosesEveryCrossing()
{
    QFETCH(int, entry);
    QFETCH(int, exit);
    QFETCH(QVector<int>, corners);
    SlicerJobPool pool;
    SlicerJob job(&pool);
    // Four sides and four corners make 8 codes, and 8 entries times 8 exits give 64 cases,
    // including those that start and end at the same code.
    QCOMPARE(int(job.raster().caseTable().size()), 64);
    const auto it = job.raster().caseTable().find({uint8_t(entry), uint8_t(exit)});
    QVERIFY(it != job.raster().caseTable().end());
    QCOMPARE(QVector<int>(it->second.begin(), it->second.end()), corners);
}

void tst_SlicerJob::layerRowRunsPackTheCurrentImage()
{
    SlicerJobPool pool;
    pool.models.resize(1);
    SlicerJob job(&pool);
    job.setPlatform(plateWidth, plateDepth);
    SliceLayer layer;
    layer.modelContours = {squareContour(-3.33f, -2.2f, 7.7f, 0)};
    job.raster().initSliceImage(fineImageWidth, fineImageHeight);
    job.raster().composeLayerImage(&layer);
    // Out of row-run mode too: the runs of the image just composed.
    const LayerRaster::RowRuns& rows = job.raster().layerRowRuns();
    QCOMPARE(int(rows.size()), fineImageHeight);
    const LayerRaster::Image& image = job.raster().image();
    for (int row = 0; row < fineImageHeight; ++row) {
        int next = 0;
        for (const LayerRaster::GreyRun& run : rows[size_t(row)]) {
            QCOMPARE(run.first, next);
            for (int col = run.first; col <= run.last; ++col)
                QCOMPARE(image[size_t(row * fineImageWidth + col)], run.grey);
            next = run.last + 1;
        }
        QCOMPARE(next, fineImageWidth);
    }
    // Row 600 lies just below y = 0 and cuts the square. The edges at -3.33 and 4.37 fall into
    // columns 933 and 1087, covered to about 60 % and 40 %, so each edge pixel forms a run of its
    // own between the dark and lit stretches.
    QCOMPARE(int(rows[600].size()), 5); // dark, edge, lit, edge, dark
}

void tst_SlicerJob::takeLayerLeavesHeaderAndFreshImage()
{
    OneMeshJob scene(MeshGenerators::cube(QVector3D(-5, -5, 0), 10.0f));
    short* image = nullptr;
    // Composing before the layer is taken fills the image cache, which is what makes the later
    // check for a stale image meaningful.
    QCOMPARE(scene.job->getLayerImage(3, &image, fineImageWidth, fineImageHeight, 7, false), 0);
    QCOMPARE(pixelAt(image, 0, 0), short(255));
    // The caller now owns the record and has to delete it. The job puts a new one in its place
    // that keeps the cutHeight but has no contours.
    SliceLayer* taken = scene.job->takeLayer(3);
    QVERIFY(taken);
    QCOMPARE(int(taken->modelContours.size()), 1);
    SliceLayer* header = scene.job->getLayer(3);
    QVERIFY(header != taken);
    QVERIFY(header->modelContours.empty());
    QCOMPARE(header->cutHeight, taken->cutHeight);
    // The image cache followed the taken record: the empty header composes empty.
    QCOMPARE(scene.job->getLayerImage(3, &image, fineImageWidth, fineImageHeight, 7, false), 0);
    QCOMPARE(pixelAt(image, 0, 0), short(0));
    // A record no longer held by the job can still be composed when handed in directly, so its
    // contours came along intact.
    QCOMPARE(scene.job->getLayerImageOf(taken, &image, fineImageWidth, fineImageHeight), 0);
    QCOMPARE(pixelAt(image, 0, 0), short(255));
    delete taken;
}

void tst_SlicerJob::layerHeights()
{
    SlicerJobPool pool;
    SlicerJob job(&pool);
    // Before any layers are prepared there is no index to give, hence -1, and heights are 0.
    QCOMPARE(job.heightToLayerIndex(1.0f), -1);
    QCOMPARE(job.layerIndexToHeight(0), 0.0f);
    job.prepareLayers(0.5f, 2.5f);
    QCOMPARE(job.layerCount(), 5);
    QCOMPARE(job.getLayer(0)->cutHeight, 0.25f);
    QCOMPARE(job.heightToLayerIndex(0.1f), 0);
    // A height on a boundary belongs to the layer below it: 1.0 / 0.5 = 2 is the top of layer 1,
    // while 1.2 / 0.5 = 2.4 lies in layer 2.
    QCOMPARE(job.heightToLayerIndex(1.0f), 1);
    QCOMPARE(job.heightToLayerIndex(1.2f), 2);
    // Heights above the top are held at the layer count, one past the last valid index, so the
    // result may not be a layer: getLayer(5) below gives null.
    QCOMPARE(job.heightToLayerIndex(9.0f), 5);
    QCOMPARE(job.layerIndexToHeight(7), 2.5f);
    QCOMPARE(job.layerIndexToHeight(-1), 0.0f);
    QVERIFY(!job.getLayer(5));
}

void tst_SlicerJob::finCancels()
{
    // A box with a zero-thickness fin sticking out: the fin leaves no contour.
    auto tris = MeshGenerators::cube(QVector3D(0, 0, 0), 4.0f);
    const QVector3D a(4, 2, 0), b(8, 2, 0), c(8, 2, 4), d(4, 2, 4);
    // Two triangles make the fin and the same two follow with reversed winding. Every cut through
    // it yields equal lines in opposite directions, which have to cancel.
    tris.insert(tris.end(), {a, b, c, a, c, d, a, c, b, a, d, c});
    OneMeshJob scene(tris);
    SliceLayer* layer = scene.job->getLayer(10);
    QCOMPARE(int(layer->modelContours.size()), 1);
    QVERIFY(std::fabs(contourArea(layer->modelContours) - 16.0) < 1e-3);
}

void tst_SlicerJob::shellsOfOneMeshCountOnce_data()
{
    QTest::addColumn<MeshGenerators::TriangleList>("triangles");
    QTest::addColumn<double>("area");
    QTest::addColumn<double>("volume");
    // This cube spans -5 to 5 in x and y, the second one 0 to 10, both from z = 0 to 10. They
    // share 5 x 5 = 25 mm², so the union is 100 + 100 - 25 = 175 mm², and 1750 mm³ over the
    // height.
    const auto outer = MeshGenerators::cube(QVector3D(-5, -5, 0), 10.0f);
    QTest::newRow("two crossing cubes") << joined(outer, MeshGenerators::cube(QVector3D(0, 0, 0), 10.0f)) << 175.0
                                        << 1750.0;
    QTest::newRow("a shell inside a shell")
        << joined(outer, MeshGenerators::cube(QVector3D(-2, -2, 0.2f), 4.0f)) << 100.0 << 1000.0;
    // Reversed triangles enclose nothing by winding, so neither contours nor volume remain.
    QTest::newRow("inside out") << insideOut(outer) << 0.0 << 0.0;
}

void tst_SlicerJob::shellsOfOneMeshCountOnce()
{
    QFETCH(MeshGenerators::TriangleList, triangles);
    QFETCH(double, area);
    QFETCH(double, volume);
    OneMeshJob scene(triangles);
    // Below 2 mm, where outlines are united by winding, and above.
    for (int index : {5, 50}) {
        SliceLayer* layer = scene.job->getLayer(index);
        QVERIFY(std::fabs(contourArea(layer->modelContours) - area) < 1e-3);
    }
    // The comparison includes equality because the inside-out row expects 0 and so has a tolerance
    // of 0.
    QVERIFY2(std::fabs(sliceVolume(scene) - volume) <= 0.005 * volume, qPrintable(QString::number(scene.job->resinVolume())));
}

void tst_SlicerJob::overhangCountsOnlyOnThePlate()
{
    // A 10 mm cube half over the right edge of the 100 mm plate: half of it
    // is printed, but its outlines stay whole for the image.
    OneMeshJob scene(MeshGenerators::cube(QVector3D(plateWidth / 2 - 5, -5, 0), 10.0f));
    QVERIFY(std::fabs(contourArea(scene.job->getLayer(50)->modelContours) - 100.0) < 1e-3);
    const double volume = sliceVolume(scene);
    QVERIFY2(std::fabs(volume - 500.0) <= 2.5, qPrintable(QString::number(volume)));
}

void tst_SlicerJob::contoursNumberedByNesting()
{
    // A box with a closed cavity: the outline comes first, the cavity second.
    const auto box = joined(MeshGenerators::cube(QVector3D(-5, -5, 0), 10.0f),
                            insideOut(MeshGenerators::cube(QVector3D(-2, -2, 2), 4.0f)));
    OneMeshJob scene(box);
    // Cut at 4.05, inside the cavity, which runs from z = 2 to 6.
    SliceLayer* layer = scene.job->getLayer(40);
    QCOMPARE(int(layer->modelContours.size()), 2);
    for (const SliceContour* c : layer->modelContours)
        QCOMPARE(c->value, c->outer ? 0 : 1);
    // Rafts hand their numbers on as well.
    scene.pool.rafts = scene.pool.models;
    scene.pool.rafts[0].kind = SlicerElement::raft;
    SlicerJob::PathList contours;
    std::vector<int32_t> numbers;
    scene.job->layerSlice(scene.pool.rafts, layer->cutHeight, 40, contours, numbers, true);
    QCOMPARE(int(numbers.size()), 2);
    // The order of the two numbers is left open; a sum of 1 accepts 0 and 1 either way round.
    QCOMPARE(numbers[0] + numbers[1], 1);
    QCOMPARE(int(layer->raftContours.size()), 2);
}

void tst_SlicerJob::clipToTheDrawablePlate_data()
{
    QTest::addColumn<float>("leftInset"); // how far in the display draws its left top corner
    QTest::addColumn<bool>("hole");
    QTest::addColumn<bool>("clipped");
    QTest::addColumn<double>("area");
    // The contour is the square from x = -52 to -42, y = 0 to 10.
    QTest::newRow("display larger than the plate") << -2.0f << false << true << 80.0;
    // The area keeps its sign, so a clipped hole still subtracts: 8 x 10 with a minus.
    QTest::newRow("a hole keeps running clockwise") << -2.0f << true << true << -80.0;
    // One corner drawn at x = -49 moves the limit for the whole left side there, although the
    // slanted line between the display's left corners lies further out at this height. That leaves
    // 7 x 10 = 70.
    QTest::newRow("a corner drawn inside the plate") << 1.0f << false << true << 70.0;
}

void tst_SlicerJob::clipToTheDrawablePlate()
{
    QFETCH(float, leftInset);
    QFETCH(bool, hole);
    QFETCH(bool, clipped);
    QFETCH(double, area);
    SlicerJobPool pool;
    SlicerJob job(&pool);
    job.setPlatform(plateWidth, plateDepth);
    const float w = plateWidth / 2, d = plateDepth / 2;
    QMatrix4x4 matrix;
    QVERIFY(job.setDisplayCorrection({-w + leftInset, d + 2}, {w + 2, d + 2}, {w + 2, -d - 2}, {-w - 2, -d - 2}, -w,
                                     w, -d, d, &matrix));
    std::unique_ptr<SliceContour> c(squareContour(-52, 0, 10, 0, hole));
    SlicerJob::PathList pieces;
    // The return value tells whether anything was cut off; the pieces are filled in either case.
    QCOMPARE(job.clipContourToPlatform(c->outer, c->points, pieces), clipped);
    QCOMPARE(int(pieces.size()), 1);
    QCOMPARE(pieces[0].front(), pieces[0].back());
    QVERIFY2(std::fabs(printerHelper::polygonArea(pieces[0]) - area) < 1e-3,
             qPrintable(QString::number(printerHelper::polygonArea(pieces[0]))));
    // Inside the drawable part a contour is handed on as it is.
    std::unique_ptr<SliceContour> inside(squareContour(0, 0, 10, 0));
    // The list still holds the piece from the call above, so the comparison below also shows that
    // it is replaced and not added to.
    QVERIFY(!job.clipContourToPlatform(true, inside->points, pieces));
    QCOMPARE(pieces, SlicerJob::PathList{inside->points});
}

void tst_SlicerJob::layerPatternServedToEveryCaller()
{
    // The cube stands away from the plate's left top corner, so pixel 0 is dark in a real layer
    // image and 200 under the pattern. That one pixel tells the two apart.
    OneMeshJob scene(MeshGenerators::cube(QVector3D(-40, -20, 0), 10.0f));
    SlicerJob& job = *scene.job;
    job.setRunParameters(0.1f, 1e9f, 20, 4);
    QTemporaryDir dir;
    QFile file(dir.filePath("pattern.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("200/10,abc,100/5");
    // Closing writes the buffered text out before the job opens the file by name.
    file.close();
    QVERIFY(job.loadLayerPattern(file.fileName()));
    // Each entry is a grey and a pixel count: 200 for 10 pixels, then 100 for 5. The entry that
    // does not parse is skipped, and the rest of the 20 pixel row is filled with black.
    const std::vector<LayerRaster::GreyRun> expected{{0, 9, 200}, {10, 14, 100}, {15, 19, 0}};
    const auto sameRuns = [&](const std::vector<LayerRaster::GreyRun>& runs) {
        if (runs.size() != expected.size())
            return false;
        for (size_t i = 0; i < runs.size(); ++i)
            if (runs[i].first != expected[i].first || runs[i].last != expected[i].last
                || runs[i].grey != expected[i].grey)
                return false;
        return true;
    };
    // The main job and a writer's worker both serve the pattern, cached or not.
    short* image = nullptr;
    QCOMPARE(job.getLayerImage(3, &image, 20, 4, 7, false), 0);
    QCOMPARE(image[0], short(200));
    // The last row is read to show that the one line of pattern repeats down all four rows.
    QCOMPARE(image[3 * 20 + 12], short(100));
    QCOMPARE(image[3 * 20 + 17], short(0));
    scene.pool.init(1, job);
    scene.pool.rowRuns = true;
    SlicerJob* worker = scene.pool.workers[0];
    QCOMPARE(worker->getLayerImage(3, &image, 20, 4, 7, true), 0);
    QCOMPARE(int(worker->raster().getLayerRuns().size()), 4);
    for (const auto& row : worker->raster().getLayerRuns())
        QVERIFY(sameRuns(row));
    // Another image size gets the layer itself; so does the next run.
    QCOMPARE(job.getLayerImage(3, &image, 2000, 1200, 7, false), 0);
    QCOMPARE(image[0], short(0));
    scene.pool.clear();
    // Preparing layers starts a new run and drops the pattern, so even the matching 20 x 4 size
    // shows the layer again.
    job.prepareLayers(0.1f, 10.0f);
    QVERIFY(!job.activeLayerPattern());
    QCOMPARE(job.getLayerImage(3, &image, 20, 4, 7, false), 0);
    QCOMPARE(image[0], short(0));
    // A file that cannot be read leaves no pattern.
    QVERIFY(!job.loadLayerPattern(dir.filePath("missing.png")));
    QVERIFY(!job.activeLayerPattern());
}

void tst_SlicerJob::sectionHelpers_data()
{
    QTest::addColumn<QVector3D>("a");
    QTest::addColumn<QVector3D>("b");
    QTest::addColumn<QVector3D>("c");
    // The sections are taken at height 1. In the first row the edge from b to c rises from 0 to 2
    // and crosses halfway, at (2, 1).
    QTest::addColumn<SlicerJob::Path>("expected");
    // The vertex at h comes once for each of its edges, then the crossing.
    QTest::newRow("vertex on the plane") << QVector3D(0, 0, 1) << QVector3D(2, 0, 0) << QVector3D(2, 2, 2)
                                         << SlicerJob::Path{{0, 0}, {2, 1}, {0, 0}};
    // The edge between b and c lies wholly at height 2 and adds nothing, which leaves one point
    // from each of the other two edges.
    QTest::newRow("two crossings") << QVector3D(0, 0, 0) << QVector3D(4, 0, 2) << QVector3D(0, 4, 2)
                                   << SlicerJob::Path{{2, 0}, {0, 2}};
    // The edge lying in the plane gives both its ends, b first, and then each of the other two
    // edges gives its end on the plane, so both points come twice.
    QTest::newRow("flat edge on the plane") << QVector3D(0, 0, 1) << QVector3D(3, 0, 1) << QVector3D(0, 3, 3)
                                            << SlicerJob::Path{{3, 0}, {0, 0}, {3, 0}, {0, 0}};
    QTest::newRow("above the plane") << QVector3D(0, 0, 2) << QVector3D(1, 0, 3) << QVector3D(0, 1, 4)
                                     << SlicerJob::Path{};
}

void tst_SlicerJob::sectionHelpers()
{
    QFETCH(QVector3D, a);
    QFETCH(QVector3D, b);
    QFETCH(QVector3D, c);
    QFETCH(SlicerJob::Path, expected);
    // Starts with a point of its own to catch a helper that clears the list.
    SlicerJob::Path out{{9, 9}};
    SlicerJob::sectionTriangle(a, b, c, 1.0f, out);
    expected.insert(expected.begin(), QVector2D(9, 9)); // appended, not replaced
    QCOMPARE(out, expected);
}

void tst_SlicerJob::pointsScaledAboutACentre()
{
    QVector3D points[2] = {{3, 4, 5}, {-1, 0, 2}};
    // Each coordinate becomes centre + (value - centre) x factor. The first point gives 1 + 2 x -1
    // = -1 and 1 + 3 x 2 = 7. z has no factor and stays as it is, whatever the centre's z.
    SlicerJob::scalePointsAbout(points, 2, QVector3D(1, 1, 7), -1.0f, 2.0f);
    QCOMPARE(points[0], QVector3D(-1, 7, 5)); // mirrored in x about 1, stretched in y about 1
    QCOMPARE(points[1], QVector3D(3, -1, 2));
}

// Supplies main() and runs the slots. The class is declared in a source file and uses Q_OBJECT, so
// its generated moc code has to be included after it.
QTEST_MAIN(tst_SlicerJob)
#include "tst_SlicerJob.moc"
