/*
 * Writes small preview pictures into memory through ZelDlp::writePreviewImage() and checks the
 * bytes: a header with width, height, data offset and data length, then the pixels as run-length
 * words or raw bytes. Each case builds its own picture and buffer, so their order does not matter.
 */
#include <QBuffer>
#include <QTest>
#include <QtEndian>

#include "formats/ZelDlp.h"

namespace {
// Reads at any alignment, such as offset 10 below. There is no bounds check: four bytes must
// remain after the offset.
quint32 u32At(const QByteArray& data, int offset)
{
    return qFromLittleEndian<quint32>(data.constData() + offset);
}

quint16 u16At(const QByteArray& data, int offset)
{
    return qFromLittleEndian<quint16>(data.constData() + offset);
}
} // namespace

class TestZelDlp : public QObject
{
    Q_OBJECT
private slots:
    void nullPictureHasEmptyData();
    void uniformPictureIsLongRuns();
    void shortStretchesAreSingleWords();
    void rawForm();
};

void TestZelDlp::nullPictureHasEmptyData()
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // The ten bytes in front show that the data offset counts from the start of the device: 10 +
    // 32 = 42.
    out.write(QByteArray(10, 'x'));
    QVERIFY(ZelDlp::writePreviewImage(QImage(), out, false, true, QSize()));
    const QByteArray data = out.data();
    QCOMPARE(data.size(), 10 + 32);
    QCOMPARE(u32At(data, 10), 0u);
    QCOMPARE(u32At(data, 14), 0u);
    QCOMPARE(u32At(data, 18), 42u);
    QCOMPARE(u32At(data, 22), 0u);
}

// 40000 equal pixels become runs of 4095 and a shorter last run.
void TestZelDlp::uniformPictureIsLongRuns()
{
    QImage picture(64, 48, QImage::Format_ARGB32);
    picture.fill(0xFF5A5A5A);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QVERIFY(ZelDlp::writePreviewImage(picture, out, false, true, QSize(200, 200)));
    const QByteArray data = out.data();
    QCOMPARE(u32At(data, 0), 200u);
    QCOMPARE(u32At(data, 4), 200u);
    QCOMPARE(u32At(data, 8), 32u);
    // Nine full runs cover 36855 pixels and a tenth takes the other 3145; each run is two 16-bit
    // words.
    const int runs = 40000 / 4095 + 1;
    QCOMPARE(u32At(data, 12), quint32(runs * 4));
    QCOMPARE(data.size(), 32 + runs * 4);
    const quint16 colour = quint16(((0x5A >> 3) << 11) | ((0x5A >> 2) << 5) | (0x5A >> 3)) & ~0x20;
    // Bit 5 of the colour word marks a run, so it is cleared in the colour itself: 0x5ACB becomes
    // 0x5AEB.
    QCOMPARE(u16At(data, 32), quint16(colour | 0x20));
    // The second word holds the length less one: 4095 gives 0x3FFE, and the last 3145 give 0x3C48.
    QCOMPARE(u16At(data, 34), quint16(0x3FFE));
    QCOMPARE(u16At(data, 32 + (runs - 1) * 4 + 2), quint16(0x3000 | (40000 - 9 * 4095 - 1)));
}

void TestZelDlp::shortStretchesAreSingleWords()
{
    QImage picture(4, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, 0xFFFFFFFF);
    picture.setPixel(1, 0, 0xFFFFFFFF);
    picture.setPixel(2, 0, 0xFF000000);
    picture.setPixel(3, 0, 0xFFFF0000);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // The final argument selects the 16-byte header, so the data starts at 16.
    QVERIFY(ZelDlp::writePreviewImage(picture, out, false, true, QSize(4, 1), true));
    const QByteArray data = out.data();
    QCOMPARE(u32At(data, 8), 16u);
    QCOMPARE(u32At(data, 12), 8u);
    QCOMPARE(u16At(data, 16), quint16(0xFFDF)); // white, bit 5 cleared
    QCOMPARE(u16At(data, 18), quint16(0xFFDF));
    QCOMPARE(u16At(data, 20), quint16(0x0000));
    QCOMPARE(u16At(data, 22), quint16(0xF800));
}

void TestZelDlp::rawForm()
{
    QImage picture(2, 2, QImage::Format_ARGB32);
    picture.fill(0xFF102030);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QVERIFY(ZelDlp::writePreviewImage(picture, out, true, false, QSize(2, 2)));
    const QByteArray data = out.data();
    // Raw pixels take three bytes, red first: 4 * 3 = 12.
    QCOMPARE(u32At(data, 12), 12u);
    QCOMPARE(data.mid(32, 3), QByteArray("\x10\x20\x30", 3));
}

QTEST_GUILESS_MAIN(TestZelDlp)
#include "tst_ZelDlp.moc"
