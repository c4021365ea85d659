#include "picture/SaveGifJob.h"

#include "platform/GifWriter.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <utility>

namespace {
constexpr int kFrequentColours = 240;
// Colours of the interface that a recording nearly always shows.
const QRgb kInterfaceColours[] = {0x000000, 0x4EAEEE, 0x474747, 0x616263, 0xF0F0F0, 0xFFFFFF, 0x747474, 0x636363,
                                  0x40B5FF, 0x2086CA, 0x104163, 0x565656, 0x5A5A5A, 0xE5F0FF, 0x00FF00};

QString text(const char* source)
{
    return QCoreApplication::translate("SaveGifJob", source);
}
} // namespace

SaveGifJob::SaveGifJob(QString path, QVector<QImage> frames, int delayMs)
    : gifPath(std::move(path)), frames_(std::move(frames)), delayMs_(delayMs)
{
    name = QStringLiteral("unknownJob");
    reportProgress = true;
}

QSize SaveGifJob::commonSize(const QVector<QImage>& frames)
{
    QSize size(1000000, 1000000);
    for (const QImage& frame : frames)
        size = size.boundedTo(frame.size());
    return size;
}

QVector<QRgb> SaveGifJob::buildPalette(const QVector<QImage>& frames)
{
    QHash<QRgb, qint64> histogram;
    for (const QImage& frame : frames) {
        const QImage rgb = frame.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < rgb.height(); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            for (int x = 0; x < rgb.width(); ++x)
                ++histogram[row[x] & 0xFFFFFF];
        }
    }
    QVector<std::pair<qint64, QRgb>> counted;
    counted.reserve(histogram.size());
    for (auto it = histogram.cbegin(); it != histogram.cend(); ++it)
        counted.append({it.value(), it.key()});
    std::sort(counted.begin(), counted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QVector<QRgb> palette;
    for (int i = 0; i < counted.size() && i < kFrequentColours; ++i)
        palette.append(counted[i].second | 0xFF000000u);
    for (QRgb colour : kInterfaceColours)
        palette.append(colour | 0xFF000000u);
    return palette;
}

void SaveGifJob::exec()
{
    if (frames_.isEmpty())
        return;
    setProgress(0.02f);
    emit infoSig(text("Prepare to build GIF..."));
    const QSize size = commonSize(frames_);
    const QVector<QRgb> palette = buildPalette(frames_);
    setProgress(0.35f);
    emit infoSig(text("Prepare..."));
    GifWriter writer(gifPath);
    if (!writer.begin(size, palette, qRgb(255, 255, 255))) {
        errorText = writer.errorString();
        return;
    }
    for (int i = 0; i < frames_.size(); ++i) {
        if (cancelRequested)
            return;
        setProgress(float(i * 55 / frames_.size() + 35) / 100.0f);
        emit infoSig(text("Add picture %1").arg(i));
        if (frames_[i].size() != size)
            frames_[i] = frames_[i].scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        if (!writer.addFrame(frames_[i], delayMs_)) {
            errorText = writer.errorString();
            return;
        }
    }
    emit infoSig(text("Save to gif..."));
    if (!writer.finish())
        errorText = writer.errorString();
}
