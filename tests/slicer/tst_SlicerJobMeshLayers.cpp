// Pins the whole path from meshes to layer images: the cut, the nesting
// clean-up, the composition and the resin volume of a few scenes, by one
// checksum per scene over every bit of the contours, the images and the
// measured figures. Reuse of a job's buffers from layer to layer is part of
// what is pinned, so layers are rendered in turn on one job. Beside the
// checksums, sections whose area geometry gives must come out with it.
#include "core/ElementMesh.h"
#include "slicer/SliceLayer.h"
#include "slicer/SlicerElement.h"
#include "slicer/SlicerJob.h"
#include "slicer/SlicerJobPool.h"
#include "../support/MeshGenerators.h"
#include "support/TestPlate.h"

#include <QtTest>

#include <algorithm>
#include <cstring>
#include <memory>

using MeshGenerators::insideOut;
using MeshGenerators::joined;

namespace {

using Triangles = MeshGenerators::TriangleList;

struct Checksum
{
    quint64 value = 14695981039346656037ull;

    void add(const void* data, size_t size)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
            value = (value ^ p[i]) * 1099511628211ull;
    }
    template <typename T>
    void addValue(T v)
    {
        add(&v, sizeof v);
    }
    void addContours(const std::vector<SliceContour*>& contours)
    {
        addValue(quint64(contours.size()));
        for (const SliceContour* c : contours) {
            addValue(c->kindMarker);
            addValue(c->value);
            addValue(c->outer);
            addValue(quint64(c->points.size()));
            add(c->points.data(), c->points.size() * sizeof(QVector2D));
        }
    }
};

// Elements of one scene; meshes are owned here, the pool holds pointers.
struct ElementScene
{
    std::vector<std::unique_ptr<ElementMesh>> meshes;
    SlicerJobPool pool;

    SlicerElement& add(std::vector<SlicerElement>& list, const Triangles& triangles, int kind,
                       const QVector3D& position = QVector3D())
    {
        meshes.push_back(std::make_unique<ElementMesh>());
        ElementMesh* mesh = meshes.back().get();
        MeshGenerators::addTo(*mesh, triangles);
        mesh->preProcessSlicer(2, 0.5);
        SlicerElement e;
        e.mesh = mesh;
        e.kind = kind;
        e.position = position;
        mesh->boundingBox(&e.boxMin, &e.boxMax);
        list.push_back(e);
        return list.back();
    }
};

void build(int scene, ElementScene& s)
{
    const Triangles torus = MeshGenerators::torus(12.0f, 4.0f, 120, 60, QVector3D(0, 0, 4));
    switch (scene) {
    case 0:
        s.add(s.pool.models, torus, SlicerElement::model);
        break;
    case 1: {
        // Shells of one mesh crossing, nested and inside out, and a cavity.
        const Triangles cube = MeshGenerators::cube(QVector3D(-5, -5, 0), 10.0f);
        s.add(s.pool.models, joined(cube, MeshGenerators::cube(QVector3D(0, 0, 0), 10.0f)), SlicerElement::model,
              QVector3D(-25, 0, 0));
        s.add(s.pool.models, joined(cube, insideOut(MeshGenerators::cube(QVector3D(-2, -2, 2), 4.0f))),
              SlicerElement::model);
        s.add(s.pool.models, joined(MeshGenerators::sphere(6.0f, 40, 80, QVector3D(0, 0, 6)),
                                    MeshGenerators::sphere(5.0f, 30, 60, QVector3D(4, 1, 5.5f))),
              SlicerElement::model, QVector3D(25, 5, 0));
        break;
    }
    case 2: {
        // A model on supports and a raft, partly over the plate's edge.
        SlicerElement& model = s.add(s.pool.models, torus, SlicerElement::model, QVector3D(42, -20, 1.0f));
        model.antiAliasing = false;
        for (float x : {-8.0f, 0.0f, 8.0f})
            s.add(s.pool.supports, MeshGenerators::cube(QVector3D(x, -1, 0), 1.5f), SlicerElement::support,
                  QVector3D(42, -20, 0));
        s.add(s.pool.rafts, MeshGenerators::cube(QVector3D(-16, -16, 0), 32.0f), SlicerElement::raft,
              QVector3D(42, -20, -31.6f));
        break;
    }
    case 5: {
        // Models of their own overlapping: their greys add up past full and
        // are held there; one is drawn at a lower full grey.
        s.add(s.pool.models, torus, SlicerElement::model);
        SlicerElement& second = s.add(s.pool.models, torus, SlicerElement::model, QVector3D(6.3f, 2.1f, 0.7f));
        second.fullGreyLevel = 200;
        second.upperGreyLevel = 180;
        s.add(s.pool.models, MeshGenerators::sphere(6.0f, 40, 80, QVector3D(0, 0, 6)), SlicerElement::model,
              QVector3D(-9.5f, 0.3f, 0));
        break;
    }
    default: {
        // Edge compensation, shrinkage and a grey profile, with blur in scene 3.
        SlicerElement& model = s.add(s.pool.models, torus, SlicerElement::model, QVector3D(-10, 3, 0));
        model.bInnerOutterCircleOffsetEnable = true;
        model.bBottomInnerOutterCircleOffsetEnable = true;
        model.bottomLayerCount = 5;
        model.bottomOutterCircleOffset = 0.12f;
        model.bottomInnerCircleOffset = 0.07f;
        model.outterCircleOffset = 0.05f;
        model.innerCircleOffset = -0.03f;
        model.shrinkage = true;
        model.shrinkX = 1.01f;
        model.shrinkY = 0.995f;
        model.lowerGreyLevel = 60;
        model.imageBlur = scene == 3;
        model.imageBlurPixel = 3;
        break;
    }
    }
}

} // namespace


class tst_SlicerJobMeshLayers : public QObject
{
    Q_OBJECT
private slots:
    void everyLayerPinned_data();
    void everyLayerPinned();
    void reusedBuffersMatchFreshOnes_data();
    void reusedBuffersMatchFreshOnes();
    void runKeepsWhatAFreshCutGives_data();
    void runKeepsWhatAFreshCutGives();
    void runImagesAreThePixels_data();
    void runImagesAreThePixels();
    void sectionsCoverTheirArea_data();
    void sectionsCoverTheirArea();
    void boxSectionsLightTheirRectangles_data();
    void boxSectionsLightTheirRectangles();
};

void tst_SlicerJobMeshLayers::everyLayerPinned_data()
{
    QTest::addColumn<int>("scene");
    QTest::addColumn<bool>("rowRuns");
    QTest::addColumn<bool>("pixels");
    QTest::addColumn<quint64>("expected");
    // Both compositions give the same pinned result.
    for (const bool pixels : {false, true}) {
        const char* how = pixels ? ", in pixels" : "";
        QTest::addRow("torus%s", how) << 0 << false << pixels << Q_UINT64_C(14277872750561761176);
        QTest::addRow("torus in row runs%s", how) << 0 << true << pixels << Q_UINT64_C(17164297931640770736);
        QTest::addRow("shells crossing, nested, inside out%s", how)
            << 1 << false << pixels << Q_UINT64_C(4918773888793547986);
        QTest::addRow("supports and raft%s", how) << 2 << false << pixels << Q_UINT64_C(14607200489033167826);
    }
    QTest::newRow("compensation, shrinkage, blur") << 3 << false << false << Q_UINT64_C(17811017135963786601);
}

void tst_SlicerJobMeshLayers::everyLayerPinned()
{
    QFETCH(int, scene);
    QFETCH(bool, rowRuns);
    QFETCH(bool, pixels);
    QFETCH(quint64, expected);
    ElementScene s;
    build(scene, s);
    s.pool.rowRuns = rowRuns;
    SlicerJob job(&s.pool);
    job.pixelComposition = pixels;
    job.setPlatform(plateWidth, plateDepth);
    job.prepareLayers(0.1f, 10.0f);
    QCOMPARE(job.layerCount(), 100);
    Checksum sum;
    // Low layers are cleaned by winding, higher ones by containment.
    for (int index : {0, 3, 8, 19, 20, 40, 41, 66, 79, 99}) {
        short* image = nullptr;
        QCOMPARE(job.getLayerImage(index, &image, fineImageWidth, fineImageHeight, 7, true), 0);
        const SliceLayer* layer = job.getLayer(index);
        sum.addContours(layer->modelContours);
        sum.addContours(layer->supportContours);
        sum.addContours(layer->raftContours);
        sum.add(image, size_t(fineImageWidth) * fineImageHeight * sizeof(short));
        for (const auto& row : job.raster().getLayerRuns())
            for (const LayerRaster::GreyRun& run : row) {
                sum.addValue(run.first);
                sum.addValue(run.last);
                sum.addValue(run.grey);
            }
    }
    // The measuring pass of a run: resin volume and per-layer figures.
    SlicerJob::PathList contours;
    std::vector<int32_t> numbers;
    for (int i = 0; i < job.layerCount(); ++i) {
        const float z = job.getLayer(i)->cutHeight;
        for (const std::vector<SlicerElement>* list : {&s.pool.models, &s.pool.supports, &s.pool.rafts}) {
            contours.clear();
            job.layerSlice(*list, z, i, contours, numbers, false);
            for (const SlicerJob::Path& p : contours) {
                sum.addValue(quint64(p.size()));
                sum.add(p.data(), p.size() * sizeof(QVector2D));
            }
        }
        const LayerStats& stats = s.pool.layerStats[size_t(i)];
        for (const std::vector<float>* figures : {&stats.largestArea, &stats.largestThickness})
            for (float f : *figures)
                sum.addValue(f);
    }
    sum.addValue(job.resinVolume());
    QVERIFY2(sum.value == expected, qPrintable(QString("checksum %1").arg(sum.value)));
}

void tst_SlicerJobMeshLayers::reusedBuffersMatchFreshOnes_data()
{
    QTest::addColumn<int>("scene");
    QTest::addColumn<std::vector<int>>("flips");
    QTest::newRow("shells") << 1 << std::vector<int>{};
    QTest::newRow("shells, mirrored") << 1 << std::vector<int>{0};
    QTest::newRow("supports and raft, flipped") << 2 << std::vector<int>{1};
    QTest::newRow("blur, turned") << 3 << std::vector<int>{2};
}

void tst_SlicerJobMeshLayers::reusedBuffersMatchFreshOnes()
{
    QFETCH(int, scene);
    QFETCH(std::vector<int>, flips);
    ElementScene s;
    build(scene, s);
    SlicerJob reused(&s.pool);
    reused.setPlatform(plateWidth, plateDepth);
    reused.setImageFlips(flips);
    reused.prepareLayers(0.1f, 10.0f);
    // Growing, shrinking and vanishing sections, each drawn over the last.
    for (int index : {0, 3, 8, 41, 20, 99, 66, 2}) {
        short* image = nullptr;
        QCOMPARE(reused.getLayerImage(index, &image, fineImageWidth, fineImageHeight, 7, true), 0);
        SlicerJob fresh(&s.pool);
        fresh.setPlatform(plateWidth, plateDepth);
        fresh.setImageFlips(flips);
        fresh.prepareLayers(0.1f, 10.0f);
        short* expected = nullptr;
        QCOMPARE(fresh.getLayerImage(index, &expected, fineImageWidth, fineImageHeight, 7, true), 0);
        QVERIFY2(std::memcmp(image, expected, size_t(fineImageWidth) * fineImageHeight * sizeof(short)) == 0,
                 qPrintable(QString("layer %1").arg(index)));
        QCOMPARE(reused.raster().touchedBox(), fresh.raster().touchedBox());
        // A worker that gave its buffers back draws the next layer afresh.
        if (index == 41)
            reused.releaseImageBuffers();
    }
}

void tst_SlicerJobMeshLayers::runKeepsWhatAFreshCutGives_data()
{
    QTest::addColumn<int>("scene");
    QTest::addColumn<int>("workers");
    QTest::addColumn<bool>("volume");
    QTest::newRow("torus, one worker") << 0 << 1 << true;
    QTest::newRow("shells, three workers") << 1 << 3 << true;
    QTest::newRow("supports and raft") << 2 << 4 << true;
    QTest::newRow("supports and raft, no volume") << 2 << 2 << false;
    QTest::newRow("compensation, shrinkage, blur") << 3 << 0 << true;
}

// A slicing run keeps every layer's contours for the render; drawing from
// them must give what cutting the layer again gives, also for a layer that
// lights only some of its parts.
void tst_SlicerJobMeshLayers::runKeepsWhatAFreshCutGives()
{
    QFETCH(int, scene);
    QFETCH(int, workers);
    QFETCH(bool, volume);
    ElementScene s;
    build(scene, s);
    for (size_t i = 0; i < s.pool.models.size(); ++i)
        s.pool.models[i].modelId = int(i);
    for (SlicerElement& e : s.pool.supports)
        e.modelId = 0;
    for (SlicerElement& e : s.pool.rafts)
        e.modelId = 0;
    SlicerJob run(&s.pool);
    run.setPlatform(plateWidth, plateDepth);
    run.setRunParameters(0.1f, 10.0f, fineImageWidth, fineImageHeight);
    run.workerLimit = workers;
    run.volumeWhenSlicing = volume;
    run.exec();
    QVERIFY(!run.cancelRequested);
    QVERIFY(run.layerCount() >= 80);
    SlicerJob fresh(&s.pool);
    fresh.setPlatform(plateWidth, plateDepth);
    fresh.prepareLayers(0.1f, run.layerIndexToHeight(run.layerCount() - 1));
    QCOMPARE(fresh.layerCount(), run.layerCount());
    const auto checksum = [](const SliceLayer* layer) {
        Checksum sum;
        sum.addContours(layer->modelContours);
        sum.addContours(layer->supportContours);
        sum.addContours(layer->raftContours);
        return sum.value;
    };
    // Only the first model's body, then its supports too.
    const QList<QHash<int, int>> lit = {{}, {{0 | 0x40000000, 1}}, {{0 | 0x40000000, 1}, {0 | 0x20000000, 1}}};
    for (const QHash<int, int>& parts : lit)
        for (int index : {0, 3, 8, 19, 20, 40, 41, 66, 79}) {
            // Leave the layer so that it is built again with the parts set.
            QVERIFY(run.getLayer(index == 0 ? 1 : 0) && fresh.getLayer(index == 0 ? 1 : 0));
            run.getLayer(index)->modelIds = parts;
            fresh.getLayer(index)->modelIds = parts;
            run.getLayer(index == 0 ? 1 : 0);
            fresh.getLayer(index == 0 ? 1 : 0);
            const SliceLayer* kept = run.getLayer(index);
            QVERIFY(kept->cut);
            QCOMPARE(kept->cutHeight, fresh.getLayer(index)->cutHeight);
            QCOMPARE(checksum(kept), checksum(fresh.getLayer(index)));
            short* image = nullptr;
            short* expected = nullptr;
            QCOMPARE(run.getLayerImage(index, &image, fineImageWidth, fineImageHeight, 7, true), 0);
            QCOMPARE(fresh.getLayerImage(index, &expected, fineImageWidth, fineImageHeight, 7, true), 0);
            QVERIFY2(std::memcmp(image, expected, size_t(fineImageWidth) * fineImageHeight * sizeof(short)) == 0,
                     qPrintable(QString("layer %1").arg(index)));
        }
}

void tst_SlicerJobMeshLayers::runImagesAreThePixels_data()
{
    reusedBuffersMatchFreshOnes_data();
    // One model alone and not flipped: its rows go straight into the runs.
    QTest::newRow("torus") << 0 << std::vector<int>{};
    QTest::newRow("grey profile without blur") << 4 << std::vector<int>{};
    QTest::newRow("torus, turned") << 0 << std::vector<int>{2};
    QTest::newRow("supports and raft, mirrored twice") << 2 << std::vector<int>{0, 1};
    QTest::newRow("grey profile without blur, mirrored") << 4 << std::vector<int>{0};
    QTest::newRow("overlapping models") << 5 << std::vector<int>{};
    QTest::newRow("overlapping models, flipped") << 5 << std::vector<int>{1};
}

// Writers take layers as runs, composed without their pixels; a job that
// hands out runs and pixels in turn must still give every layer's pixels
// as the pixel composition makes them, and the runs must be those pixels.
void tst_SlicerJobMeshLayers::runImagesAreThePixels()
{
    QFETCH(int, scene);
    QFETCH(std::vector<int>, flips);
    ElementScene s;
    build(scene, s);
    SlicerJob job(&s.pool);
    job.setPlatform(plateWidth, plateDepth);
    job.setImageFlips(flips);
    job.prepareLayers(0.1f, 10.0f);
    SlicerJob fresh(&s.pool);
    fresh.pixelComposition = true;
    fresh.setPlatform(plateWidth, plateDepth);
    fresh.setImageFlips(flips);
    fresh.prepareLayers(0.1f, 10.0f);
    std::vector<uint16_t> expanded(size_t(fineImageWidth) * fineImageHeight);
    int turn = 0;
    for (int index : {0, 3, 8, 41, 41, 20, 99, 66, 2, 8, 0}) {
        short* expected = nullptr;
        QCOMPARE(fresh.getLayerImage(index, &expected, fineImageWidth, fineImageHeight, 7, true), 0);
        const size_t bytes = expanded.size() * sizeof(short);
        if (turn++ % 3 == 2) {
            short* image = nullptr;
            QCOMPARE(job.getLayerImage(index, &image, fineImageWidth, fineImageHeight, 7, true), 0);
            QVERIFY2(std::memcmp(image, expected, bytes) == 0, qPrintable(QString("pixels of layer %1").arg(index)));
            continue;
        }
        const LayerRunImage* runs = job.getLayerRunImage(index, fineImageWidth, fineImageHeight, 7);
        QVERIFY(runs);
        QCOMPARE(runs->rowCount(), fineImageHeight);
        std::fill(expanded.begin(), expanded.end(), uint16_t(0xFFFF));
        for (int row = 0; row < fineImageHeight; ++row) {
            int column = 0;
            int16_t before = -1;
            for (const LayerRunImage::Run* run = runs->rowBegin(row); run != runs->rowEnd(row); ++run) {
                QCOMPARE(run->first, column);
                QVERIFY(run->last >= run->first && run->grey != before);
                column = run->last + 1;
                before = run->grey;
            }
            QCOMPARE(column, fineImageWidth);
        }
        runs->expandInto(expanded.data());
        QVERIFY2(std::memcmp(expanded.data(), expected, bytes) == 0, qPrintable(QString("runs of layer %1").arg(index)));
        QCOMPARE(job.raster().touchedBox(), fresh.raster().touchedBox());
        if (index == 99)
            job.releaseImageBuffers();
        // The same layer's pixels right after its runs.
        if (index == 41) {
            short* image = nullptr;
            QCOMPARE(job.getLayerImage(index, &image, fineImageWidth, fineImageHeight, 7, false), 0);
            QVERIFY(std::memcmp(image, expected, bytes) == 0);
        }
    }
}

// One layer of a scene sliced at 0.1 mm, composed on the fine image.
struct FineLayer
{
    ElementScene scene;
    std::unique_ptr<SlicerJob> job;
    short* image = nullptr;

    bool cut(int sceneIndex, int layer)
    {
        build(sceneIndex, scene);
        job = std::make_unique<SlicerJob>(&scene.pool);
        job->setPlatform(plateWidth, plateDepth);
        job->prepareLayers(0.1f, 10.0f);
        return job->getLayerImage(layer, &image, fineImageWidth, fineImageHeight, 7, true) == 0;
    }
};

// The section at height h over its centre of a torus of n x m flat faces
// (MeshGenerators::torus): a face between two tube angles is a trapezoid,
// so the cut runs at one radius across each of the two bands it crosses,
// giving a ring between two regular n-gons.
static double facetedTorusRing(double R, double r, int n, int m, double h)
{
    double inner = r, outer = -r;
    for (int j = 0; j < m; ++j) {
        const double v0 = 2 * M_PI * j / m, v1 = 2 * M_PI * (j + 1) / m;
        const double y0 = r * std::sin(v0), y1 = r * std::sin(v1);
        if (y0 == y1 || (h - y0) * (h - y1) > 0)
            continue;
        const double x = r * std::cos(v0) + r * (std::cos(v1) - std::cos(v0)) * (h - y0) / (y1 - y0);
        inner = std::min(inner, x);
        outer = std::max(outer, x);
    }
    const double ngonPerSquare = n / 2.0 * std::sin(2 * M_PI / n);
    return ngonPerSquare * ((R + outer) * (R + outer) - (R + inner) * (R + inner));
}

void tst_SlicerJobMeshLayers::sectionsCoverTheirArea_data()
{
    QTest::addColumn<int>("scene");
    QTest::addColumn<int>("layer");
    QTest::addColumn<float>("fromX");
    QTest::addColumn<float>("toX");
    QTest::addColumn<double>("area");
    QTest::addColumn<double>("shapeError");
    // Layer i is cut at (i + 0.5) x 0.1 mm. The torus (R 12, r 4, centred at
    // z 4) is cut in a ring of area 4 pi R sqrt(r^2 - h^2); its 120 x 60
    // faces lie inside the true surface by less than 0.2 % of that here.
    const auto torusRing = [](int layer) {
        const double h = (layer + 0.5) * 0.1 - 4;
        return 4 * M_PI * 12 * std::sqrt(16 - h * h);
    };
    for (int layer : {20, 41, 66})
        QTest::addRow("torus, layer %d", layer) << 0 << layer << -50.0f << 50.0f << torusRing(layer) << 0.002;
    // The faceted torus itself: only the outline's pixels may miss it.
    for (int layer : {20, 41, 66})
        QTest::addRow("faceted torus, layer %d", layer)
            << 0 << layer << -50.0f << 50.0f << facetedTorusRing(12, 4, 120, 60, (layer + 0.5) * 0.1 - 4) << 0.0;
    // Two crossing cubes of 10 mm overlapping by a 5 mm square; a cube with a
    // 4 mm cavity from z 2 to 6.
    QTest::newRow("crossing shells") << 1 << 41 << -50.0f << -10.0f << 175.0 << 0.0;
    QTest::newRow("cube below its cavity") << 1 << 8 << -10.0f << 10.0f << 100.0 << 0.0;
    QTest::newRow("cube around its cavity") << 1 << 41 << -10.0f << 10.0f << 84.0 << 0.0;
    QTest::newRow("crossing shells, top layer") << 1 << 99 << -50.0f << -10.0f << 175.0 << 0.0;
    // The 32 mm raft reaches past the plate's right and front edges: 24 x
    // 26 mm of it lie on the plate, its supports inside.
    QTest::newRow("raft cut at the plate's edges") << 2 << 0 << -50.0f << 50.0f << 624.0 << 0.0;
    // Above the raft two of the three 1.5 mm supports stand on the plate.
    // Supports light every pixel their outline reaches, the one their far
    // edge lands on too: 31 x 31 pixels of 0.05 mm each.
    QTest::newRow("supports above the raft") << 2 << 5 << 30.0f << 50.0f << 2 * 31 * 31 * 0.0025 << 0.0;
    QTest::newRow("nothing else above the raft") << 2 << 5 << -50.0f << 30.0f << 0.0 << 0.0;
}

// The greys of a section add up to its area, to within the shape's
// faceting and a grey step on each pixel its outline crosses.
void tst_SlicerJobMeshLayers::sectionsCoverTheirArea()
{
    QFETCH(int, scene);
    QFETCH(int, layer);
    QFETCH(float, fromX);
    QFETCH(float, toX);
    QFETCH(double, area);
    QFETCH(double, shapeError);
    FineLayer sliced;
    QVERIFY(sliced.cut(scene, layer));
    const short* image = sliced.image;
    const double pixel = double(plateWidth) / fineImageWidth;
    double grey = 0;
    int crossed = 0;
    for (int row = 0; row < fineImageHeight; ++row)
        for (int col = 0; col < fineImageWidth; ++col) {
            const double x = -plateWidth / 2 + (col + 0.5) * pixel;
            const short g = image[size_t(row) * fineImageWidth + size_t(col)];
            if (x < fromX || x > toX)
                continue;
            grey += g;
            crossed += g > 0 && g < 255;
        }
    const double covered = grey / 255 * pixel * pixel;
    const double tolerance = area * shapeError + (crossed + 4) * pixel * pixel / 255;
    QVERIFY2(std::abs(covered - area) <= tolerance,
             qPrintable(QString("greys cover %1 mm², the section %2 mm²").arg(covered).arg(area)));
}

void tst_SlicerJobMeshLayers::boxSectionsLightTheirRectangles_data()
{
    QTest::addColumn<int>("layer");
    QTest::addColumn<float>("fromX");
    QTest::addColumn<float>("toX");
    QTest::addColumn<QVector<QRectF>>("solids");
    QTest::addColumn<QVector<QRectF>>("holes");
    // Scene 1 in plate millimetres; its cube sides lie on pixel edges.
    const QRectF cube(-5, -5, 10, 10);
    QTest::newRow("cube below its cavity") << 8 << -10.0f << 10.0f << QVector<QRectF>{cube} << QVector<QRectF>{};
    QTest::newRow("cube around its cavity")
        << 41 << -10.0f << 10.0f << QVector<QRectF>{cube} << QVector<QRectF>{QRectF(-2, -2, 4, 4)};
    QTest::newRow("crossing shells") << 41 << -50.0f << -10.0f
                                     << QVector<QRectF>{cube.translated(-25, 0), QRectF(-25, 0, 10, 10)}
                                     << QVector<QRectF>{};
}

// Sections of boxes whose sides lie on pixel edges: each pixel whose centre
// lies in the section is lit in full, every other one is dark.
void tst_SlicerJobMeshLayers::boxSectionsLightTheirRectangles()
{
    QFETCH(int, layer);
    QFETCH(float, fromX);
    QFETCH(float, toX);
    QFETCH(QVector<QRectF>, solids);
    QFETCH(QVector<QRectF>, holes);
    FineLayer sliced;
    QVERIFY(sliced.cut(1, layer));
    const short* image = sliced.image;
    const double pixel = double(plateWidth) / fineImageWidth;
    const auto within = [](const QVector<QRectF>& rects, QPointF p) {
        return std::any_of(rects.begin(), rects.end(), [p](const QRectF& r) { return r.contains(p); });
    };
    int lit = 0;
    for (int row = 0; row < fineImageHeight; ++row)
        for (int col = 0; col < fineImageWidth; ++col) {
            const QPointF centre(-plateWidth / 2 + (col + 0.5) * pixel, plateDepth / 2 - (row + 0.5) * pixel);
            if (centre.x() < fromX || centre.x() > toX)
                continue;
            const int wanted = within(solids, centre) && !within(holes, centre) ? 255 : 0;
            const short got = image[size_t(row) * fineImageWidth + size_t(col)];
            lit += got > 0;
            if (got != wanted)
                QFAIL(qPrintable(QString("pixel %1,%2 at %3,%4 mm: %5, wanted %6")
                                     .arg(col).arg(row).arg(centre.x()).arg(centre.y()).arg(got).arg(wanted)));
        }
    QVERIFY(lit > 0);
}

QTEST_APPLESS_MAIN(tst_SlicerJobMeshLayers)
#include "tst_SlicerJobMeshLayers.moc"
