/*
 * Turns a picture or a text file into runs of equal grey that cover every row of the printer from
 * the first column to the last. Loading drops the old pattern first, then picks a reader by
 * suffix; fillImage expands the runs into samples. Whatever the file does not cover becomes grey
 * 0, and whatever lies beyond the printer's size is cut off.
 */
#include "slicer/LayerPattern.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QStringList>

#include <algorithm>

void LayerPattern::clear()
{
    set_ = false;
    rows_.clear();
}

bool LayerPattern::load(const QString& path, int width, int height)
{
    clear();
    if (width <= 0 || height <= 0 || width > maxResolution || height > maxResolution)
        return false;
    width_ = width;
    height_ = height;
    // The suffix test is case-sensitive, so ".PNG" is refused.
    if (path.endsWith(QLatin1String(".bmp")) || path.endsWith(QLatin1String(".png")))
        set_ = loadPicture_(path);
    else if (path.endsWith(QLatin1String(".txt")))
        set_ = loadText_(path);
    if (!set_)
        rows_.clear();
    return set_;
}

bool LayerPattern::loadPicture_(const QString& path)
{
    QImageReader reader(path);
    // The header's size decides before the pixels are decoded.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > maxResolution || size.height() > maxResolution)
        return false;
    const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return false;
    rows_.assign(size_t(height_), std::vector<Run>());
    const int columns = std::min(image.width(), width_);
    const int lit = std::min(image.height(), height_);
    for (int y = 0; y < lit; ++y) {
        std::vector<Run>& row = rows_[size_t(y)];
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < columns; ++x) {
            // The weights add up to 32, so white stays 255; pure red gives 2805 / 32 = 87.
            const int grey = (11 * qRed(line[x]) + 16 * qGreen(line[x]) + 5 * qBlue(line[x])) / 32;
            if (!row.empty() && row.back().grey == grey)
                row.back().last = x;
            else
                row.push_back(Run{x, x, grey});
        }
        // A narrower picture gets a grey 0 run up to the last column, which may follow another run
        // of grey 0.
        if (image.width() < width_)
            row.push_back(Run{image.width(), width_ - 1, 0});
    }
    for (int y = lit; y < height_; ++y)
        rows_[size_t(y)] = {Run{0, width_ - 1, 0}};
    return true;
}

bool LayerPattern::loadText_(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxTextBytes)
        return false;
    const QStringList items = QString::fromUtf8(file.read(maxTextBytes)).split(QLatin1Char(','));
    std::vector<Run> row;
    int s = 0;
    for (const QString& item : items) {
        if (s >= width_)
            break;
        const QStringList parts = item.split(QLatin1Char('/'));
        if (parts.size() != 2)
            continue;
        bool lengthOk = false;
        // Base 0 also accepts "0x" hexadecimal and octal with a leading 0. A grey that does not
        // parse counts as 0, whereas a bad length drops the item.
        const int grey = parts[0].trimmed().toInt(nullptr, 0);
        const int n = parts[1].trimmed().toInt(&lengthOk, 0);
        // A run needs a length, and a sample holds 0..255.
        if (!lengthOk || n <= 0)
            continue;
        const int g = std::clamp(grey, 0, 255);
        // Compared with the room left rather than by adding, so a huge length cannot overflow. At
        // width 100, "255/60,128/60" gives the runs 0..59 and 60..99.
        if (n <= width_ - s) {
            row.push_back(Run{s, s + n - 1, g});
            s += n;
        } else {
            row.push_back(Run{s, width_ - 1, g});
            s = width_;
            break;
        }
    }
    if (s < width_)
        row.push_back(Run{s, width_ - 1, 0});
    // A file without one valid item still loads, as a pattern of grey 0 throughout.
    rows_.assign(size_t(height_), row);
    return true;
}

void LayerPattern::fillImage(std::vector<int16_t>& out) const
{
    out.assign(size_t(width_) * size_t(height_), 0);
    // Without a pattern the samples stay 0, at the size last accepted by load.
    if (!set_)
        return;
    for (size_t y = 0; y < rows_.size(); ++y)
        for (const Run& r : rows_[y])
            std::fill(out.begin() + ptrdiff_t(y * size_t(width_) + size_t(r.first)),
                      out.begin() + ptrdiff_t(y * size_t(width_) + size_t(r.last) + 1), int16_t(r.grey));
}
