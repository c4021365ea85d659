#include <QDeadlineTimer>
#include <QMutex>
#include <QTest>
#include <QWaitCondition>

#include "formats/CxdlpLayerRing.h"
#include "slicer/LayerRunImage.h"
#include "support/LayerSourceDouble.h"

#include <algorithm>
#include <vector>

// The layer ring of the cxdlp and goo writers: the progress it reports as
// the layers are taken, and the order it stores them in.
class TestCxdlpLayerRing : public QObject
{
    Q_OBJECT
private slots:
    void everyLayerTakenMovesTheBar_data();
    void everyLayerTakenMovesTheBar();
    void slowLayerHoldsBackNoOtherWorker();
};

void TestCxdlpLayerRing::everyLayerTakenMovesTheBar_data()
{
    QTest::addColumn<int>("layers");
    QTest::addColumn<bool>("runs");
    // Fewer layers than a batch holds on a machine with many threads, and
    // more, drawn as pixels and as runs.
    QTest::newRow("one layer, pixels") << 1 << false;
    QTest::newRow("three layers, runs") << 3 << true;
    QTest::newRow("twenty layers, pixels") << 20 << false;
    QTest::newRow("twenty layers, runs") << 20 << true;
    QTest::newRow("ninety layers, runs") << 90 << true;
}

// A small print is taken in one or two batches: a report per batch showed
// the bar standing still until the file was written.
void TestCxdlpLayerRing::everyLayerTakenMovesTheBar()
{
    QFETCH(int, layers);
    QFETCH(bool, runs);
    LayerSourceDouble source(layers, 12, 6);
    source.givesRuns = runs;
    std::vector<float> reported;
    CxdlpLayerRing ring(source, 12, 6, nullptr, [&reported](float value) { reported.push_back(value); });
    const auto oneByte = [](CxdlpLayerRing::Bytes& out) { out.assign(1, 0); };
    if (runs)
        ring.setRunEncoder([&](int, const LayerRunImage&, CxdlpLayerRing::Bytes& out) { oneByte(out); });
    std::vector<int> stored;
    const CxdlpLayerRing::Outcome outcome = ring.run(
        layers, {}, [&](int, const uint16_t*, CxdlpLayerRing::Bytes& out) { oneByte(out); },
        [&stored](int layer, const CxdlpLayerRing::Bytes&) {
            stored.push_back(layer);
            return true;
        });
    QCOMPARE(outcome, CxdlpLayerRing::Outcome::Done);

    std::vector<float> taken;
    std::vector<int> inOrder;
    for (int layer = 0; layer < layers; ++layer) {
        taken.push_back(float(layer) / float(layers));
        inOrder.push_back(layer);
    }
    QCOMPARE(reported, taken);
    QCOMPARE(stored, inOrder);
}

// While one worker is held up on a layer, the others go on with the layers
// after it: a ring that waited for every layer of a round before starting
// the next left the cores idle behind the slowest layer of each round.
void TestCxdlpLayerRing::slowLayerHoldsBackNoOtherWorker()
{
    const int layers = 200;
    LayerSourceDouble source(layers, 12, 6);
    source.givesRuns = true;
    CxdlpLayerRing ring(source, 12, 6, nullptr, nullptr);
    QMutex mutex;
    QWaitCondition coded;
    std::vector<bool> done(size_t(layers), false);
    bool overtaken = false;
    ring.setRunEncoder([&](int layer, const LayerRunImage&, CxdlpLayerRing::Bytes& out) {
        out.assign(1, uint8_t(layer));
        QMutexLocker lock(&mutex);
        // Layer 0 waits for the first layer no worker of the first round has
        // taken; bounded, so a ring that never gets there fails, not hangs.
        const size_t after = size_t(std::min(source.renderWorkers, layers - 1));
        if (layer == 0) {
            QDeadlineTimer bound(20000);
            while (!done[after] && !bound.hasExpired())
                coded.wait(&mutex, bound);
            overtaken = done[after];
        }
        done[size_t(layer)] = true;
        coded.wakeAll();
    });
    std::vector<int> stored;
    const CxdlpLayerRing::Outcome outcome = ring.run(
        layers, {}, [](int, const uint16_t*, CxdlpLayerRing::Bytes&) {},
        [&stored](int layer, const CxdlpLayerRing::Bytes& bytes) {
            stored.push_back(bytes.size() == 1 ? int(bytes[0]) : -1);
            return layer == int(stored.size()) - 1;
        });
    QCOMPARE(outcome, CxdlpLayerRing::Outcome::Done);
    QVERIFY(source.renderWorkers >= 2);
    QVERIFY2(overtaken, "the other workers waited for the slow layer");
    std::vector<int> inOrder;
    for (int layer = 0; layer < layers; ++layer)
        inOrder.push_back(layer);
    QCOMPARE(stored, inOrder);
}

QTEST_MAIN(TestCxdlpLayerRing)
#include "tst_CxdlpLayerRing.moc"
