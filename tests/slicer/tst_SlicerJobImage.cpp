// Pins every pixel and every row run of a few composed layers by checksum,
// so a change to the composition that alters any grey shows up here.
#include "slicer/SliceLayer.h"
#include "slicer/SlicerElement.h"
#include "slicer/SlicerJob.h"
#include "slicer/SlicerJobPool.h"
#include "support/TestPlate.h"

#include <QtTest>

#include <cmath>

namespace {

SliceContour* polygon(int group, QVector2D centre, float radius, int corners, float wobble, bool hole = false)
{
    auto* c = new SliceContour(group, 0);
    for (int i = 0; i <= corners; ++i) {
        const double a = 2 * M_PI * (i % corners) / corners + 0.1;
        const double r = radius * (1.0 + wobble * std::sin(5 * a));
        c->points.emplace_back(centre.x() + float(r * std::cos(a)), centre.y() + float(r * std::sin(a)));
    }
    if (hole)
        std::reverse(c->points.begin(), c->points.end());
    c->outer = !hole;
    return c;
}

SliceContour* rectangle(int group, float x0, float y0, float x1, float y1)
{
    auto* c = new SliceContour(group, 0);
    c->points = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    c->outer = true;
    return c;
}

quint64 fnv(quint64 h, const void* data, size_t size)
{
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

quint64 checksum(const SlicerJob& job)
{
    quint64 h = fnv(14695981039346656037ull, job.image().data(), size_t(coarseImageWidth) * coarseImageHeight * 2);
    for (const auto& row : job.getLayerRuns())
        for (const SlicerJob::GreyRun& run : row) {
            const qint64 fields[3] = {run.first, run.last, run.grey};
            h = fnv(h, fields, sizeof fields);
        }
    return h;
}

} // namespace

class tst_SlicerJobImage : public QObject
{
    Q_OBJECT
private slots:
    void everyPixelPinned_data();
    void everyPixelPinned();
};

void tst_SlicerJobImage::everyPixelPinned_data()
{
    QTest::addColumn<int>("scene");
    QTest::addColumn<quint64>("expected");
    QTest::newRow("wobbly ring with a hole") << 0 << Q_UINT64_C(9407080422173211524);
    QTest::newRow("overlaps, own greys, no anti-aliasing, raft") << 1 << Q_UINT64_C(12968102960064584255);
    QTest::newRow("outlines past the image edges") << 2 << Q_UINT64_C(11445096658280167287);
    QTest::newRow("grey range and blur") << 3 << Q_UINT64_C(11520674753716234581);
    QTest::newRow("supports, flips and display correction") << 4 << Q_UINT64_C(18096009172301285420);
    QTest::newRow("slivers and outlines inside one pixel") << 5 << Q_UINT64_C(6908084437337241791);
}

void tst_SlicerJobImage::everyPixelPinned()
{
    QFETCH(int, scene);
    QFETCH(quint64, expected);
    SlicerJobPool pool;
    pool.models.resize(3);
    pool.rowRuns = true;
    SlicerJob job(&pool);
    job.setPlatform(plateWidth, plateDepth);
    SliceLayer layer;
    QMatrix4x4 matrix;
    const QMatrix4x4* correction = nullptr;
    switch (scene) {
    case 0:
        layer.modelContours = {polygon(0, {1.1f, -0.7f}, 12.3f, 97, 0.2f), polygon(0, {1.3f, -0.2f}, 5.17f, 61, 0.1f, true)};
        break;
    case 1:
        pool.models[1].fullGreyLevel = pool.models[1].upperGreyLevel = 180;
        pool.models[2].antiAliasing = false;
        layer.modelContours = {polygon(0, {-10, 3}, 8.03f, 41, 0.0f), polygon(0, {-4, 5}, 6.51f, 37, 0.3f),
                               polygon(1, {9, -4}, 7.77f, 29, 0.15f), polygon(2, {25, 12}, 6.2f, 23, 0.25f)};
        layer.raftContours = {rectangle(-2, -40.3f, -25.13f, -30.07f, -15.91f)};
        break;
    case 2:
        layer.modelContours = {rectangle(0, -55.0f, -3.13f, -40.0f, 40.0f), rectangle(0, 45.07f, -35.0f, 60.0f, 2.21f),
                               polygon(0, {0, 29}, 4.4f, 19, 0.1f)};
        break;
    case 3:
        pool.models[0].lowerGreyLevel = 40;
        pool.models[0].imageBlur = true;
        pool.models[0].imageBlurPixel = 3;
        pool.models[1].lowerGreyLevel = 90;
        layer.modelContours = {polygon(0, {-12, 0}, 9.9f, 53, 0.2f), polygon(1, {14, 3}, 7.1f, 31, 0.1f)};
        break;
    case 4: {
        const float w = plateWidth / 2, d = plateDepth / 2;
        QVERIFY(job.setDisplayCorrection({-w + 0.7f, d - 0.2f}, {w + 0.3f, d}, {w - 0.4f, -d + 0.5f},
                                         {-w, -d - 0.3f}, -w, w, -d, d, &matrix));
        correction = &matrix;
        job.setImageFlips({0, 1, 2, 1});
        auto* support = new SliceContour(-1, 0);
        support->points = {{20, 0}, {24.3f, 1.1f}, {22.7f, 6.2f}, {21.1f, 3.3f}, {19.2f, 5.9f}, {20, 0}};
        layer.supportContours = {support, polygon(-1, {-30, -20}, 3.3f, 17, 0.3f)};
        layer.modelContours = {polygon(0, {3.3f, 2.2f}, 11.1f, 71, 0.2f)};
        break;
    }
    default:
        layer.modelContours = {rectangle(0, -20.03f, -10.05f, 20.11f, -9.97f), rectangle(0, 5.01f, 5.02f, 5.13f, 5.17f),
                               rectangle(0, -30.0f, 0.0f, -29.9f, 20.0f), polygon(1, {12, 12}, 0.07f, 7, 0.0f)};
        break;
    }
    job.initSliceImage_(coarseImageWidth, coarseImageHeight);
    job.composeLayerImage(&layer, correction);
    int partial = 0;
    for (int16_t v : job.image())
        partial += v > 0 && v < 255;
    QVERIFY(partial > 0);
    const quint64 first = checksum(job);
    // Composing again into the used buffers gives the same image.
    job.initSliceImage_(coarseImageWidth, coarseImageHeight);
    job.composeLayerImage(&layer, correction);
    QCOMPARE(checksum(job), first);
    QVERIFY2(first == expected, qPrintable(QString("checksum %1").arg(first)));
}

QTEST_APPLESS_MAIN(tst_SlicerJobImage)
#include "tst_SlicerJobImage.moc"
