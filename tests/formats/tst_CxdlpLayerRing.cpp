#include <QTest>

#include "formats/CxdlpLayerRing.h"
#include "slicer/LayerRunImage.h"
#include "support/LayerSourceDouble.h"

#include <vector>

// The layer ring of the cxdlp and goo writers: the progress it reports as
// the layers are taken, and the order it stores them in.
class TestCxdlpLayerRing : public QObject
{
    Q_OBJECT
private slots:
    void everyLayerTakenMovesTheBar_data();
    void everyLayerTakenMovesTheBar();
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

QTEST_MAIN(TestCxdlpLayerRing)
#include "tst_CxdlpLayerRing.moc"
