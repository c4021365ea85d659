#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

#include "picture/PixelProcessSave.h"
#include "slicer/LonelyIsland.h"
#include "slicer/LonelyIslandTools.h"
#include "slicer/SignalHubPort.h"
#include "view/WindowOpPara.h"

// Deleting islands of an opened print: the edits the writers apply to the
// saved layers and the overlay the preview draws.
class TestPixelProcessSave : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void deletionRemovesExactlyTheIslandPixels();

private:
    QVector<QVector<unsigned char>> layers;
};

namespace {
constexpr int kWidth = 8, kHeight = 6;

QVector<unsigned char> layerOf(const QStringList& rows)
{
    QVector<unsigned char> out;
    for (const QString& row : rows)
        for (const QChar c : row)
            out.append(c == '#' ? 255 : 0);
    return out;
}
} // namespace

void TestPixelProcessSave::initTestCase()
{
    // A post on layer 0 that goes on in layer 1, and a loose pair of pixels
    // in layer 1 that rests on nothing.
    layers = {layerOf({"........", ".##.....", ".##.....", "........", "........", "........"}),
              layerOf({"........", ".##.....", ".##.....", "........", ".....##.", "........"})};
    WindowOpPara* view = WindowOpPara::getInstance();
    view->setUiMode(QStringLiteral("preview"));
    connect(view, &WindowOpPara::requestPaintPreviewLayerCnt, this, [this](int& count) { count = layers.size(); },
            Qt::DirectConnection);
    LonelyIsland* island = LonelyIsland::getInstance();
    connect(island, &LonelyIsland::getLayerImageSizeSig, this, [](QSize& s) { s = QSize(kWidth, kHeight); },
            Qt::DirectConnection);
    connect(island, &LonelyIsland::getLayerImageSig, this,
            [this](int layer, QVector<unsigned char>& out) { out = layers.value(layer); }, Qt::DirectConnection);
    PixelProcessSave::getInstance();
    QFuture<void> run = QtConcurrent::run([island] { island->exec(); });
    while (!run.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
}

void TestPixelProcessSave::deletionRemovesExactlyTheIslandPixels()
{
    PixelProcessSave* pixels = PixelProcessSave::getInstance();
    QVERIFY(!pixels->hasIslandLayer(0));
    QVERIFY(pixels->hasIslandLayer(1));
    SignalHubPort* hub = SignalHubPort::instance();
    pixels->setIslandPixel(0); // no islands there: nothing happens
    QVERIFY(hub->islandThumbObjName.isEmpty());
    pixels->setIslandPixel(1);
    // The thumbnails reload under a name never used before, counted from 0.
    QCOMPARE(hub->islandThumbObjName, QStringLiteral("--0--"));
    pixels->setIslandPixel(-1);
    QCOMPARE(hub->islandThumbObjName, QStringLiteral("--1--"));

    // What a writer saves: layer 1 less exactly the loose pair, layer 0 as it was.
    for (int layer : {0, 1}) {
        QVector<unsigned char> saved = layers[layer];
        pixels->applyLayerPixels(layer, saved.data(), kWidth, kHeight, {});
        QVector<unsigned char> expected = layers[layer];
        if (layer == 1)
            expected[4 * kWidth + 5] = expected[4 * kWidth + 6] = 0;
        QCOMPARE(saved, expected);
    }

    // What the preview shows over the layer: the same pixels black.
    QImage shown(kWidth, kHeight, QImage::Format_RGB32);
    shown.fill(qRgb(255, 255, 255));
    pixels->paintIslandPixels(1, &shown);
    int black = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            black += shown.pixel(x, y) == qRgb(0, 0, 0) ? 1 : 0;
    QCOMPARE(black, 2);
    QCOMPARE(shown.pixel(5, 4), qRgb(0, 0, 0));
    pixels->paintIslandPixels(-1, &shown); // outside the run: nothing
    pixels->paintIslandPixels(2, &shown);
}

QTEST_MAIN(TestPixelProcessSave)
#include "tst_PixelProcessSave.moc"
