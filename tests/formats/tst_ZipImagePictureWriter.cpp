/*
 * Runs the picture workers over generated layers and looks at what their caller receives. The
 * encode callback runs in the workers and the done callback takes the finished layers, so the
 * counter raised in encode is atomic while the values kept by done are plain. One slot unpacks
 * each delivered picture and compares it with a direct encoding; the other slows done down and
 * measures how far encoding gets ahead.
 */
#include <QTest>
#include <QThread>

#include <zlib.h>

#include <algorithm>
#include <atomic>

#include "formats/GreyPngEncoder.h"
#include "formats/SliceSaveInputs.h"
#include "formats/ZipImagePictureWriter.h"
#include "support/LayerSourceDouble.h"

namespace {
// kLayers has to stay well above (layersAheadPerWorker + 1) * kWorkers. With no more layers than
// that, the check on mostAhead could not fail.
const int kWidth = 40, kHeight = 24, kLayers = 120, kWorkers = 3;

SliceSaveInputs inputs()
{
    SliceSaveInputs in;
    in.resolutionX = kWidth;
    in.resolutionY = kHeight;
    in.machineHeight = 150;
    in.hasSummary = true;
    in.profile.layerHeight = 0.05;
    return in;
}

// Unpacks one picture and returns an empty array on any failure, which then differs from the
// expected PNG.
QByteArray inflateRaw(const QByteArray& packed, qint64 size)
{
    QByteArray out(int(size), '\0');
    z_stream stream{};
    // Negative window bits select bare deflate data without zlib header and checksum, the form a
    // zip entry holds.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return QByteArray();
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    stream.avail_in = uInt(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    // The buffer has exactly the announced size: a longer stream cannot reach its end in it, and a
    // shorter one fails the comparison of total_out.
    return result == Z_STREAM_END && stream.total_out == uLong(size) ? out : QByteArray();
}
} // namespace

// The picture workers of the zip image writers, packing each layer for the
// archive themselves: every layer reaches the caller in order with its
// picture packed, and the workers never run far ahead of a slow caller.
class TestZipImagePictureWriter : public QObject
{
    Q_OBJECT
private slots:
    void packedLayersArriveInOrderAndUnpackToTheirPictures();
    void workersWaitForASlowCaller();
};

void TestZipImagePictureWriter::packedLayersArriveInOrderAndUnpackToTheirPictures()
{
    LayerSourceDouble source(kLayers, kWidth, kHeight);
    ZipImagePictureWriter pictures(source, inputs(), {}, nullptr, nullptr);
    pictures.setArchiveLevel(Z_BEST_SPEED);
    std::vector<int> seen;
    QString why;
    const auto encode = [](int, const uint16_t* samples, int w, int h, const QRect& lit) {
        return GreyPngEncoder::encode(samples, w, h, lit);
    };
    const auto done = [&](const ZipImagePictureWriter::Layer& layer) {
        const int index = layer.walk.layerIndex;
        seen.push_back(index);
        const std::vector<uint16_t> samples = source.image(index);
        // The whole picture is given as the lit area here, while the workers pass the area they
        // were handed. Both must lead to the same bytes.
        const QByteArray want = GreyPngEncoder::encode(samples.data(), kWidth, kHeight, QRect(0, 0, kWidth, kHeight));
        const QByteArray got = inflateRaw(layer.picture.bytes, layer.picture.size);
        const quint32 crc = quint32(crc32(0L, reinterpret_cast<const Bytef*>(got.constData()), uInt(got.size())));
        // Only the first failure is kept. QVERIFY cannot stand here, because it returns without a
        // value and this callback returns bool.
        if (why.isEmpty() && (!layer.picture.deflated || got != want || crc != layer.picture.crc))
            why = QStringLiteral("layer %1 was not packed as its picture").arg(index);
        return true;
    };
    QCOMPARE(pictures.run(QString(), kWorkers, [](int i) { return QString::number(i) + ".png"; }, encode, done), 0);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    std::vector<int> order(kLayers);
    for (int i = 0; i < kLayers; ++i)
        order[size_t(i)] = i;
    // Equality with 0, 1, 2 and so on rules out gaps and repeats as well as a wrong order.
    QCOMPARE(seen, order);
}

void TestZipImagePictureWriter::workersWaitForASlowCaller()
{
    LayerSourceDouble source(kLayers, kWidth, kHeight);
    std::atomic<int> encoded{0};
    int delivered = 0, mostAhead = 0;
    ZipImagePictureWriter pictures(source, inputs(), {}, nullptr, nullptr);
    pictures.setArchiveLevel(0);
    const auto encode = [&](int, const uint16_t* samples, int w, int h, const QRect& lit) {
        ++encoded;
        return GreyPngEncoder::encode(samples, w, h, lit);
    };
    const auto done = [&](const ZipImagePictureWriter::Layer&) {
        // A caller slower than the workers, as a slow disk makes it.
        QThread::msleep(2);
        // Taken before delivered is raised, so the layer in hand counts as ahead too: with 5
        // encoded and 2 delivered earlier the lead is 3.
        mostAhead = std::max(mostAhead, encoded.load() - delivered);
        ++delivered;
        return true;
    };
    QCOMPARE(pictures.run(QString(), kWorkers, [](int i) { return QString::number(i) + ".png"; }, encode, done), 0);
    QCOMPARE(delivered, kLayers);
    // The layers a worker may have waiting for the caller, plus the one each is making.
    const int allowed = (ZipImagePictureWriter::layersAheadPerWorker + 1) * kWorkers;
    QVERIFY2(mostAhead <= allowed, qPrintable(QString::number(mostAhead)));
}

QTEST_GUILESS_MAIN(TestZipImagePictureWriter)
#include "tst_ZipImagePictureWriter.moc"
