/*
 * Writes a sliced print to a file in one forward pass, never going back to patch a value. The
 * fixed start and the layer count go out first, then each rendered layer is encoded, given a head
 * that states its encoded size, and written. Output goes through a SliceFileOutput, which is
 * committed only after all parts were written without an error or a cancel. The head builder is
 * also used when an opened file is copied.
 */
#include "formats/LumorasWriter.h"

#include "core/ImageFilters.h"
#include "formats/FormatsLog.h"
#include "formats/LumorasLayerCodec.h"
#include "formats/LumorasMesh.h"
#include "formats/SerialLayerRenderer.h"
#include "core/SliceFileOutput.h"
#include "formats/SliceLayerSource.h"
#include "io/MeshLoaderBase.h"

#include <QtEndian>

#include <vector>

namespace {
bool writeBe32(QIODevice& out, int32_t value)
{
    char bytes[4];
    qToBigEndian<qint32>(value, bytes);
    return out.write(bytes, 4) == 4;
}
} // namespace

LumorasWriter::LumorasWriter(SliceLayerSource& source, const SliceSaveInputs& inputs,
                             const std::atomic<bool>* cancelFlag, Progress progress)
    : source_(source), in_(inputs), cancel_(cancelFlag), progress_(std::move(progress))
{
}

LumorasHead LumorasWriter::headFromSummary(const LumorasHead& base, const PrintSummary& s)
{
    // Fields not assigned below keep the value from base: the pixel size, the preview size and the
    // two fixed numbers.
    LumorasHead h = base;
    h.layerHeight = s.layerHeight;
    h.exposureTime = s.normalExposureTime;
    h.lightOffTime = s.lightOffTime;
    h.bottomExposureTime = s.bottomLayerExposureTime;
    h.bottomLayerCount = s.bottomLayerCount;
    h.liftHeight = s.normalLayerLiftHeight;
    // The summary's speeds are 60 times those of the file, so 90 is stored as 1.5.
    h.liftSpeed = s.normalLayerLiftSpeed / 60;
    h.dropSpeed = s.normalLayerDropSpeed / 60;
    h.volume = s.volume;
    return h;
}

LumorasHead LumorasWriter::headFor(const SliceSaveInputs& in)
{
    LumorasHead base;
    // Without a resolution the pixel size is 0 rather than the result of a division by zero.
    base.pixelSize = in.resolutionX > 0 ? in.machineWidth / in.resolutionX : 0.0;
    return headFromSummary(base, in.summary);
}

QByteArray LumorasWriter::writeLumorasPreview(const QImage& outline, const QImage& picture)
{
    const int pw = LumorasLayout::previewWidth, ph = LumorasLayout::previewHeight;
    QImage fitted;
    const QRect r = outline.isNull() ? QRect() : contentBoundingRect(outline, false);
    // A default QRect has its right edge at -1, so a missing outline also takes this branch. An
    // outline that exists but shows nothing is scaled whole instead of being cropped.
    if (r.right() < r.left() || r.bottom() < r.top()) {
        qCDebug(formatsLog) << "left:" << r.left() << r.right() << r.top() << r.bottom();
        qCWarning(formatsLog) << "LumorasWriter: the scene picture shows no objects";
        if (!outline.isNull())
            fitted = outline.scaled(pw, ph, Qt::KeepAspectRatio, Qt::FastTransformation);
    } else {
        fitted = picture.copy(r.left(), r.top(), r.right() - r.left(), r.bottom() - r.top())
                     .scaled(pw, ph, Qt::KeepAspectRatio, Qt::FastTransformation);
    }
    if (!fitted.isNull())
        fitted = fitted.convertToFormat(QImage::Format_RGB32);
    // The offsets are negative where the picture is smaller than the frame. One 168 pixels wide
    // gives dx = -28, so columns 28 to 195 are painted and the rest stays white. A null picture
    // has no valid point and leaves the whole frame white.
    const int dx = (fitted.width() - pw) / 2, dy = (fitted.height() - ph) / 2;
    QByteArray out(LumorasLayout::previewBytes, char(0xff));
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x) {
            const QPoint p(dx + x, dy + y);
            if (fitted.valid(p))
                qToLittleEndian<quint16>(LumorasLayout::previewPixel(fitted.pixel(p)), out.data() + 2 * (y * pw + x));
        }
    return out;
}

LumorasLayerHead LumorasWriter::layerHeadFor(int32_t litPixels, int width, int height, int runBytes)
{
    LumorasLayerHead h;
    h.litPixels = litPixels;
    h.width = width;
    h.height = height;
    h.bitLength = 8 * runBytes + 32;
    h.width16 = int16_t(width);
    h.height16 = int16_t(height);
    return h;
}

int LumorasWriter::write(const QString& path)
{
    SliceFileOutput out(path);
    if (!out.open())
        return MeshLoaderBase::errWrite;
    if (!in_.hasSummary)
        return MeshLoaderBase::errOpen;
    const QImage scene = source_.scenePicture();
    QFile& file = out.file();
    // The chain stops at the first short write, and its order is the order in the file.
    const bool started = writeBe32(file, int32_t(sizeof LumorasLayout::versionBlock))
                         && file.write(LumorasLayout::versionBlock, sizeof LumorasLayout::versionBlock)
                                == qint64(sizeof LumorasLayout::versionBlock)
                         && LumorasMesh::writeHead(file, headFor(in_))
                         && file.write(writeLumorasPreview(scene, scene)) == LumorasLayout::previewBytes
                         && writeBe32(file, source_.layerCount());
    if (!started)
        return MeshLoaderBase::errWrite;
    SerialLayerRenderer layers(source_, in_, cancel_, progress_, "LumorasMesh");
    const int w = in_.resolutionX, h = in_.resolutionY;
    const bool written = layers.run([&](int, std::vector<uint16_t>& image) {
        int32_t lit = 0;
        // Encoding comes before the head is written, because the head needs both the lit pixel
        // count and the number of run bytes.
        const QByteArray runs = LumorasLayerCodec::encodeLumorasLayer(image.data(), w, h, lit);
        return LumorasMesh::writeLayerHead(file, layerHeadFor(lit, w, h, runs.size()))
               && file.write(runs) == runs.size();
    });
    // The renderer's message is looked at before the write result, so a layer that failed to
    // render is not reported as a write error.
    error_ = layers.errorText();
    if (!error_.isEmpty())
        return MeshLoaderBase::errOwnMessage;
    if (!written)
        return MeshLoaderBase::errWrite;
    // The last look at the flag comes before the commit, so a cancelled save does not replace the
    // target.
    if (cancel_ && *cancel_) {
        out.discard();
        return 0;
    }
    // Calling an empty std::function would throw, and a caller may pass none.
    if (progress_)
        progress_(0);
    return out.commit() ? 0 : MeshLoaderBase::errWrite;
}
