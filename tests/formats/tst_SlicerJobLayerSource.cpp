#include <QTest>

#include "common/PatientWaits.h"

#include "core/ElementMesh.h"
#include "formats/SlicerJobLayerSource.h"
#include "slicer/SlicerElement.h"
#include "slicer/SlicerJob.h"
#include "slicer/SlicerJobPool.h"
#include "../support/MeshGenerators.h"
#include "../support/SlicingPool.h"

#include <QMatrix4x4>

#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <vector>

namespace {
const int width = 120, height = 80;
const float plateWidth = 30.0f, plateDepth = 20.0f;
} // namespace

// The layers of a sliced cube rendered through the slicing job's source,
// with and without the printer's display correction.
class TestSlicerJobLayerSource : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void correctionReachesEveryWorkerUntilTheRenderEnds();
    void outlinesFollowTheCorrection();
    void litBoxHoldsEveryLitSample_data();
    void litBoxHoldsEveryLitSample();
    // Last: it slices the (empty) live scene in place of the cube.
    void capturedRequestSlicesWithoutTheGuiThread();

private:
    std::vector<uint16_t> render(int layer);

    ElementMesh mesh;
    SlicerJobPool pool;
    std::unique_ptr<SlicerJob> job;
    std::unique_ptr<SlicerJobLayerSource> source;
};

void TestSlicerJobLayerSource::initTestCase()
{
    addSlicedModel(pool, mesh, MeshGenerators::cube(QVector3D(-5, -5, 0), 10));
    job.reset(new SlicerJob(&pool));
    job->setPlatform(plateWidth, plateDepth);
    job->setRunParameters(1.0f, 100.0f, width, height);
    job->exec();
    QVERIFY(job->sliceDataValid);
    QVERIFY(job->layerCount() > 2);
    source.reset(new SlicerJobLayerSource(*job, pool));
}

std::vector<uint16_t> TestSlicerJobLayerSource::render(int layer)
{
    const uint16_t* samples = source->renderLayer(0, layer, width, height);
    if (!samples)
        return {};
    return std::vector<uint16_t>(samples, samples + width * height);
}

void TestSlicerJobLayerSource::correctionReachesEveryWorkerUntilTheRenderEnds()
{
    QCOMPARE(source->beginRender(1, {}), 1);
    const std::vector<uint16_t> plain = render(1);
    source->endRender();
    QVERIFY(!plain.empty());

    // The display draws everything 2 mm to the right: pictures move left.
    const float w = plateWidth / 2, d = plateDepth / 2;
    QMatrix4x4 matrix;
    QVERIFY(job->setDisplayCorrection({-w + 2, d}, {w + 2, d}, {w + 2, -d}, {-w + 2, -d}, -w, w, -d, d, &matrix));
    source->setDisplayCorrection(&matrix);
    // The source keeps its own copy of the matrix.
    matrix = QMatrix4x4();
    QCOMPARE(source->beginRender(1, {}), 1);
    const std::vector<uint16_t> corrected = render(1);
    source->endRender();
    QVERIFY(corrected != plain);
    // 2 mm is 8 pixels: the corrected picture is the plain one shifted left.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x + 8 < width; ++x)
            QVERIFY2(std::abs(int(corrected[size_t(y * width + x)]) - int(plain[size_t(y * width + x + 8)])) <= 1,
                     qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));

    QCOMPARE(source->beginRender(1, {}), 1);
    QVERIFY(render(1) == plain);
    source->endRender();
}

void TestSlicerJobLayerSource::outlinesFollowTheCorrection()
{
    const std::vector<QVector2D> outline{{-5, -5}, {5, -5}, {5, 5}, {-5, 5}, {-5, -5}};
    std::vector<QVector2D> points = outline;
    source->mapCorrected(points);
    QVERIFY(points == outline);

    // The display draws everything 2 mm to the right: outlines move left.
    const float w = plateWidth / 2, d = plateDepth / 2;
    QMatrix4x4 matrix;
    QVERIFY(job->setDisplayCorrection({-w + 2, d}, {w + 2, d}, {w + 2, -d}, {-w + 2, -d}, -w, w, -d, d, &matrix));
    source->setDisplayCorrection(&matrix);
    source->mapCorrected(points);
    std::vector<QVector2D> expected;
    job->mapPntsToPixels(outline, &matrix, expected);
    QVERIFY(points == expected);
    for (size_t i = 0; i < points.size(); ++i) {
        QVERIFY(std::fabs(points[i].x() - (outline[i].x() - 2)) < 1e-4f);
        QVERIFY(std::fabs(points[i].y() - outline[i].y()) < 1e-4f);
    }
    source->setDisplayCorrection(nullptr);
    points = outline;
    source->mapCorrected(points);
    QVERIFY(points == outline);
}

using Flips = std::vector<int>;
Q_DECLARE_METATYPE(Flips)

void TestSlicerJobLayerSource::litBoxHoldsEveryLitSample_data()
{
    QTest::addColumn<Flips>("flips");
    QTest::addColumn<bool>("corrected");
    QTest::newRow("plain") << Flips{} << false;
    QTest::newRow("corrected") << Flips{} << true;
    QTest::newRow("mirrored in X, corrected") << Flips{0} << true;
    QTest::newRow("mirrored in Y") << Flips{1} << false;
    QTest::newRow("mirrored in both, corrected") << Flips{2} << true;
}

void TestSlicerJobLayerSource::litBoxHoldsEveryLitSample()
{
    // Writers read only the lit box: a lit sample outside it would be lost.
    QFETCH(Flips, flips);
    QFETCH(bool, corrected);
    QMatrix4x4 matrix;
    if (corrected) {
        // The display draws 3 mm to the right: pictures move left.
        const float w = plateWidth / 2, d = plateDepth / 2;
        QVERIFY(job->setDisplayCorrection({-w + 3, d}, {w + 3, d}, {w + 3, -d}, {-w + 3, -d}, -w, w, -d, d, &matrix));
        source->setDisplayCorrection(&matrix);
    }
    QCOMPARE(source->beginRender(1, flips), 1);
    const std::vector<uint16_t> samples = render(1);
    const std::optional<QRect> box = source->litBox(0);
    source->endRender();
    QVERIFY(box.has_value() && !box->isEmpty());
    int lit = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (samples[size_t(y * width + x)] != 0) {
                ++lit;
                QVERIFY2(box->contains(x, y), qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }
    QVERIFY(lit > 0);
}

// A save asked for on the GUI thread takes what its slicing run reads there
// and then: the writer's thread slices while the GUI thread is busy with
// something else (here: waiting for the writer) and answers nothing.
void TestSlicerJobLayerSource::capturedRequestSlicesWithoutTheGuiThread()
{
    job->sliceDataValid = false;
    source->captureSliceInputs();
    auto sliced = std::async(std::launch::async, [this] { return source->ensureSliced(); });
    const bool alone = sliced.wait_for(std::chrono::milliseconds(kPatientWaitMs)) == std::future_status::ready;
    // Had it asked, it is let go before the test ends.
    QTRY_VERIFY_WITH_TIMEOUT(sliced.wait_for(std::chrono::seconds(0)) == std::future_status::ready, kPatientWaitMs);
    QVERIFY(alone);
    // Nothing of the live scene to print.
    QVERIFY(!sliced.get());
}

QTEST_MAIN(TestSlicerJobLayerSource)
#include "tst_SlicerJobLayerSource.moc"
