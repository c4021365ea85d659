/*
 * Packs a layer's greys into the block a slice file stores, as one bit a pixel or as a PNG, and
 * parses number lists out of text lines. Each coding takes either a full sample array or a layer's
 * runs; the run forms check the greys first and give an empty array when one does not fit a byte.
 * The parsers share one splitter, which checks the count of parts before any output value is
 * written.
 */
#include "formats/WowLayout.h"

#include "core/CommonUtils.h"
#include "formats/GreyPngEncoder.h"
#include "slicer/LayerRunImage.h"

#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace {
// An empty key splits from the start of the line. Empty parts are kept and counted, so "5x" split
// at "x" has two parts.
bool splitAfterKey(const QString& line, const QString& key, const QString& separator, int parts,
                   QStringList& out)
{
    int start = 0;
    if (!key.isEmpty()) {
        const int at = line.indexOf(key);
        if (at < 0)
            return false;
        start = at + key.size();
    }
    out = line.mid(start).split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
    return out.size() == parts;
}
} // namespace

bool WowLayout::isPngPath(const QString& path)
{
    return QFileInfo(path).suffix().toLower() == QLatin1String("fhd");
}

QByteArray WowLayout::encodeBits(const uint16_t* samples, int width, int height)
{
    const int rowBytes = bytesPerRow(width);
    QByteArray out(rowBytes * height, '\0');
    for (int y = 0; y < height; ++y) {
        char* row = out.data() + qint64(y) * rowBytes;
        const uint16_t* source = samples + qint64(y) * width;
        // The lowest bit is the leftmost pixel of a byte: pixel 10 sets bit 2 of byte 1. The bits
        // past the width in a row's last byte stay 0.
        for (int x = 0; x < width; ++x)
            if (source[x] > 127)
                row[x / 8] = char(uchar(row[x / 8]) | (1u << (x % 8)));
    }
    return out;
}

QByteArray WowLayout::encodePng(const uint16_t* samples, int width, int height)
{
    // The file's greys are the samples capped at 255; the encoder takes the
    // low byte, so only a layer with brighter samples needs a capped copy.
    const size_t count = size_t(width) * size_t(height);
    if (std::none_of(samples, samples + count, [](uint16_t s) { return s > 255; }))
        return GreyPngEncoder::encode(samples, width, height);
    std::vector<uint16_t> capped(samples, samples + count);
    for (uint16_t& s : capped)
        s = std::min<uint16_t>(s, 255);
    return GreyPngEncoder::encode(capped.data(), width, height);
}

namespace {
bool greysInByteRange(const LayerRunImage& runs)
{
    for (int y = 0; y < runs.rowCount(); ++y)
        for (const LayerRunImage::Run* r = runs.rowBegin(y); r != runs.rowEnd(y); ++r)
            if (r->grey < 0 || r->grey > 255)
                return false;
    return true;
}
} // namespace

QByteArray WowLayout::encodeBits(const LayerRunImage& runs)
{
    if (!greysInByteRange(runs))
        return QByteArray();
    const int rowBytes = bytesPerRow(runs.width());
    QByteArray out(rowBytes * runs.rowCount(), '\0');
    for (int y = 0; y < runs.rowCount(); ++y) {
        uchar* row = reinterpret_cast<uchar*>(out.data()) + qint64(y) * rowBytes;
        for (const LayerRunImage::Run* r = runs.rowBegin(y); r != runs.rowEnd(y); ++r) {
            if (r->grey <= 127)
                continue;
            for (int x = r->first; x <= r->last;) {
                // A byte the run covers whole is set at once, the run's ends bit by bit: 6..17
                // sets bits 6 and 7 of byte 0, all of byte 1, then bits 0 and 1 of byte 2. The
                // ends are or-ed in, as another run may share their byte.
                if (x % 8 == 0 && x + 7 <= r->last) {
                    row[x / 8] = 0xFF;
                    x += 8;
                } else {
                    row[x / 8] = uchar(row[x / 8] | (1u << (x % 8)));
                    ++x;
                }
            }
        }
    }
    return out;
}

QByteArray WowLayout::encodePng(const LayerRunImage& runs)
{
    if (!greysInByteRange(runs))
        return QByteArray();
    // One encoder a thread: its buffers serve every layer the thread codes.
    thread_local GreyPngEncoder encoder;
    return encoder.encodeRuns(runs);
}

bool parseNumberPair(QString line, QString key, QString separator, float& a, float& b)
{
    QStringList parts;
    if (!splitAfterKey(line, key, separator, 2, parts))
        return false;
    a = numberAfterKey(parts[0], QString(), 0.0f);
    b = numberAfterKey(parts[1], QString(), 0.0f);
    return true;
}

bool parseNumberTriple(QString line, QString key, QString separator, float& a, float& b, float& c)
{
    QStringList parts;
    if (!splitAfterKey(line, key, separator, 3, parts))
        return false;
    a = numberAfterKey(parts[0], QString(), 0.0f);
    b = numberAfterKey(parts[1], QString(), 0.0f);
    c = numberAfterKey(parts[2], QString(), 0.0f);
    return true;
}

bool parseIntPair(QString line, QString key, QString separator, int& a, int& b)
{
    // Parsed as real numbers, then cut toward zero: "10.7x20" gives 10 and 20. On failure a and b
    // keep what the caller put there.
    float x = 0, y = 0;
    if (!parseNumberPair(line, key, separator, x, y))
        return false;
    a = int(x);
    b = int(y);
    return true;
}
