#include "formats/CwsWriter.h"

#include "core/DiskSpace.h"
#include "formats/FormatsLog.h"

#include "core/CommonUtils.h"
#include "formats/CWSMesh.h"
#include "formats/CwsGcode.h"
#include "formats/GreyPngEncoder.h"
#include "formats/SliceLayerSource.h"
#include "formats/ZipArchiveStream.h"
#include "formats/ZipImagePictureWriter.h"
#include "formats/ZipImageStaging.h"
#include "formats/ZipSlicerImage.h"
#include "io/MeshLoaderBase.h"
#include "jobs/TimingLog.h"
#include "platform/PcInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <QTextStream>
#include <QThread>

#include <zlib.h>

namespace {
// Every entry is deflated, the PNG pictures too: their rows repeat, and
// their deflate streams with them.
const int kCwsArchiveLevel = Z_BEST_SPEED;

} // namespace

CwsWriter::CwsWriter(SliceLayerSource& source, const SliceSaveInputs& inputs, const QString& resin,
                     const std::atomic<bool>* cancelFlag, Progress progress)
    : source_(source), in_(inputs), resin_(resin), cancel_(cancelFlag), progress_(std::move(progress))
{
}

// Every worker renders and encodes its layers while the job thread only
// waits for them: one worker per thread the free memory allows.
int CwsWriter::workerCount()
{
    return std::max(PcInfo::threadWorkerCount(), 2);
}

int CwsWriter::failArchive_(const ZipArchiveStream& archive, const QString& folder)
{
    error_ = CWSMesh::tr("The archive could not be written: %1").arg(archive.errorText());
    removeDirRecursively(folder);
    return MeshLoaderBase::errOwnMessage;
}

int CwsWriter::write(const QString& path)
{
    printTimeCost("cws cost time", true);
    qCDebug(formatsLog) << "machineType " << in_.machineType;
    const CwsGcode::PictureForm form = CwsGcode::pictureFormFor(in_.machineType);
    const ZipImageStaging::Folder staging =
        ZipImageStaging::acquire(stagingBase_.isEmpty() ? ZipImageStaging::defaultBase() : stagingBase_);
    const QString folder = staging.path();
    if (folder.isEmpty())
        return MeshLoaderBase::errDirectory;
    if (progress_)
        progress_(0.02f);
    if (!in_.hasSummary) {
        qCWarning(formatsLog) << "CWSMesh::save: no print summary";
        return MeshLoaderBase::errOpen;
    }
    if (!source_.ensureSlicedWithoutWallThickness() || in_.resolutionX <= 0 || in_.resolutionY <= 0) {
        error_ = CWSMesh::tr("There are no sliced layers to save.");
        removeDirRecursively(folder);
        return MeshLoaderBase::errOwnMessage;
    }
    const QDir dir(folder);
    // A scene with nothing to show has no previews.
    const QImage scene = source_.scenePicture();
    ZipSlicerImage::savePreviewPicture(scene, scene, dir.filePath(QStringLiteral("preview.png")), false);
    ZipSlicerImage::savePreviewPicture(scene, scene, dir.filePath(QStringLiteral("preview_cropping.png")), true);
    // The archive is written while the layers are made: each picture worker
    // packs its own layers and they go in in layer order.
    ZipArchiveStream archive(path);
    const QStringList previews = {QStringLiteral("preview.png"), QStringLiteral("preview_cropping.png")};
    if (!archive.open() || !archive.addFiles(dir, previews, kCwsArchiveLevel))
        return failArchive_(archive, folder);

    std::vector<int> flips;
    if (in_.projectType == QLatin1String("LCD_mirror"))
        flips.push_back(0);
    const ProfilePrintPara& p = in_.profile;
    QString layers;
    int written = 0;
    auto done = [&](const ZipImagePictureWriter::Layer& layer) {
        if (!layer.rendered)
            return true;
        if (!archive.add(layer.fileName, layer.picture))
            return false;
        const LayerPara& w = layer.walk.para;
        CwsGcode::LayerMotion m;
        m.exposureTime = w.layerExposureTime;
        m.lightOffTime = w.layerLightOffTime;
        m.liftSpeed = w.layerLiftSpeed;
        m.dropSpeed = w.layerDropSpeed;
        m.liftHeight = p.normalLayerLiftHeight;
        m.layerHeight = p.layerHeight;
        layers += CwsGcode::layerBlock(layer.walk.layerIndex, m);
        ++written;
        return true;
    };
    const int workers = workerCount();
    std::vector<GreyPngEncoder> encoders(static_cast<size_t>(workers));
    const bool grey = form == CwsGcode::PictureForm::Grey;
    const ZipImagePictureWriter::Encode encode =
        grey ? ZipImagePictureWriter::Encode(
                   [&encoders](int worker, const uint16_t* samples, int width, int height, const QRect& lit) {
                       return encoders[size_t(worker)].encodeSamples(samples, width, height, lit);
                   })
             : ZipImagePictureWriter::Encode([form](int, const uint16_t* samples, int width, int height, const QRect&) {
                   return ZipImagePictureWriter::pngFile(CwsGcode::packedPicture(samples, width, height, form));
               });
    ZipImagePictureWriter pictures(source_, in_, flips, cancel_, progress_);
    pictures.setDisplayCorrection(MeshLoaderBase::getDisplayCorrectMatrix());
    pictures.setArchiveLevel(kCwsArchiveLevel);
    if (grey)
        pictures.setRunEncoder([&encoders](int worker, const LayerRunImage& runs) {
            return encoders[size_t(worker)].encodeRuns(runs);
        });
    const int result = pictures.run(folder, workers, CwsGcode::pictureName, encode, done);
    if (result != 0) {
        if (!archive.errorText().isEmpty())
            return failArchive_(archive, folder);
        error_ = pictures.errorText();
        removeDirRecursively(folder);
        return MeshLoaderBase::errOwnMessage;
    }
    const bool cancelled = cancel_ && *cancel_;
    // The header is written last so that it counts the layers the file holds.
    const QString text = CwsGcode::headerText(in_, resin_, written, QDateTime::currentDateTime())
                         + CwsGcode::startBlock() + layers
                         + CwsGcode::endBlock(in_.machineHeight, source_.layerCount(), p.layerHeight);
    QSaveFile gcode(dir.filePath(CwsGcode::gcodeName()));
    bool ok = gcode.open(QIODevice::WriteOnly);
    if (ok) {
        QTextStream stream(&gcode);
        stream << text;
        stream.flush();
        ok = DiskSpace::finishSave(gcode, stream.status() == QTextStream::Ok);
    }
    int code = 0;
    if (!ok) {
        code = MeshLoaderBase::errWrite;
    } else if (!cancelled) {
        // A cancelled save drops the archive unfinished: the target stays.
        const QStringList gcodeFile = {CwsGcode::gcodeName()};
        if (!(archive.addFiles(dir, gcodeFile, kCwsArchiveLevel) && archive.commit()))
            return failArchive_(archive, folder);
    }
    removeDirRecursively(folder);
    printTimeCost("cws cost time");
    return code;
}
