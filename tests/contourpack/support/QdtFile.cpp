/*
 * Loads the whole file and walks it as little-endian 32-bit words: eight header words, then per
 * layer a height, a contour count and the contours. One bounds-checked cursor makes all the reads,
 * so a short file fails at the first missing word, and bytes left over at the end fail too. Field
 * values such as magic or version are stored, not judged.
 */
#include "QdtFile.h"

#include <QFile>
#include <QtEndian>

namespace {

class Cursor
{
public:
    explicit Cursor(const QByteArray& bytes) : bytes_(bytes) {}

    bool uint32(quint32& value)
    {
        if (bytes_.size() - offset_ < 4)
            return false;
        value = qFromLittleEndian<quint32>(bytes_.constData() + offset_);
        offset_ += 4;
        return true;
    }
    bool int32(qint32& value)
    {
        quint32 raw;
        if (!uint32(raw))
            return false;
        value = qint32(raw);
        return true;
    }
    int left() const { return bytes_.size() - offset_; }

private:
    // A reference, so the byte array must outlive the cursor.
    const QByteArray& bytes_;
    int offset_ = 0;
};

} // namespace

bool QdtFile::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    magic = bytes.left(4);
    Cursor cursor(bytes);
    quint32 magicWord;
    if (!cursor.uint32(magicWord) || !cursor.uint32(version) || !cursor.uint32(headerSize)
        || !cursor.uint32(layerCount) || !cursor.uint32(thicknessUm) || !cursor.int32(windowMm)
        || !cursor.uint32(rotate) || !cursor.uint32(reserved))
        return false;
    layers.clear();
    for (quint32 l = 0; l < layerCount; ++l) {
        Layer layer;
        quint32 contourCount;
        if (!cursor.int32(layer.minZUm) || !cursor.uint32(contourCount))
            return false;
        for (quint32 c = 0; c < contourCount; ++c) {
            quint32 vertexCount;
            // A vertex takes 8 bytes: with 20 left, 2 is the most accepted. Checking first bounds
            // the allocation and lets the reads below ignore their result.
            if (!cursor.uint32(vertexCount) || vertexCount > quint32(cursor.left() / 8))
                return false;
            QVector<qint32> contour(int(vertexCount * 2));
            for (qint32& coordinate : contour)
                cursor.int32(coordinate);
            layer.contours.append(contour);
        }
        layers.append(layer);
    }
    return cursor.left() == 0;
}
