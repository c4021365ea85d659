// Scans sliced from the scene as a user places them: the islands the
// detection finds against an independent reading of the layer images, the
// greys of the anti-aliased edges against the sections' area, and the same
// images at one and several layer workers.
#include "app/IslandInfoListModel.h"
#include "common/ScannedMeshes.h"
#include "core/Model.h"
#include "core/PathUtils.h"
#include "geometry/PlaneCutModel.h"
#include "picture/PixelProcessSave.h"
#include "picture/PreviewPaiter.h"
#include "settings/CurrentMachinePara.h"
#include "slicer/DisplayCorrection.h"
#include "slicer/Hollow.h"
#include "slicer/LayerRunImage.h"
#include "slicer/LonelyIsland.h"
#include "slicer/SliceLayer.h"
#include "slicer/SlicerJob.h"
#include "slicer/SlicerJobCutFrontier.h"
#include "slicer/SlicerJobPool.h"
#include "slicer/SlicerLayerPreview.h"
#include "support/MeshChecks.h"
#include "support/SceneModels.h"
#include "support/SmallPrinter.h"
#include "view/WindowOpPara.h"

#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace {

using Image = std::vector<int16_t>;

// The small printer's 20 x 12 mm plate in 0.1 mm pixels, or the grid of
// another printer a row sets; init() sets the first back.
int imageWidth = 200, imageHeight = 120;

// The lit pixels of `current` that no chain of 8-connected lit pixels
// joins to a lit pixel with a lit pixel under it in `below`: grown from
// every standing pixel at once, rather than judged patch by patch.
std::set<int> unsupportedPixels(const Image& current, const Image& below)
{
    std::vector<uint8_t> reached(current.size(), 0);
    std::vector<int> frontier;
    for (size_t i = 0; i < current.size(); ++i)
        if (current[i] > 0 && below[i] > 0) {
            reached[i] = 1;
            frontier.push_back(int(i));
        }
    while (!frontier.empty()) {
        const int p = frontier.back();
        frontier.pop_back();
        const int x = p % imageWidth, y = p / imageWidth;
        for (int ny = std::max(0, y - 1); ny <= std::min(imageHeight - 1, y + 1); ++ny)
            for (int nx = std::max(0, x - 1); nx <= std::min(imageWidth - 1, x + 1); ++nx) {
                const int n = ny * imageWidth + nx;
                if (!reached[size_t(n)] && current[size_t(n)] > 0) {
                    reached[size_t(n)] = 1;
                    frontier.push_back(n);
                }
            }
    }
    std::set<int> out;
    for (size_t i = 0; i < current.size(); ++i)
        if (current[i] > 0 && !reached[i])
            out.insert(int(i));
    return out;
}

// The part of a closed outline on the side of x * sign <= limit (axis 0)
// or y * sign <= limit (axis 1); its signed area stays right for any
// simple outline.
std::vector<QVector2D> clipped(const std::vector<QVector2D>& in, int axis, float sign, float limit)
{
    std::vector<QVector2D> out;
    for (size_t i = 0; i < in.size(); ++i) {
        const QVector2D& a = in[i];
        const QVector2D& b = in[(i + 1) % in.size()];
        const float da = a[axis] * sign - limit, db = b[axis] * sign - limit;
        if (da <= 0)
            out.push_back(a);
        if ((da < 0) != (db < 0) && da != db)
            out.push_back(a + (b - a) * (da / (da - b[axis] * sign + a[axis] * sign)));
    }
    return out;
}

// The sections' area on the small printer's 20 x 12 mm plate.
double areaOnThePlate(const std::vector<SliceContour*>& contours)
{
    double a = 0;
    for (const SliceContour* c : contours) {
        std::vector<QVector2D> part = c->points;
        part = clipped(part, 0, 1, 10);
        part = clipped(part, 0, -1, 10);
        part = clipped(part, 1, 1, 6);
        part = clipped(part, 1, -1, 6);
        if (part.size() >= 3) {
            part.push_back(part.front());
            a += printerHelper::polygonArea(part);
        }
    }
    return a;
}

double contourLength(const std::vector<SliceContour*>& contours)
{
    double length = 0;
    for (const SliceContour* c : contours)
        for (size_t i = 1; i < c->points.size(); ++i)
            length += double((c->points[i] - c->points[i - 1]).length());
    return length;
}

// Two lumps of 7 mm side by side, the second a hand above the plate: its
// lowest layer rests on nothing.
ScannedMeshes::TriangleList standingAndFloatingLumps()
{
    ScannedMeshes::TriangleList lump = ScannedMeshes::pebble();
    ScannedMeshes::fit(lump, 7.0f);
    ScannedMeshes::TriangleList both;
    for (const QVector3D& p : lump)
        both.push_back(p + QVector3D(-4.5f, 0, 0));
    for (const QVector3D& p : lump)
        both.push_back(p + QVector3D(4.5f, 0, 2.0f));
    return both;
}

// A pebble of 9 mm with a cavity of its own shape shrunk by `inner` about
// its middle: a shell whose wall thins and thickens around it.
ScannedMeshes::TriangleList hollowPebble(float inner)
{
    ScannedMeshes::TriangleList outer = ScannedMeshes::pebble();
    ScannedMeshes::fit(outer, 9.0f);
    QVector3D lo(FLT_MAX, FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const QVector3D& p : outer)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    const QVector3D middle = (lo + hi) / 2;
    ScannedMeshes::TriangleList cavity = outer;
    for (QVector3D& p : cavity)
        p = middle + (p - middle) * inner;
    return MeshGenerators::joined(outer, MeshGenerators::insideOut(cavity));
}

// The scan of the row, placed on the plate's middle at 9 mm; empty when
// its file is missing.
ScannedMeshes::TriangleList sceneOf(const QString& name, int turn)
{
    if (name == QLatin1String("thin shell"))
        return hollowPebble(0.9f);
    if (name == QLatin1String("thick shell"))
        return hollowPebble(0.4f);
    if (name == QLatin1String("lumps"))
        return standingAndFloatingLumps();
    for (const ScannedMeshes::Scan& scan : ScannedMeshes::allScans())
        if (name == QLatin1String(scan.name))
            return ScannedMeshes::load(scan, 9.0f, ScannedMeshes::Turn(turn));
    return {};
}

// The model cut across axis at share of its placed extent, as the plane cut
// leaves it: the part it keeps stays, set down on the plate, and the other
// leaves the scene.
void keepOnePartOfACut(Model* model, int axis, float share)
{
    const QVector3D origin = model->_m_position + QVector3D(0, 0, model->_m_lift);
    const float level = origin[axis] + model->_m_boxMin[axis] + (model->_m_boxMax[axis] - model->_m_boxMin[axis]) * share;
    QVector3D p[3];
    for (int i = 0; i < 3; ++i)
        p[i][axis] = level;
    p[1][(axis + 1) % 3] = 1.0f;
    p[2][(axis + 2) % 3] = 1.0f;
    PlaneCutModel().cut({model}, p[0], p[1], p[2], false);
    model->dropToPlatform();
    ModelSet* scene = ModelSet::getInstance();
    for (Model* m : scene->models())
        if (m != model) {
            scene->removeModel(m);
            delete m;
        }
}

QString edgeText(const MeshChecks::EdgeReport& r)
{
    return QStringLiteral("%1 open, %2 non-manifold, %3 misoriented edges, %4 shells")
        .arg(r.border).arg(r.nonManifold).arg(r.misoriented).arg(r.shells);
}

// The signed area of a closed surface's section at height z: positive
// where its triangles face out, negative inside a surface that faces in
// (a cavity). Each triangle the plane cuts gives its piece of the outline,
// run with the inside on its left.
double sectionArea(const ScannedMeshes::TriangleList& t, double z)
{
    double area = 0;
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        const QVector3D* c = &t[i];
        QVector2D ends[2];
        int found = 0;
        for (int k = 0; k < 3 && found < 2; ++k) {
            const QVector3D& a = c[k];
            const QVector3D& b = c[(k + 1) % 3];
            if ((a.z() >= z) == (b.z() >= z))
                continue;
            const double f = (z - double(a.z())) / (double(b.z()) - a.z());
            ends[found++] = QVector2D(float(a.x() + (b.x() - a.x()) * f), float(a.y() + (b.y() - a.y()) * f));
        }
        if (found < 2)
            continue;
        const QVector3D n = QVector3D::crossProduct(c[1] - c[0], c[2] - c[0]);
        const QVector2D d = ends[1] - ends[0];
        // The outward side of a piece run with the inside on its left is its
        // right.
        if (double(d.y()) * n.x() - double(d.x()) * n.y() < 0)
            std::swap(ends[0], ends[1]);
        area += 0.5 * (double(ends[0].x()) * ends[1].y() - double(ends[0].y()) * ends[1].x());
    }
    return area;
}

// The current printer as the small one of the run, its screen drawing each
// corner `offset` mm outwards (inwards when negative), unevenly.
void setPrinterCorrection(bool on, float offset)
{
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    m->machineWidth = 20;
    m->machineDepth = 12;
    m->bDisplayCorrectEnable = on;
    m->displayCorrectLeftTopX = offset;
    m->displayCorrectLeftTopY = offset * 0.5f;
    m->displayCorrectRightTopX = offset * 0.8f;
    m->displayCorrectRightTopY = offset;
    m->displayCorrectRightBottomX = offset * 0.6f;
    m->displayCorrectRightBottomY = offset * 0.9f;
    m->displayCorrectLeftBottomX = offset * 1.2f;
    m->displayCorrectLeftBottomY = offset * 0.7f;
}

std::vector<int16_t> greysOf(const QImage& image)
{
    std::vector<int16_t> out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            out.push_back(int16_t(qGray(image.pixel(x, y))));
    return out;
}

} // namespace

class tst_ScannedSceneLayers : public QObject
{
    Q_OBJECT
public:
    tst_ScannedSceneLayers() { qputenv("XDG_CONFIG_HOME", home.path().toUtf8()); }

private:
    QTemporaryDir home;
    SlicerJobPool pool;
    std::unique_ptr<SlicerJob> job;

    // Slices the scene at `workers` layer workers (0: by memory); false
    // when the run failed.
    bool slice(bool antiAliasing, int workers = 0, int maxGrey = 255, int minGrey = 0, int blur = 0);
    // Slices as slice() does, calling `whileCut` with each layer's index
    // while the layers after it are still being cut.
    bool sliceWhile(const std::function<void(int)>& whileCut);
    std::vector<Image> layerImages();
    // The islands of a detection run over the current result, by layer,
    // composed with the display correction given.
    std::map<int, std::set<int>> detectIslands(const std::optional<DisplayCorrection>& correction = std::nullopt);

private slots:
    void init();
    void cleanup();
    void islandsAreTheUnsupportedPixels_data();
    void islandsAreTheUnsupportedPixels();
    void greysAddUpToTheSections_data();
    void greysAddUpToTheSections();
    void placementLeftUnbakedSlicesAsBaked_data();
    void placementLeftUnbakedSlicesAsBaked();
    void cancelledRunThenAgainGivesTheSameLayers();
    void wallFigureFollowsTheSections_data();
    void wallFigureFollowsTheSections();
    void mirroredPrinterGetsMirroredLayers_data();
    void mirroredPrinterGetsMirroredLayers();
    void islandsAreFoundInTheCorrectedLayers();
    void correctionTurnedOffDrawsTheWholePlate();
    void runCutsWithTheCorrectionOfItsStart();
    void layerImageFollowsTheCorrectionAskedFor();
    void hollowedScanShowsItsCavity_data();
    void hollowedScanShowsItsCavity();
};

void tst_ScannedSceneLayers::init()
{
    WindowOpPara::getInstance()->setUiMode(QStringLiteral("preview"));
    PixelProcessSave::getInstance();
    imageWidth = 200;
    imageHeight = 120;
    job.reset(new SlicerJob(&pool));
}

void tst_ScannedSceneLayers::cleanup()
{
    setPrinterCorrection(false, 0.0f);
    job.reset();
    SceneModels::clear();
    QCoreApplication::processEvents();
}

bool tst_ScannedSceneLayers::slice(bool antiAliasing, int workers, int maxGrey, int minGrey, int blur)
{
    SliceRunSettings settings = SmallPrinter::settings(imageWidth, imageHeight, antiAliasing);
    settings.current.maxGreyLevel = maxGrey;
    settings.current.minGreyLevel = minGrey;
    settings.current.bImageBlur = blur > 0;
    settings.current.imageBlurPixel = blur;
    auto walk = std::make_shared<LayerWalkInputs>(*settings.walk);
    walk->profiles["current"] = settings.current;
    settings.walk = walk;
    job->workerLimit = workers;
    job->cancelRequested = false;
    job->setRunSettings(settings);
    job->exec();
    return job->sliceDataValid && !job->cancelRequested;
}

bool tst_ScannedSceneLayers::sliceWhile(const std::function<void(int)>& whileCut)
{
    job->workerLimit = 0;
    job->cancelRequested = false;
    job->setRunSettings(SmallPrinter::settings(imageWidth, imageHeight, false));
    SlicerJobCutFrontier frontier;
    if (job->startRun(&frontier))
        for (int i = 0; i < frontier.layerCount(); ++i) {
            whileCut(i);
            if (!frontier.waitFor(i))
                break;
        }
    job->finishRun();
    return job->sliceDataValid && !job->cancelRequested;
}

std::vector<Image> tst_ScannedSceneLayers::layerImages()
{
    std::vector<Image> images(size_t(std::max(0, job->layerCount())));
    for (size_t i = 0; i < images.size(); ++i)
        if (job->getLayerImage(int(i), images[i], imageWidth, imageHeight, SlicerJob::composeEverything, true) != 0)
            images[i].clear();
    return images;
}

std::map<int, std::set<int>> tst_ScannedSceneLayers::detectIslands(const std::optional<DisplayCorrection>& correction)
{
    LonelyIsland island(job.get(), &pool);
    island.setDisplayCorrection(correction);
    // On a thread of its own, as the job queue runs it.
    QFuture<void> run = QtConcurrent::run([&island] { island.exec(); });
    while (!run.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
    std::map<int, std::set<int>> out;
    for (const int layer : island.islandLayers()) {
        QVector<QPoint> points;
        island.getLayerIslandPoints(layer, points);
        for (const QPoint& p : points)
            out[layer].insert(p.y() * imageWidth + p.x());
    }
    return out;
}

void tst_ScannedSceneLayers::islandsAreTheUnsupportedPixels_data()
{
    QTest::addColumn<QString>("scan");
    QTest::addColumn<int>("turn");
    QTest::addColumn<bool>("antiAliasing");
    // Whether the scene must show islands somewhere, or none at all.
    QTest::addColumn<int>("expectIslands");
    QTest::newRow("standing and floating lumps") << "lumps" << 0 << true << 1;
    QTest::newRow("standing and floating lumps, sharp edges") << "lumps" << 0 << false << 1;
    QTest::newRow("wuson") << "wuson" << 0 << true << -1;
    QTest::newRow("wuson laid over") << "wuson" << 1 << true << -1;
    QTest::newRow("spider") << "spider" << 0 << true << -1;
    QTest::newRow("spider laid over, sharp edges") << "spider" << 2 << false << -1;
    QTest::newRow("sphere with hole") << "sphere with hole" << 0 << true << -1;
    QTest::newRow("pebble laid over") << "pebble" << 1 << true << -1;
    QTest::newRow("thin shell") << "thin shell" << 0 << true << -1;
}

void tst_ScannedSceneLayers::islandsAreTheUnsupportedPixels()
{
    QFETCH(QString, scan);
    QFETCH(int, turn);
    QFETCH(bool, antiAliasing);
    QFETCH(int, expectIslands);
    const ScannedMeshes::TriangleList triangles = sceneOf(scan, turn);
    if (triangles.empty())
        QSKIP("the scan's file is not installed");
    SceneModels::addModel(triangles);
    QVERIFY(slice(antiAliasing));
    const std::vector<Image> images = layerImages();
    QVERIFY(images.size() > 20);
    std::map<int, std::set<int>> expected;
    for (size_t i = 1; i < images.size(); ++i) {
        QVERIFY(!images[i].empty() && !images[i - 1].empty());
        std::set<int> pixels = unsupportedPixels(images[i], images[i - 1]);
        if (!pixels.empty())
            expected[int(i)] = std::move(pixels);
    }
    const std::map<int, std::set<int>> found = detectIslands();
    QCOMPARE(found.size(), expected.size());
    for (const auto& [layer, pixels] : expected) {
        const auto it = found.find(layer);
        QVERIFY2(it != found.end(), qPrintable(QStringLiteral("layer %1").arg(layer)));
        QVERIFY2(it->second == pixels, qPrintable(QStringLiteral("layer %1").arg(layer)));
    }
    if (expectIslands > 0)
        QVERIFY(!found.empty());
    // The same islands at one layer worker as at several.
    QVERIFY(slice(antiAliasing, 1));
    QVERIFY(detectIslands() == found);
}

void tst_ScannedSceneLayers::greysAddUpToTheSections_data()
{
    QTest::addColumn<QString>("scan");
    QTest::addColumn<int>("turn");
    QTest::addColumn<bool>("antiAliasing");
    QTest::addColumn<int>("maxGrey");
    // Alone on the middle, reaching over the plate's right edge, wholly
    // beside the plate, moved 3 mm down through the plate, or lifted 8 mm
    // above a pebble.
    QTest::addColumn<QString>("placement");
    // The edges' lowest grey and the blur's box (0: none).
    QTest::addColumn<int>("minGrey");
    QTest::addColumn<int>("blur");
    QTest::addColumn<QSize>("grid");
    QTest::newRow("wuson") << "wuson" << 0 << true << 255 << "middle" << 0 << 0 << QSize(200, 120);
    QTest::newRow("wuson, sharp edges") << "wuson" << 0 << false << 255 << "middle" << 0 << 0 << QSize(200, 120);
    QTest::newRow("spider laid over, grey 200") << "spider" << 2 << true << 200 << "middle" << 0 << 0 << QSize(200, 120);
    QTest::newRow("pebble, sharp grey 180") << "pebble" << 1 << false << 180 << "middle" << 0 << 0 << QSize(200, 120);
    QTest::newRow("sphere with hole") << "sphere with hole" << 0 << true << 255 << "middle" << 0 << 0 << QSize(200, 120);
    QTest::newRow("thin shell, grey 230") << "thin shell" << 0 << true << 230 << "middle" << 0 << 0 << QSize(200, 120);
    QTest::newRow("wuson over the edge") << "wuson" << 0 << true << 255 << "over the edge" << 0 << 0 << QSize(200, 120);
    QTest::newRow("pebble over the edge, sharp") << "pebble" << 2 << false << 255 << "over the edge" << 0 << 0 << QSize(200, 120);
    QTest::newRow("spider above a pebble") << "spider" << 0 << true << 255 << "above another" << 0 << 0 << QSize(200, 120);
    QTest::newRow("wuson on wider pixels") << "wuson" << 0 << true << 255 << "middle" << 0 << 0 << QSize(160, 120);
    QTest::newRow("spider on an odd grid, sharp") << "spider" << 2 << false << 255 << "middle" << 0 << 0
                                                  << QSize(203, 117);
    QTest::newRow("pebble over the edge on taller pixels") << "pebble" << 0 << true << 255 << "over the edge" << 0 << 0
                                                           << QSize(200, 90);
    QTest::newRow("pebble off the plate") << "pebble" << 0 << true << 255 << "off the plate" << 0 << 0
                                          << QSize(200, 120);
    QTest::newRow("wuson sunk below the plate") << "wuson" << 0 << true << 255 << "sunk" << 0 << 0 << QSize(200, 120);
    QTest::newRow("wuson blurred by 3") << "wuson" << 0 << true << 255 << "middle" << 0 << 3 << QSize(200, 120);
    QTest::newRow("pebble blurred by 4, grey 200") << "pebble" << 1 << true << 200 << "middle" << 0 << 4 << QSize(200, 120);
    QTest::newRow("thin shell blurred by 5") << "thin shell" << 0 << true << 255 << "middle" << 0 << 5 << QSize(200, 120);
    QTest::newRow("spider edges from 60") << "spider" << 2 << true << 255 << "middle" << 60 << 0 << QSize(200, 120);
    QTest::newRow("wuson edges from 100 to 220") << "wuson" << 0 << true << 220 << "middle" << 100 << 0 << QSize(200, 120);
    QTest::newRow("pebble edges from 40, blurred by 3") << "pebble" << 0 << true << 255 << "middle" << 40 << 3 << QSize(200, 120);
}

void tst_ScannedSceneLayers::greysAddUpToTheSections()
{
    QFETCH(QString, scan);
    QFETCH(int, turn);
    QFETCH(bool, antiAliasing);
    QFETCH(int, maxGrey);
    QFETCH(QString, placement);
    QFETCH(int, minGrey);
    QFETCH(int, blur);
    QFETCH(QSize, grid);
    imageWidth = grid.width();
    imageHeight = grid.height();
    const ScannedMeshes::TriangleList triangles = sceneOf(scan, turn);
    if (triangles.empty())
        QSKIP("the scan's file is not installed");
    if (placement == QLatin1String("over the edge")) {
        SceneModels::addModel(triangles, 8.0f, 0.0f);
    } else if (placement == QLatin1String("off the plate")) {
        SceneModels::addModel(triangles, 25.0f, 0.0f);
    } else if (placement == QLatin1String("sunk")) {
        Model* model = SceneModels::addModel(triangles);
        model->_m_position.setZ(model->_m_position.z() - 3.0f);
    } else if (placement == QLatin1String("above another")) {
        SceneModels::addModel(sceneOf(QStringLiteral("pebble"), 0), -2.0f, 0.0f);
        SceneModels::addModel(triangles, 0.0f, 0.0f, 8.0f);
    } else {
        SceneModels::addModel(triangles);
    }
    QVERIFY(slice(antiAliasing, 3, maxGrey, minGrey, blur));
    // The lifted scan's layers follow the pebble's 90 and the gap above it.
    if (placement == QLatin1String("above another"))
        QVERIFY2(job->layerCount() > 110, qPrintable(QString::number(job->layerCount())));
    // What stays above the plate of the 9 mm scan.
    if (placement == QLatin1String("sunk"))
        QCOMPARE(job->layerCount(), 60);
    const std::vector<Image> images = layerImages();
    const double pixelWidth = 20.0 / imageWidth, pixelHeight = 12.0 / imageHeight;
    const double pixelArea = pixelWidth * pixelHeight;
    for (size_t i = 0; i < images.size(); i += 5) {
        const QString where = QStringLiteral("layer %1").arg(i);
        const Image& image = images[i];
        QVERIFY2(!image.empty(), qPrintable(where));
        double sum = 0;
        for (size_t p = 0; p < image.size(); ++p) {
            const int g = image[p];
            QVERIFY2(g >= 0 && g <= maxGrey, qPrintable(where));
            if (!antiAliasing)
                QVERIFY2(g == 0 || g == maxGrey, qPrintable(where));
            if (minGrey > 0 && blur == 0)
                QVERIFY2(g == 0 || g >= minGrey, qPrintable(where));
            sum += g;
            // A grey between empty and full lies on an edge: some pixel
            // around it is not full.
            if (g > 0 && g < maxGrey) {
                const int x = int(p) % imageWidth, y = int(p) / imageWidth;
                bool besideLess = false;
                for (int ny = std::max(0, y - 1); ny <= std::min(imageHeight - 1, y + 1); ++ny)
                    for (int nx = std::max(0, x - 1); nx <= std::min(imageWidth - 1, x + 1); ++nx)
                        besideLess = besideLess || image[size_t(ny * imageWidth + nx)] < maxGrey;
                QVERIFY2(besideLess, qPrintable(where + QStringLiteral(" pixel %1, %2").arg(x).arg(y)));
            }
        }
        SliceLayer* layer = job->getLayer(int(i));
        QVERIFY(layer);
        const double area = std::fabs(areaOnThePlate(layer->modelContours));
        const double length = contourLength(layer->modelContours);
        const double lit = sum / maxGrey * pixelArea;
        // Anti-aliased greys give the area to a small share of the edge
        // pixels; sharp edges to half a pixel along the outline.
        const double slack =
            (antiAliasing ? 0.1 : 0.5) * length * std::max(pixelWidth, pixelHeight) + 0.01 * area + pixelArea;
        // Edges lifted to a lowest grey light more than they cover.
        QVERIFY2(std::fabs(lit - area) <= slack || (minGrey > 0 && lit > area),
                 qPrintable(where + QStringLiteral(": lit %1 mm², sections %2 mm²").arg(lit).arg(area)));
    }
    // The same images at one layer worker.
    QVERIFY(slice(antiAliasing, 1, maxGrey, minGrey, blur));
    QVERIFY(layerImages() == images);
}

void tst_ScannedSceneLayers::placementLeftUnbakedSlicesAsBaked_data()
{
    QTest::addColumn<QString>("scan");
    // A turn about z (degrees), a tilt about x (degrees), a scale along x.
    QTest::addColumn<float>("turnZ");
    QTest::addColumn<float>("tiltX");
    QTest::addColumn<double>("scaleX");
    QTest::newRow("wuson turned") << "wuson" << 30.0f << 0.0f << 1.0;
    QTest::newRow("spider tilted and stretched") << "spider" << 0.0f << 90.0f << 1.3;
    QTest::newRow("pebble shrunk along x") << "pebble" << 0.0f << 0.0f << 0.6;
}

// The run bakes a turned or scaled model's copy as the model would bake
// itself: the layers are those of the model baked first.
void tst_ScannedSceneLayers::placementLeftUnbakedSlicesAsBaked()
{
    QFETCH(QString, scan);
    QFETCH(float, turnZ);
    QFETCH(float, tiltX);
    QFETCH(double, scaleX);
    const ScannedMeshes::TriangleList triangles = sceneOf(scan, 0);
    if (triangles.empty())
        QSKIP("the scan's file is not installed");
    // A second model beside it, left as it is.
    SceneModels::addModel(sceneOf(QStringLiteral("pebble"), 0), 6.0f, 0.0f)->dropToPlatform();
    Model* model = SceneModels::addModel(triangles, -4.5f, 0.0f);
    model->dropToPlatform();
    if (turnZ != 0.0f)
        model->addRotationStep(2, turnZ);
    if (tiltX != 0.0f)
        model->addRotationStep(0, tiltX);
    model->_m_scale = Vec3d(scaleX, 1, 1);
    model->updateTransformedBox();
    QVERIFY(slice(true));
    const std::vector<Image> unbaked = layerImages();
    const int layers = job->layerCount();
    QVERIFY(model->applyTransform(false, nullptr, nullptr));
    model->dropToPlatform();
    QVERIFY(slice(true));
    QCOMPARE(job->layerCount(), layers);
    const std::vector<Image> baked = layerImages();
    for (int i = 0; i < layers; ++i)
        QVERIFY2(unbaked[size_t(i)] == baked[size_t(i)], qPrintable(QStringLiteral("layer %1").arg(i)));
}

// A run cancelled half way leaves the previous layers; the next run gives
// the layers of one never cancelled.
void tst_ScannedSceneLayers::cancelledRunThenAgainGivesTheSameLayers()
{
    const ScannedMeshes::TriangleList wuson = sceneOf(QStringLiteral("wuson"), 1);
    if (wuson.empty())
        QSKIP("the scan's file is not installed");
    SceneModels::addModel(wuson);
    QVERIFY(slice(true));
    const std::vector<Image> first = layerImages();
    const QMetaObject::Connection halfWay = connect(job.get(), &Job::pogressSig, this, [this](float p) {
        if (p >= 0.5f)
            job->cancel();
    }, Qt::DirectConnection);
    QVERIFY(!slice(true));
    disconnect(halfWay);
    QVERIFY(layerImages() == first);
    QVERIFY(slice(true));
    QVERIFY(layerImages() == first);
}

void tst_ScannedSceneLayers::wallFigureFollowsTheSections_data()
{
    QTest::addColumn<QString>("scan");
    // Whether a 1 mm minimum wall reports every layer of the shell.
    QTest::addColumn<bool>("thin");
    QTest::newRow("thin shell") << "thin shell" << true;
    QTest::newRow("thick shell") << "thick shell" << false;
    QTest::newRow("solid pebble") << "pebble" << false;
}

// The figure of a thin shell's layer against one measured on its
// sections: the farthest any outline point lies from the nearest hole
// point, within the detector's cell of 9 / 60 mm and a little.
void tst_ScannedSceneLayers::wallFigureFollowsTheSections()
{
    QFETCH(QString, scan);
    QFETCH(bool, thin);
    SceneModels::addModel(sceneOf(scan, 0));
    QVERIFY(slice(true));
    for (int i = 5; i < job->layerCount() - 5; i += 4) {
        SliceLayer* layer = job->getLayer(i);
        std::vector<QVector2D> outline, holes;
        for (const SliceContour* c : layer->modelContours)
            (c->outer ? outline : holes).insert((c->outer ? outline : holes).end(), c->points.begin(), c->points.end());
        float farthest = 0;
        for (const QVector2D& p : outline) {
            float nearest = FLT_MAX;
            for (const QVector2D& q : holes)
                nearest = std::min(nearest, (p - q).length());
            farthest = std::max(farthest, nearest);
        }
        const float figure = pool.maxSecondValueAt(layer->cutHeight);
        const QString where = QStringLiteral("layer %1: figure %2, sections %3").arg(i).arg(figure).arg(farthest);
        if (thin) {
            QVERIFY2(!holes.empty() && std::fabs(figure - farthest) <= 0.2f, qPrintable(where));
            QVERIFY2(figure < 1.0f || farthest >= 0.9f, qPrintable(where));
        } else {
            QVERIFY2(figure >= 1.0f, qPrintable(where));
        }
    }
}

void tst_ScannedSceneLayers::mirroredPrinterGetsMirroredLayers_data()
{
    QTest::addColumn<QString>("scan");
    QTest::addColumn<bool>("antiAliasing");
    QTest::addColumn<int>("blur");
    QTest::addColumn<QVector<int>>("flips");
    QTest::newRow("wuson across x") << "wuson" << true << 0 << QVector<int>{0};
    QTest::newRow("spider across y, sharp") << "spider" << false << 0 << QVector<int>{1};
    QTest::newRow("pebble over the edge turned half, blurred by 4") << "pebble edge" << true << 4 << QVector<int>{2};
    QTest::newRow("thin shell across x then y, blurred by 3") << "thin shell" << true << 3 << QVector<int>{0, 1};
}

// A printer whose screen shows the plate mirrored gets each layer mirrored
// pixel for pixel, edges and blur included, as pixels and as runs.
void tst_ScannedSceneLayers::mirroredPrinterGetsMirroredLayers()
{
    QFETCH(QString, scan);
    QFETCH(bool, antiAliasing);
    QFETCH(int, blur);
    QFETCH(QVector<int>, flips);
    const bool overTheEdge = scan == QLatin1String("pebble edge");
    const ScannedMeshes::TriangleList triangles = sceneOf(overTheEdge ? QStringLiteral("pebble") : scan, 0);
    if (triangles.empty())
        QSKIP("the scan's file is not installed");
    // Off the middle, so that a mirror left undone shows.
    SceneModels::addModel(triangles, overTheEdge ? 8.0f : 3.0f, 1.5f);
    QVERIFY(slice(antiAliasing, 0, 255, 0, blur));
    const std::vector<Image> plain = layerImages();
    job->setImageFlips(std::vector<int>(flips.begin(), flips.end()));
    for (int i = 0; i < job->layerCount(); i += 3) {
        const QString where = QStringLiteral("layer %1").arg(i);
        Image expected = plain[size_t(i)];
        for (const int flip : flips)
            for (int y = 0; y < imageHeight; ++y)
                for (int x = 0; x < imageWidth; ++x) {
                    const int mx = flip == 1 ? x : imageWidth - 1 - x, my = flip == 0 ? y : imageHeight - 1 - y;
                    if (my * imageWidth + mx > y * imageWidth + x)
                        std::swap(expected[size_t(y * imageWidth + x)], expected[size_t(my * imageWidth + mx)]);
                }
        Image mirrored;
        QCOMPARE(job->getLayerImage(i, mirrored, imageWidth, imageHeight, SlicerJob::composeEverything, true), 0);
        QVERIFY2(mirrored == expected, qPrintable(where));
        const LayerRunImage* runs = job->getLayerRunImage(i, imageWidth, imageHeight, SlicerJob::composeEverything);
        QVERIFY2(runs, qPrintable(where));
        std::vector<uint16_t> samples(size_t(imageWidth) * imageHeight);
        runs->expandInto(samples.data());
        QVERIFY2(std::equal(samples.begin(), samples.end(), expected.begin(),
                            [](uint16_t a, int16_t b) { return int(a & 0xff) == int(b); }),
                 qPrintable(where + QStringLiteral(" as runs")));
    }
    job->setImageFlips({});
}

// A printer whose screen needs its layers pre-distorted prints the
// corrected images: the islands are those of these images, where their
// erasure is applied, and the preview shows the same images under them.
void tst_ScannedSceneLayers::islandsAreFoundInTheCorrectedLayers()
{
    SceneModels::addModel(sceneOf(QStringLiteral("lumps"), 0));
    QVERIFY(slice(true));
    const std::vector<Image> plain = layerImages();
    setPrinterCorrection(true, 0.8f);
    const std::optional<DisplayCorrection> correction = DisplayCorrection::ofCurrentPrinter();
    QVERIFY(correction);
    const std::optional<QMatrix4x4> matrix = DisplayCorrection::install(correction, *job);
    QVERIFY(matrix);
    std::vector<Image> corrected(plain.size());
    for (size_t i = 0; i < corrected.size(); ++i)
        QCOMPARE(job->getLayerImage(int(i), corrected[i], imageWidth, imageHeight, SlicerJob::composeEverything, true,
                                    &*matrix),
                 0);
    std::map<int, std::set<int>> expected;
    for (size_t i = 1; i < corrected.size(); ++i) {
        std::set<int> pixels = unsupportedPixels(corrected[i], corrected[i - 1]);
        if (!pixels.empty())
            expected[int(i)] = std::move(pixels);
    }
    QVERIFY(!expected.empty());

    const std::map<int, std::set<int>> found = detectIslands(correction);
    QVERIFY(found == expected);
    QVERIFY(found != detectIslands());

    // The preview paints the corrected layer, not the plate as it is.
    const int layer = expected.begin()->first;
    QVERIFY(corrected[size_t(layer)] != plain[size_t(layer)]);
    SlicerLayerPreview preview(job.get(), nullptr);
    PreviewPaiter painter;
    preview.paintInto(&painter, layer);
    QVERIFY(greysOf(painter.layerImage) == corrected[size_t(layer)]);
}

// A correction whose corners lie inside the plate leaves the plate's
// border undrawable while it is on, and the resin is counted on what is
// drawn; once off (or on another printer) the next slice counts the whole
// plate again.
void tst_ScannedSceneLayers::correctionTurnedOffDrawsTheWholePlate()
{
    // A slab 3 mm high reaching over every side of the plate.
    MeshGenerators::TriangleList slab = MeshGenerators::cube(QVector3D(-15, -15, 0), 30);
    for (QVector3D& p : slab)
        p.setZ(p.z() * 0.1f);
    SceneModels::addModel(slab);
    const double wholePlate = 20.0 * 12.0 * 3.0;
    setPrinterCorrection(true, -1.0f);
    QVERIFY(slice(false));
    // The preview installs the printer's correction on the job.
    SlicerLayerPreview preview(job.get(), nullptr);
    PreviewPaiter painter;
    preview.paintInto(&painter, 5);
    QVERIFY(slice(false));
    QVERIFY2(job->resinVolume() < 0.9 * wholePlate, qPrintable(QString::number(job->resinVolume())));

    setPrinterCorrection(false, 0.0f);
    preview.paintInto(&painter, 5);
    QVERIFY(slice(false));
    QVERIFY2(std::fabs(job->resinVolume() - wholePlate) < 0.01 * wholePlate,
             qPrintable(QString::number(job->resinVolume())));
    preview.paintInto(&painter, 5);
    QCOMPARE(qGray(painter.layerImage.pixel(3, imageHeight / 2)), 255);
}

// The view installs the printer's correction for every frame it draws, and
// the user may turn it off or on meanwhile: a run under way cuts every layer
// with the correction it started with.
void tst_ScannedSceneLayers::runCutsWithTheCorrectionOfItsStart()
{
    // A slab 15 mm high reaching over every side of the plate.
    MeshGenerators::TriangleList slab = MeshGenerators::cube(QVector3D(-15, -15, 0), 30);
    for (QVector3D& p : slab)
        p.setZ(p.z() * 0.5f);
    SceneModels::addModel(slab);
    const auto installPrinters = [this](bool on) {
        setPrinterCorrection(on, -1.0f);
        DisplayCorrection::install(DisplayCorrection::ofCurrentPrinter(), *job);
    };
    installPrinters(true);
    QVERIFY(slice(false));
    const double corrected = job->resinVolume();
    QVERIFY(corrected < 0.9 * 20.0 * 12.0 * 15.0);

    QVERIFY(sliceWhile([&installPrinters](int layer) { installPrinters(layer % 2 == 1); }));
    QVERIFY2(std::fabs(job->resinVolume() - corrected) < 1e-6 * corrected,
             qPrintable(QStringLiteral("%1 against %2").arg(job->resinVolume()).arg(corrected)));
}

// One cached image serves the view and the writers: each asks with the
// correction it draws with (none, the printer's, another printer's) and
// gets the image of that correction, whoever asked before.
void tst_ScannedSceneLayers::layerImageFollowsTheCorrectionAskedFor()
{
    SceneModels::addModel(sceneOf(QStringLiteral("lumps"), 0));
    QVERIFY(slice(true));
    const int layer = job->layerCount() / 2;
    // The matrix of each way of drawing, installed on the job as its
    // drawer does before asking.
    const auto install = [this](int way) -> std::optional<QMatrix4x4> {
        setPrinterCorrection(way > 0, way == 1 ? 0.8f : -0.6f);
        return DisplayCorrection::install(DisplayCorrection::ofCurrentPrinter(), *job);
    };
    const auto imageOf = [&](int way, bool fresh) {
        const std::optional<QMatrix4x4> matrix = install(way);
        Image image;
        if (job->getLayerImage(layer, image, imageWidth, imageHeight, SlicerJob::composeEverything, fresh,
                               matrix ? &*matrix : nullptr)
            != 0)
            image.clear();
        return image;
    };
    std::vector<Image> expected;
    for (int way = 0; way < 3; ++way) {
        expected.push_back(imageOf(way, true));
        QVERIFY(!expected.back().empty());
    }
    QVERIFY(expected[0] != expected[1] && expected[1] != expected[2] && expected[0] != expected[2]);
    for (int before = 0; before < 3; ++before)
        for (int way = 0; way < 3; ++way) {
            imageOf(before, false);
            QVERIFY2(imageOf(way, false) == expected[size_t(way)],
                     qPrintable(QStringLiteral("drawn %1 after %2").arg(way).arg(before)));
        }
}

// A closed scan hollowed as the operation leaves it (its surface and the
// cavity's facing in), turned or scaled unevenly first, or a part of it
// left by the plane cut, at other walls and level counts: the hollowed
// model is closed, its cavity a shell of its own; every layer lights the section between the outer surface
// and the cavity's, measured apart from the slicer, and the cavity shows in
// the layers through it; the same images at one, three and the default
// number of layer workers.
void tst_ScannedSceneLayers::hollowedScanShowsItsCavity_data()
{
    QTest::addColumn<int>("turn");
    QTest::addColumn<bool>("scaled");
    QTest::addColumn<float>("precision");
    QTest::addColumn<float>("wall");
    QTest::addColumn<QString>("scan");
    // The axis of a plane cut first (-1: none), and where across the
    // placed model.
    QTest::addColumn<int>("cutAxis");
    QTest::addColumn<float>("cutShare");
    QTest::newRow("pebble, 1 mm wall") << 0 << false << 0.0f << 1.0f << "pebble" << -1 << 0.0f;
    QTest::newRow("pebble laid over, 1.5 mm wall at finer levels") << 2 << false << 0.5f << 1.5f << "pebble" << -1 << 0.0f;
    QTest::newRow("pebble scaled unevenly, 0.8 mm wall at the finest levels")
        << 1 << true << 1.0f << 0.8f << "pebble" << -1 << 0.0f;
    // The cavity runs up to the cut's flat cap and stops a wall short of it.
    QTest::newRow("pebble cut across z, 1 mm wall") << 0 << false << 0.0f << 1.0f << "pebble" << 2 << 0.62f;
    QTest::newRow("pebble laid over, cut upright across x, 1.2 mm wall at finer levels")
        << 2 << false << 0.5f << 1.2f << "pebble" << 0 << 0.37f;
    QTest::newRow("duck cut across y, 0.8 mm wall") << 0 << false << 0.0f << 0.8f << "duck refined" << 1 << 0.45f;
}

void tst_ScannedSceneLayers::hollowedScanShowsItsCavity()
{
    QFETCH(int, turn);
    QFETCH(bool, scaled);
    QFETCH(float, precision);
    QFETCH(float, wall);
    QFETCH(QString, scan);
    QFETCH(int, cutAxis);
    QFETCH(float, cutShare);
    ScannedMeshes::TriangleList solid = sceneOf(scan, turn);
    if (solid.empty())
        QSKIP("the scan's file or assimp's command-line tool is not installed");
    if (scaled)
        for (QVector3D& p : solid)
            p = QVector3D(p.x() * 1.4f, p.y(), p.z() * 0.7f);
    Model* model = SceneModels::addModel(solid);
    if (cutAxis >= 0)
        keepOnePartOfACut(model, cutAxis, cutShare);
    // A cut may leave pieces of the solid apart on one side.
    const MeshChecks::EdgeReport solidEdges = MeshChecks::edgeReport(model->_m_mesh);
    QVERIFY2(solidEdges.closedAndOriented(), qPrintable(QStringLiteral("before the hollow: ") + edgeText(solidEdges)));
    SlicerElement element;
    element.mesh = &model->_m_mesh;
    element.modelId = model->_m_id;
    Hollow hollow;
    hollow.reset();
    hollow.setWallProfile(precision, wall);
    hollow.run(element, nullptr, false);
    QVERIFY(!hollow.result.empty());
    // The engine works on the mesh as the model holds it, centred.
    const ScannedMeshes::TriangleList outer = ScannedMeshes::trianglesOf(model->_m_mesh);
    const ScannedMeshes::TriangleList cavity = hollow.result;
    for (size_t i = 0; i + 2 < cavity.size(); i += 3)
        model->_m_mesh.addTriangle(cavity[i], cavity[i + 1], cavity[i + 2]);
    model->finishMeshUpdate(false, true);
    model->resetSlicePreprocess(true);
    const float lift = model->_m_position.z() + model->_m_lift;
    const MeshChecks::EdgeReport hollowed = MeshChecks::edgeReport(model->_m_mesh);
    QVERIFY2(hollowed.closedAndOriented() && hollowed.shells > solidEdges.shells,
             qPrintable(QStringLiteral("hollowed: %1, before %2 shells").arg(edgeText(hollowed)).arg(solidEdges.shells)));

    QVERIFY(slice(true, 3));
    const std::vector<Image> images = layerImages();
    QVERIFY(!images.empty());
    const double pixelArea = (20.0 / imageWidth) * (12.0 / imageHeight);
    int throughCavity = 0;
    for (size_t i = 0; i < images.size(); ++i) {
        SliceLayer* layer = job->getLayer(int(i));
        QVERIFY(layer);
        const double z = double(layer->cutHeight) - lift;
        const double whole = sectionArea(outer, z), hole = -sectionArea(cavity, z);
        double sum = 0;
        for (int16_t g : images[i])
            sum += g;
        const double lit = sum / 255 * pixelArea;
        const double slack = 0.1 * contourLength(layer->modelContours) * (20.0 / imageWidth) + 0.01 * whole + pixelArea;
        QVERIFY2(hole >= -1e-6 && hole < whole, qPrintable(QStringLiteral("layer %1: cavity %2 mm² in %3 mm²")
                                                             .arg(i).arg(hole).arg(whole)));
        QVERIFY2(std::fabs(lit - (whole - hole)) <= slack,
                 qPrintable(QStringLiteral("layer %1: lit %2 mm², the wall's section %3 mm² (whole %4, cavity %5)")
                                .arg(i).arg(lit).arg(whole - hole).arg(whole).arg(hole)));
        // Lit clearly less than the whole section: the cavity shows.
        if (hole > 2 * slack)
            ++throughCavity;
    }
    // A wall's thickness and more below its roof and above its floor.
    QVERIFY2(throughCavity > int(images.size()) / 5,
             qPrintable(QStringLiteral("%1 of %2 layers").arg(throughCavity).arg(images.size())));
    for (int workers : {1, 0}) {
        QVERIFY(slice(true, workers));
        QVERIFY2(layerImages() == images, qPrintable(QStringLiteral("%1 workers").arg(workers)));
    }
}

QTEST_MAIN(tst_ScannedSceneLayers)
#include "tst_ScannedSceneLayers.moc"
