#include "formats/LumorasWriter.h"

#include "core/ImageFilters.h"
#include "core/LayerMask.h"
#include "formats/IslandPixelOverlay.h"
#include "formats/LumorasLayerCodec.h"
#include "formats/LumorasMesh.h"
#include "formats/SliceFileOutput.h"
#include "formats/SliceLayerSource.h"
#include "io/MeshLoaderBase.h"

#include <QCoreApplication>
#include <QDebug>
#include <QtEndian>

#include <cstring>
#include <vector>

namespace {
const std::vector<int> mirrorX{0};

bool writeBe32(QIODevice& out, int32_t value)
{
    char bytes[4];
    qToBigEndian<qint32>(value, bytes);
    return out.write(bytes, 4) == 4;
}
} // namespace

LumorasWriter::LumorasWriter(SliceLayerSource& source, const SliceSaveInputs& inputs, const bool* cancelFlag,
                             Progress progress)
    : source_(source), in_(inputs), cancel_(cancelFlag), progress_(std::move(progress))
{
}

LumorasHead LumorasWriter::headFromSummary(const LumorasHead& base, const PreviewPaiter::PrintSummary& s)
{
    LumorasHead h = base;
    h.layerHeight = s.layerHeight;
    h.exposureTime = s.normalExposureTime;
    h.lightOffTime = s.lightOffTime;
    h.bottomExposureTime = s.bottomLayerExposureTime;
    h.bottomLayerCount = s.bottomLayerCount;
    h.liftHeight = s.normalLayerLiftHeight;
    h.liftSpeed = s.normalLayerLiftSpeed / 60;
    h.dropSpeed = s.normalLayerDropSpeed / 60;
    h.volume = s.volume;
    return h;
}

LumorasHead LumorasWriter::headFor(const SliceSaveInputs& in)
{
    LumorasHead base;
    base.pixelSize = in.resolutionX > 0 ? in.machineWidth / in.resolutionX : 0.0;
    return headFromSummary(base, in.summary);
}

QByteArray LumorasWriter::writeLumorasPreview(const QImage& outline, const QImage& picture)
{
    const int pw = LumorasLayout::previewWidth, ph = LumorasLayout::previewHeight;
    QImage fitted;
    const QRect r = outline.isNull() ? QRect() : contentBoundingRect(outline, false);
    if (r.right() < r.left() || r.bottom() < r.top()) {
        qDebug() << "left:" << r.left() << r.right() << r.top() << r.bottom();
        qDebug() << "LumorasWriter: the scene picture shows no objects";
        if (!outline.isNull())
            fitted = outline.scaled(pw, ph, Qt::KeepAspectRatio, Qt::FastTransformation);
    } else {
        fitted = picture.copy(r.left(), r.top(), r.right() - r.left(), r.bottom() - r.top())
                     .scaled(pw, ph, Qt::KeepAspectRatio, Qt::FastTransformation);
    }
    if (!fitted.isNull())
        fitted = fitted.convertToFormat(QImage::Format_RGB32);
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
    const bool started = writeBe32(file, int32_t(sizeof LumorasLayout::versionBlock))
                         && file.write(LumorasLayout::versionBlock, sizeof LumorasLayout::versionBlock)
                                == qint64(sizeof LumorasLayout::versionBlock)
                         && LumorasMesh::writeHead(file, headFor(in_))
                         && file.write(writeLumorasPreview(scene, scene)) == LumorasLayout::previewBytes
                         && writeBe32(file, source_.layerCount());
    if (!started)
        return MeshLoaderBase::errWrite;
    const ProfilePrintPara& p = in_.profile;
    hasMask_ = p.bImageMask && loadMaskImage(mask_, p.imageMaskFile, in_.resolutionX, in_.resolutionY,
                                             p.maskGrayScaleUnit);
    source_.beginRender(1, mirrorX);
    const bool written = writeLayers_(file);
    source_.endRender();
    if (!error_.isEmpty())
        return MeshLoaderBase::resultCancelled;
    if (!written)
        return MeshLoaderBase::errWrite;
    if (cancel_ && *cancel_) {
        out.discard();
        return 0;
    }
    if (progress_)
        progress_(0);
    return out.commit() ? 0 : MeshLoaderBase::errWrite;
}

bool LumorasWriter::writeLayers_(QIODevice& out)
{
    const int count = source_.layerCount();
    const int w = in_.resolutionX, h = in_.resolutionY;
    std::vector<uint16_t> image(size_t(w) * size_t(h));
    for (int i = 0; i < count; ++i) {
        const uint16_t* samples = source_.renderLayer(0, i, w, h);
        if (!samples) {
            // The head announces every layer: a file with one missing would
            // print a wrong part.
            error_ = QCoreApplication::translate("LumorasMesh", "Layer %1 could not be rendered: %2")
                         .arg(i + 1)
                         .arg(source_.renderError(0));
            return false;
        }
        std::memcpy(image.data(), samples, image.size() * sizeof(uint16_t));
        IslandPixelOverlay::applyIslandPixels(source_.islandPixels(i), i, count, image.data(), w, h, mirrorX);
        if (hasMask_)
            applyMaskToLayer(reinterpret_cast<short*>(image.data()), mask_.constData(), w, h, mirrorX);
        if (progress_)
            progress_(float(i) / float(count));
        if (cancel_ && *cancel_)
            return true;
        int32_t lit = 0;
        const QByteArray runs = LumorasLayerCodec::encodeLumorasLayer(image.data(), w, h, lit);
        if (!LumorasMesh::writeLayerHead(out, layerHeadFor(lit, w, h, runs.size())) || out.write(runs) != runs.size())
            return false;
    }
    return true;
}
