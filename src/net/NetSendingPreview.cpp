/*
 * Reads the preview picture and print values out of the leading bytes of a printer file. Numbers
 * in it are little-endian, and the fixed header holds the offsets of the preview and of a further
 * value block. Decoding can be tried again as more bytes arrive: it answers false until every byte
 * it needs is held. The finished picture is handed on as a PNG data URL.
 */
#include "net/NetSendingPreview.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

namespace {
constexpr int kHeaderSize = 112;
constexpr int kPreviewHeaderSize = 32;

QString fixed(float value)
{
    return QString::number(double(value), 'f', 6);
}
} // namespace

quint32 NetSendingPreview::word32_(const QByteArray& bytes, qint64 at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

float NetSendingPreview::float32_(const QByteArray& bytes, qint64 at)
{
    return qFromLittleEndian<float>(bytes.constData() + at);
}

bool NetSendingPreview::namesPreviewFile(const QString& fileName)
{
    return fileName.endsWith(QLatin1String(".zeldlp")) || fileName.endsWith(QLatin1String(".vxr"))
           || fileName.endsWith(QLatin1String("lumora"));
}

bool NetSendingPreview::decode(const QString& fileName, const QByteArray& bytes, QString* dataUrl)
{
    if (!fileName.endsWith(QLatin1String(".vxr")) && !fileName.endsWith(QLatin1String(".zeldlp"))
        && !fileName.endsWith(QLatin1String(".lumora"))) {
        // A name without a preview counts as finished with no picture, so nobody waits for more
        // bytes.
        dataUrl->clear();
        return true;
    }
    if (bytes.size() <= kHeaderSize)
        return false;
    // Offsets are 32-bit in the file but kept as qint64, so the sums below cannot wrap.
    const qint64 previewAt = word32_(bytes, 60);
    if (bytes.size() <= previewAt + kPreviewHeaderSize)
        return false;
    const quint32 width = word32_(bytes, previewAt);
    const quint32 height = word32_(bytes, previewAt + 4);
    const qint64 pixelsAt = word32_(bytes, previewAt + 8);
    const qint64 pixelsLength = word32_(bytes, previewAt + 12);
    if (bytes.size() < pixelsAt + pixelsLength)
        return false;
    // A header that promises an absurd picture gives none rather than a huge
    // allocation.
    if (width == 0 || height == 0 || width > 4096 || height > 4096) {
        dataUrl->clear();
        return true;
    }
    QImage image(int(width), int(height), QImage::Format_RGB32);
    image.fill(Qt::black);
    const qint64 words = pixelsLength / 2;
    const qint64 pixelCount = qint64(width) * height;
    qint64 pixel = 0;
    for (qint64 i = 0; i < words && pixel < pixelCount; ++i) {
        const quint16 w = qFromLittleEndian<quint16>(bytes.constData() + pixelsAt + 2 * i);
        // Red sits in the top five bits, green in the middle and blue in the low five, each
        // shifted up to eight bits: 0xF800 becomes red 253, green 1, blue 5.
        const QRgb colour = qRgb(((w >> 11) << 3) | 5, (((w >> 5) & 0x3F) << 2) | 1, ((w & 0x1F) << 3) | 5);
        qint64 run = 1;
        // Bit 0x20 marks a repeated colour. The low 12 bits of the next word hold the count less
        // one, so 0x3009 paints 10 pixels. A flag on the last word has no count, and decoding
        // stops there with the rest left black.
        if (w & 0x20) {
            if (i + 1 >= words)
                break;
            ++i;
            run = (qFromLittleEndian<quint16>(bytes.constData() + pixelsAt + 2 * i) & 0x0FFF) + 1;
        }
        // The second condition cuts a run that would go past the last pixel.
        for (; run > 0 && pixel < pixelCount; --run, ++pixel)
            image.setPixel(int(pixel % width), int(pixel / width), colour);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    *dataUrl = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    return true;
}

bool NetSendingPreview::readValues(const QByteArray& bytes, Values* values)
{
    if (bytes.size() <= kHeaderSize)
        return false;
    const qint64 blockAt = word32_(bytes, 84);
    if (blockAt == 0) {
        // Offset 0 means the file has no such block. If the block exists but is not fetched yet,
        // the three texts stay untouched and the result is still true.
        values->liftHeight = values->liftSpeed = values->dropSpeed = QStringLiteral("Null");
    } else if (bytes.size() >= blockAt + 20) {
        values->liftHeight = fixed(float32_(bytes, blockAt + 8));
        values->liftSpeed = fixed(float32_(bytes, blockAt + 12));
        values->dropSpeed = fixed(float32_(bytes, blockAt + 16));
    }
    values->bottomExposureTime = fixed(float32_(bytes, 40));
    values->exposureTime = fixed(float32_(bytes, 36));
    values->layerHeight = fixed(float32_(bytes, 32));
    return true;
}
