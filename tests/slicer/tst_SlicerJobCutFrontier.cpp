/*
 * Checks how a slicing run publishes the cut of each layer while other threads wait for it. The
 * first tests drive the frontier by hand: begin() sets the layers, layerCut() stores cuts in any
 * order, stop() or end() settles the layers never stored, and waitFor() gives a cut or null. The
 * later ones start a real run with startRun(), let a pool worker adopt and render the cuts as they
 * arrive, and close it with finishRun(). Images made during the run are then compared with images
 * made from the finished result.
 */
#include "core/ElementMesh.h"
#include "slicer/LayerCut.h"
#include "slicer/SlicerJob.h"
#include "slicer/SlicerJobCutFrontier.h"
#include "slicer/SlicerJobPool.h"
#include "../support/MeshGenerators.h"
#include "../support/SlicingPool.h"

#include <QTemporaryDir>
#include <QtTest>

#include <future>
#include <memory>
#include <vector>

// The layers of a slicing run handed to a writer as they are cut: alone,
// and between a real run and a render worker made while it cuts.
class tst_SlicerJobCutFrontier : public QObject
{
    Q_OBJECT
private slots:
    void waitsGiveWhatTheCutGave_data();
    void waitsGiveWhatTheCutGave();
    void aWaitEndsWhenItsLayerIsCut();
    void aStopWakesEveryWait();
    void layersRenderedDuringTheCutAreThoseOfTheResult();
    void aRunThatFailsMidwayKeepsThePreviousResult_data();
    void aRunThatFailsMidwayKeepsThePreviousResult();
    void thePatternOfThePreviousRunIsNotDrawnDuringTheNext();
};

namespace {

using Cuts = std::vector<std::shared_ptr<const LayerCut>>;

// The cuts are empty, but each has its own address. Comparing the shared pointers therefore tells
// whether a wait gave the cut of the right layer.
Cuts someCuts(int count)
{
    Cuts cuts;
    for (int i = 0; i < count; ++i)
        cuts.push_back(std::make_shared<LayerCut>());
    return cuts;
}

// On the 30 x 20 mm plate this gives square pixels of 0.25 mm.
const int width = 120, height = 80;

// A job over one cube of 10 mm (or two that overlap), on a plate of 30 x 20
// mm, in layers of 1 mm.
struct CubeRun
{
    // Members are destroyed in reverse order: the job, then the pool, then the meshes the pool's
    // models were added from.
    ElementMesh first, second;
    SlicerJobPool pool;
    SlicerJob job{&pool};

    CubeRun()
    {
        addSlicedModel(pool, first, MeshGenerators::cube(QVector3D(-5, -5, 0), 10));
        pool.models.back().modelId = 1;
        job.setPlatform(30.0f, 20.0f);
        job.setRunParameters(1.0f, 100.0f, width, height);
    }
    // This cube spans -2 to 8 in x and y, the first -5 to 5, so they share 7 x 7 mm at every
    // height. The separate modelId makes it a collision between two models.
    void addOverlappingCube()
    {
        addSlicedModel(pool, second, MeshGenerators::cube(QVector3D(-2, -2, 0), 10));
        pool.models.back().modelId = 2;
    }
    // Every layer as a worker of the pool made now renders it, each cut
    // taken from the frontier first when one is given.
    std::vector<std::vector<int16_t>> render(int count, SlicerJobCutFrontier* frontier)
    {
        // The worker is made from the job as it stands at this call, which may be in the middle of
        // a run.
        pool.init(1, job);
        SlicerJob* worker = pool.workers[0];
        std::vector<std::vector<int16_t>> images(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            if (frontier) {
                std::shared_ptr<const LayerCut> cut = frontier->waitFor(i);
                // A null cut means the run stopped or ended without this layer. The images from
                // here on stay empty, which callers can tell from a rendered one.
                if (!cut)
                    break;
                worker->adoptLayerCut(i, cut);
            }
            // Anything but 0 is a failure; clearing keeps a half-made image from being compared.
            if (worker->getLayerImage(i, images[size_t(i)], width, height, SlicerJob::composeEverything, true) != 0)
                images[size_t(i)].clear();
        }
        pool.clear();
        return images;
    }
};

} // namespace

void tst_SlicerJobCutFrontier::waitsGiveWhatTheCutGave_data()
{
    // What happens to a frontier of three layers, by step: c<i> keeps the
    // cut of layer i, s stops the run, e ends it.
    QTest::addColumn<QStringList>("steps");
    // Which layers a wait then gets the cut of (the others get nothing).
    QTest::addColumn<QList<int>>("given");
    QTest::newRow("cut in any order") << QStringList{"c2", "c0", "c1", "e"} << QList<int>{0, 1, 2};
    QTest::newRow("ended short") << QStringList{"c0", "c2", "e"} << QList<int>{0, 2};
    // A stop withdraws even the cuts already kept, while an end leaves them available.
    QTest::newRow("stopped after two layers") << QStringList{"c0", "c1", "s"} << QList<int>{};
    // A cut that comes after the stop is refused, and a later end does not bring anything back.
    QTest::newRow("stopped, then ended") << QStringList{"c0", "s", "c1", "e"} << QList<int>{};
    QTest::newRow("ended without a layer") << QStringList{"e"} << QList<int>{};
}

void tst_SlicerJobCutFrontier::waitsGiveWhatTheCutGave()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, given);
    const Cuts cuts = someCuts(3);
    SlicerJobCutFrontier frontier;
    frontier.begin({1.0f, 2.0f, 3.0f});
    QCOMPARE(frontier.layerCount(), 3);
    QCOMPARE(frontier.layerTop(2), 3.0f);
    QCOMPARE(frontier.layerTop(3), 0.0f);
    for (const QString& step : steps) {
        if (step == QLatin1String("s"))
            frontier.stop();
        else if (step == QLatin1String("e"))
            frontier.end();
        else
            frontier.layerCut(step.mid(1).toInt(), cuts[size_t(step.mid(1).toInt())]);
    }
    // Each row of steps finishes with a stop or an end. Without one, waiting for a layer that was
    // never cut would block for good.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(frontier.waitFor(i), given.contains(i) ? cuts[size_t(i)] : nullptr);
    // Layers outside the run are never waited for.
    QCOMPARE(frontier.waitFor(-1), nullptr);
    QCOMPARE(frontier.waitFor(3), nullptr);
    frontier.reset();
    QCOMPARE(frontier.layerCount(), 0);
}

void tst_SlicerJobCutFrontier::aWaitEndsWhenItsLayerIsCut()
{
    const Cuts cuts = someCuts(4);
    SlicerJobCutFrontier frontier;
    frontier.begin(std::vector<float>(4, 1.0f));
    // The async policy forces a thread of its own; a deferred call would only start waiting inside
    // get(). The wait may begin before or after the cut arrives, and both must work.
    auto last = std::async(std::launch::async, [&] { return frontier.waitFor(3); });
    for (int i = 0; i < 4; ++i)
        frontier.layerCut(i, cuts[size_t(i)]);
    QCOMPARE(last.get(), cuts[3]);
}

void tst_SlicerJobCutFrontier::aStopWakesEveryWait()
{
    SlicerJobCutFrontier frontier;
    frontier.begin(std::vector<float>(4, 1.0f));
    auto second = std::async(std::launch::async, [&] { return frontier.waitFor(1); });
    // Two waits on different layers, so the stop has to wake all waiters and not just one.
    auto last = std::async(std::launch::async, [&] { return frontier.waitFor(3); });
    frontier.stop();
    QCOMPARE(second.get(), nullptr);
    QCOMPARE(last.get(), nullptr);
}

void tst_SlicerJobCutFrontier::layersRenderedDuringTheCutAreThoseOfTheResult()
{
    CubeRun run;
    SlicerJobCutFrontier frontier;
    QVERIFY(run.job.startRun(&frontier));
    const int count = frontier.layerCount();
    QCOMPARE(count, 10);
    // Rendered before finishRun(), so these images can only come from the cuts handed over by the
    // frontier.
    const std::vector<std::vector<int16_t>> during = run.render(count, &frontier);
    run.job.finishRun();
    QVERIFY(run.job.sliceDataValid);
    QCOMPARE(run.job.layerCount(), count);
    const std::vector<std::vector<int16_t>> after = run.render(count, nullptr);
    for (int i = 0; i < count; ++i) {
        // Two failed renders would both be empty and compare equal, so emptiness is ruled out
        // first.
        QVERIFY2(!during[size_t(i)].empty(), qPrintable(QStringLiteral("layer %1").arg(i)));
        QVERIFY2(during[size_t(i)] == after[size_t(i)], qPrintable(QStringLiteral("layer %1").arg(i)));
    }
}

void tst_SlicerJobCutFrontier::aRunThatFailsMidwayKeepsThePreviousResult_data()
{
    QTest::addColumn<bool>("collision");
    QTest::newRow("two models meet") << true;
    QTest::newRow("cancelled") << false;
}

void tst_SlicerJobCutFrontier::aRunThatFailsMidwayKeepsThePreviousResult()
{
    QFETCH(bool, collision);
    CubeRun run;
    run.job.exec();
    QVERIFY(run.job.sliceDataValid);
    const std::vector<std::vector<int16_t>> before = run.render(10, nullptr);

    run.job.setRunParameters(0.5f, 100.0f, width, height);
    if (collision)
        run.addOverlappingCube();
    SlicerJobCutFrontier frontier;
    QVERIFY(run.job.startRun(&frontier));
    // 10 mm in layers of 0.5 mm. The count differs from the first run's 10, which shows below
    // whose result was kept.
    QCOMPARE(frontier.layerCount(), 20);
    if (!collision)
        run.job.cancelRequested = true;
    // Every layer still to come is refused once the run has stopped.
    if (collision)
        QCOMPARE(frontier.waitFor(19), nullptr);
    // The cancel can land at any point of the cutting, even after the last layer, so the new
    // layers must not replace the old ones before this call.
    run.job.finishRun();
    // In the collision case the test never sets this flag, so the run has to raise it itself.
    QVERIFY(run.job.cancelRequested);
    QVERIFY(run.job.sliceDataValid);
    QCOMPARE(run.job.layerCount(), 10);
    QVERIFY(run.render(10, nullptr) == before);
}

void tst_SlicerJobCutFrontier::thePatternOfThePreviousRunIsNotDrawnDuringTheNext()
{
    CubeRun run;
    run.job.exec();
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("grey.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Writes 128/9600, the second number being the pixel count of the whole image.
    file.write(QByteArray::number(width * height).prepend("128/"));
    // Closed before loading, so that the text is on disk when the job reads it.
    file.close();
    QVERIFY(run.job.loadLayerPattern(file.fileName()));
    const std::vector<std::vector<int16_t>> patterned = run.render(10, nullptr);

    SlicerJobCutFrontier frontier;
    QVERIFY(run.job.startRun(&frontier));
    const std::vector<std::vector<int16_t>> during = run.render(10, &frontier);
    run.job.finishRun();
    QVERIFY(run.job.sliceDataValid);
    // Also shows that the pattern had an effect at all; otherwise the comparison after it would
    // prove nothing.
    QVERIFY(during != patterned);
    // The finished run must be free of the old pattern too, not only the layers drawn on the way.
    QVERIFY(during == run.render(10, nullptr));
}

QTEST_GUILESS_MAIN(tst_SlicerJobCutFrontier)
#include "tst_SlicerJobCutFrontier.moc"
