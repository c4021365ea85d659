/*
 * Writes the sliced layers as a zip archive or as a folder of loose files. write() picks the
 * variant, takes a staging folder and starts the slicing; writeSliced_() then builds the G-code
 * text and lets a ZipImagePictureWriter drive the work through callbacks. The done callback
 * appends each layer's picture and G-code block, so the G-code and area texts depend on the order
 * in which layers reach it. The header and start block are put together before that run, the end
 * block after it, and an archive is completed only once the slicing has finished successfully.
 * Failures with a text of their own leave it in error_.
 */
#include "formats/ZipImageWriter.h"

#include "core/DiskSpace.h"
#include "formats/FormatsLog.h"

#include "platform/PcInfo.h"
#include "core/CommonUtils.h"
#include "formats/GreyPngEncoder.h"
#include "formats/SliceLayerSource.h"
#include "formats/ZipArchiveStream.h"
#include "formats/ZipImageArchive.h"
#include "formats/ZipImageGcode.h"
#include "formats/ZipImagePictureWriter.h"
#include "formats/ZipImageStaging.h"
#include "formats/ZipImageSvg.h"
#include "formats/ZipSlicerImage.h"
#include "io/MeshLoaderBase.h"
#include "io/SaveTargetProblem.h"
#include "jobs/TimingLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <QTextStream>
#include <QThread>

#include <zlib.h>

using ZipImageGcode::general;

namespace {
// Every entry is deflated, the PNG pictures too: their rows repeat, and
// their deflate streams with them.
const int kArchiveLevel = Z_BEST_SPEED;


QImage argbPicture(const uint16_t* samples, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        // The offset is computed in size_t, so a large picture cannot overflow an int. Only the
        // low byte of a sample reaches the picture: 0x0180 becomes grey 128.
        const uint16_t* source = samples + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            const int g = source[x] & 0xFF;
            row[x] = qRgba(g, g, g, 255);
        }
    }
    return image;
}

// Every worker renders and encodes its layers while the job thread only
// waits for them: one worker per thread the free memory allows.
int zipWorkerCount()
{
    return std::max(PcInfo::threadWorkerCount(), 2);
}
} // namespace

ZipImageWriter::Extras ZipImageWriter::Extras::from(const SliceSaveInputs& in)
{
    Extras e;
    e.resin = in.resin;
    e.zipExportFormat = in.zipExportFormat;
    e.zSlowUpDistance = in.zSlowUpDistance;
    e.areaProfiles = in.areaProfiles;
    return e;
}

// The source is kept by reference and the cancel flag as a pointer, so both must outlive the
// writer; the inputs and extras are copied. The cancel flag and the progress function may be
// empty.
ZipImageWriter::ZipImageWriter(SliceLayerSource& source, const SliceSaveInputs& inputs, const Extras& extras,
                               const std::atomic<bool>* cancelFlag, Progress progress)
    : source_(source), in_(inputs), extras_(extras), cancel_(cancelFlag), progress_(std::move(progress))
{
}

// The registry picks this writer whatever the case of the suffix, so the
// variant is read the same way: "PART.SVG.ZIP" is the SVG archive.
ZipImageWriter::Variant ZipImageWriter::variantForPath(const QString& path, const QString& zipExportFormat)
{
    const auto endsWith = [&path](const char* suffix) {
        return path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
    };
    if (endsWith("zip_raw_png"))
        return Variant::RawPng;
    if (endsWith("zip_raw_png_32b"))
        return Variant::RawPng32;
    if (endsWith("zip_raw_svg"))
        return Variant::RawSvg;
    if (endsWith("zip_raw_svg_png"))
        return Variant::RawSvgPng;
    if (endsWith("zip_raw_area_png"))
        return Variant::RawAreaPng;
    // Reached only when no raw suffix matched, so the export setting turns "part.zip" into an SVG
    // archive but leaves a "zip_raw_png" path a PNG save.
    if (zipExportFormat == QLatin1String("svg") || endsWith(".svg.zip"))
        return Variant::SvgArchive;
    return Variant::PngArchive;
}

QString ZipImageWriter::withMachineHeight(QString text, double machineHeight)
{
    return text.replace(QLatin1String("{machine_height}"), general(machineHeight));
}

// Builds one ";name:value" line for each pair, in list order. Two values stand under two
// spellings, "bottomLayCount" beside "bottomLayerCount" and "bottomLayExposureTime" beside
// "bottomLayerExposureTime"; ZipSlicerImage::load() reads the longer ones. Names changed here have
// to change there too.
QString ZipImageWriter::headerText(const SliceSaveInputs& in, const Extras& e, int layerCount)
{
    const ProfilePrintPara& p = in.profile;
    const PrintSummary& s = in.summary;
    // The light-off times count only in wait mode 1; in the other modes the header gives both as
    // 0.
    const bool byLightOff = p.printWaitMode == 1;
    const QList<QPair<const char*, QString>> lines = {
        {"fileName", e.fileName},
        {"machineType", in.machineType},
        {"estimatedPrintTime", general(s.printTimeSeconds)},
        {"volume", general(s.volume)},
        {"resin", e.resin},
        {"weight", general(s.weight)},
        {"price", general(s.priceValue)},
        {"layerHeight", general(p.layerHeight)},
        {"resolutionX", QString::number(in.resolutionX)},
        {"resolutionY", QString::number(in.resolutionY)},
        {"machineX", general(in.machineWidth)},
        {"machineY", general(in.machineDepth)},
        {"machineZ", general(in.machineHeight)},
        {"projectType", in.projectType},
        {"transitionLayerCount", QString::number(p.transitionLayerCount)},
        {"transitionLayerType", QString::number(p.transitionLayerType)},
        {"normalExposureTime", general(p.normalExposureTime)},
        {"bottomLayExposureTime", general(p.bottomLayerExposureTime)},
        {"bottomLayerExposureTime", general(p.bottomLayerExposureTime)},
        {"normalDropSpeed", general(p.normalLayerDropSpeed)},
        {"normalLayerLiftHeight", general(p.normalLayerLiftHeight)},
        {"zSlowUpDistance", general(e.zSlowUpDistance)},
        {"normalLayerLiftSpeed", general(p.normalLayerLiftSpeed)},
        {"bottomLayCount", QString::number(p.bottomLayerCount)},
        {"bottomLayerCount", QString::number(p.bottomLayerCount)},
        {"shrinkageX", general(p.xShrinkageCompensation)},
        {"shrinkageY", general(p.yShrinkageCompensation)},
        {"shrinkageZ", general(p.zShrinkageCompensation)},
        {"mirror", in.projectType == QLatin1String("LCD_mirror") ? QStringLiteral("1") : QStringLiteral("0")},
        {"totalLayer", QString::number(layerCount)},
        {"bottomLayerLiftHeight", general(p.bottomLayerLiftHeight)},
        {"bottomLayerLiftSpeed", general(p.bottomLayerLiftSpeed)},
        {"bottomLightOffTime", general(byLightOff ? p.bottomLightOffTime : 0.0)},
        {"lightOffTime", general(byLightOff ? p.lightOffTime : 0.0)},
    };
    QString text;
    // Name and value go into a single arg() call, so a file or resin name that contains "%2" is
    // not taken for a placeholder.
    for (const auto& line : lines)
        text += QStringLiteral(";%1:%2\n").arg(QLatin1String(line.first), line.second);
    return text;
}

QString ZipImageWriter::archiveFailure_(const QString& path, const QString& why)
{
    // "cannot replace NAME.zip" does not say that the name is too long.
    const QString problem = SaveTargetProblem::of(path);
    return problem.isEmpty() ? ZipSlicerImage::tr("The archive could not be written: %1").arg(why) : problem;
}

// Also called after the done callback has removed the folder, so it must cope with one that is
// already gone. The result code tells the caller to fetch errorText().
int ZipImageWriter::failArchive_(const ZipArchiveStream& archive, const QString& folder, const QString& path)
{
    error_ = archiveFailure_(path, archive.errorText());
    removeDirRecursively(folder);
    return MeshLoaderBase::errOwnMessage;
}

QByteArray ZipImageWriter::textBytes_(const QString& text, const char* codec)
{
    QByteArray bytes;
    QTextStream stream(&bytes, QIODevice::WriteOnly);
    if (codec)
        stream.setCodec(codec);
    stream << text;
    // The stream buffers its output; without the flush the returned bytes could miss the end of
    // the text.
    stream.flush();
    return bytes;
}

bool ZipImageWriter::writeText_(const QString& path, const QString& text, const char* codec)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = textBytes_(text, codec);
    // The count is compared because a write can stop short, on a full disk for example;
    // finishSave() is told of that as a failure.
    return DiskSpace::finishSave(file, file.write(bytes) == bytes.size());
}

int ZipImageWriter::write(const QString& path)
{
    printTimeCost("cost time", true);
    const Variant variant = variantForPath(path, extras_.zipExportFormat);
    // The hold has to last for the whole save. As a local of this method it ends at the return,
    // after the last file in the folder has been written, packed or removed.
    const ZipImageStaging::Folder staging =
        ZipImageStaging::acquire(stagingBase_.isEmpty() ? ZipImageStaging::defaultBase() : stagingBase_);
    const QString folder = staging.path();
    if (folder.isEmpty())
        return MeshLoaderBase::errDirectory;
    if (progress_)
        progress_(0.02f);
    if (!in_.hasSummary) {
        qCWarning(formatsLog) << "ZipSlicerImage::save: no print summary";
        return MeshLoaderBase::errOpen;
    }
    // The PNG pictures are rendered as their layers are cut; the SVG ones
    // take each layer's outlines from the finished result.
    const bool sliced = hasSvg(variant) ? source_.ensureSlicedWithoutWallThickness() : source_.startSlicingWithoutWallThickness();
    const int code = sliced ? writeSliced_(path, variant, folder) : noLayers_();
    // Whatever ended the save, the slicing it started is over before it
    // returns.
    source_.finishSlicing();
    printTimeCost("cost time");
    return code;
}

int ZipImageWriter::noLayers_()
{
    error_ = ZipSlicerImage::tr("There are no sliced layers to save.");
    return MeshLoaderBase::errOwnMessage;
}

// Runs the save from the header to the finished file or folder. Each exit below decides for itself
// what becomes of the staging folder; the final finishSlicing() is left to write().
int ZipImageWriter::writeSliced_(const QString& path, Variant variant, const QString& folder)
{
    // Both flags are true for RawSvgPng alone, which gets an SVG and a PNG of each layer.
    const bool svg = hasSvg(variant);
    const bool png = variant != Variant::SvgArchive && variant != Variant::RawSvg;
    if (in_.resolutionX <= 0 || in_.resolutionY <= 0)
        return noLayers_();
    const QDir dir(folder);
    const int layerCount = source_.layerCount();
    const ProfilePrintPara& p = in_.profile;
    const QString layerGcode = withMachineHeight(p.layerGcode, in_.machineHeight);
    // The layer code is searched once, before the layers come. The width found here also shapes
    // the picture names passed to run(), so the names in the G-code and those of the files agree.
    const ZipImageGcode::ImagePlaceholder image = ZipImageGcode::findImagePlaceholder(layerGcode);

    // The text grows in file order: header, start block, one block a layer from the done callback,
    // end block.
    QString gcode = headerText(in_, extras_, layerCount);
    gcode += QStringLiteral(";START_GCODE_BEGIN\n%1\n;START_GCODE_END\n")
                 .arg(withMachineHeight(p.startGcode, in_.machineHeight));
    const bool areaFile = variant == Variant::RawAreaPng;
    QString areaText = QStringLiteral("machineX:%1\nmachineY:%2\nxResolution:%3\nyResolution:%4\n\n")
                           .arg(general(in_.machineWidth), general(in_.machineDepth))
                           .arg(in_.resolutionX)
                           .arg(in_.resolutionY);

    // A scene with nothing to show has no previews.
    const QImage scene = source_.scenePicture();
    ZipSlicerImage::savePreviewPicture(scene, scene, dir.filePath(QStringLiteral("preview.png")), false);
    ZipSlicerImage::savePreviewPicture(scene, scene, dir.filePath(QStringLiteral("preview_cropping.png")), true);
    // The PNG archive is written while the layers are made: each picture
    // worker packs its own layers and they go in in layer order.
    std::unique_ptr<ZipArchiveStream> archive;
    if (variant == Variant::PngArchive) {
        archive = std::make_unique<ZipArchiveStream>(path);
        const QStringList previews = {QStringLiteral("preview.png"), QStringLiteral("preview_cropping.png")};
        // The previews are read from the staging folder, so they must go in before the first
        // layer, when that folder is removed.
        if (!archive->open() || !archive->addFiles(dir, previews, kArchiveLevel))
            return failArchive_(*archive, folder, path);
    }

    std::vector<int> flips;
    // The same project type sets Frame::mirrored for the SVG documents and the "mirror" line of
    // the header, which load() uses to flip the pictures back. The three have to stay in step.
    if (in_.projectType == QLatin1String("LCD_mirror"))
        flips.push_back(0);
    ZipImagePictureWriter pictures(source_, in_, flips, cancel_, progress_);
    // The done callback writes area blocks under the same areaProfiles flag. RawAreaPng always
    // renders PNG pictures, so its areas are measured whenever that flag is set.
    pictures.setMeasureAreas(extras_.areaProfiles && png);
    pictures.setRenderPictures(png);
    pictures.setDisplayCorrection(MeshLoaderBase::getDisplayCorrectMatrix());
    const ZipImageSvg::Frame frame = ZipImageSvg::Frame::of(in_);
    SliceLayerSource::LayerSections sections;
    const double fallSpeed = in_.summary.normalLayerDropSpeed;
    // The streamed archive holds the previews already: its staging folder
    // goes while the workers render the first layers, not on the way to the
    // commit, where its removal waited for the disk's journal.
    bool staged = true;
    // Takes over one layer. A false return goes with a text, either in the archive or in error_,
    // which the failure branch after run() looks for.
    auto done = [&](const ZipImagePictureWriter::Layer& layer) {
        if (archive && staged) {
            removeDirRecursively(folder);
            staged = false;
        }
        // An unrendered layer leaves a gap: it gets neither an archive entry nor a G-code block,
        // and the save goes on.
        if (!layer.rendered)
            return true;
        const LayerPara& w = layer.walk.para;
        const int index = layer.walk.layerIndex;
        if (archive && !archive->add(layer.fileName, layer.picture))
            return false;
        if (svg) {
            // A layer the slicer cannot cut leaves a gap, as an unrendered one does.
            if (!source_.layerSections(index, sections))
                return true;
            if (!writeText_(dir.filePath(ZipImageSvg::fileName(index)),
                            ZipImageSvg::layerDocument(frame, sections.models), "UTF-8")) {
                error_ = ZipSlicerImage::tr("The picture of layer %1 could not be written.").arg(index + 1);
                return false;
            }
        }
        // The heights in the G-code follow the Z compensation: a layer top at 10 mm with a
        // compensation of 101 is written as 10 * 1.01 = 10.1 mm.
        double z = w.layerTopHeight;
        if (w.config.bShrinkageXYRatio)
            z = z * (w.config.zShrinkageCompensation / 100.0);
        ZipImageGcode::LayerValues v;
        // Where a layer has both pictures, the G-code names the PNG.
        v.imageName = png ? layer.fileName : ZipImageSvg::fileName(index);
        v.position = z;
        v.liftSpeed = w.layerLiftSpeed;
        v.liftHeight = w.layerLiftHeight;
        v.fallSpeed = fallSpeed;
        // Times are in seconds in the layer and in milliseconds in the G-code: 2.5 becomes 2500.
        v.lightOffMs = double(w.layerLightOffTime) * 1000.0;
        v.exposureMs = double(w.layerExposureTime) * 1000.0;
        v.lightPwm = w.layerLightIntensityPWM;
        gcode += ZipImageGcode::layerBlock(index, z, ZipImageGcode::fillLayerGcode(layerGcode, image, v));
        // The area file counts layers from 1, while the SVG names and the G-code blocks are given
        // the index from 0.
        if (areaFile && extras_.areaProfiles) {
            const LayerAreaInfo& a = layer.area;
            areaText += QStringLiteral("layer:%1\ntotalPixel:%2\nmaxArea:%3\nminArea:%4\nminX:%5\nminY:%6\n"
                                       "maxX:%7\nmaxY:%8\nareaCount:%9\n=:=\n")
                            .arg(index + 1)
                            .arg(a.totalPixel)
                            .arg(a.maxArea)
                            .arg(a.minArea)
                            .arg(a.minX)
                            .arg(a.minY)
                            .arg(a.maxX)
                            .arg(a.maxY)
                            .arg(a.areaCount);
        }
        return true;
    };
    const int workers = zipWorkerCount();
    // One encoder for each worker, picked by the worker's number, so no two workers share one. The
    // callbacks hold the vector by reference; it must not be resized while run() is busy.
    std::vector<GreyPngEncoder> encoders(static_cast<size_t>(workers));
    const ZipImagePictureWriter::Encode encode =
        variant == Variant::RawPng32
            ? ZipImagePictureWriter::Encode([](int, const uint16_t* samples, int width, int height, const QRect&) {
                  return ZipImagePictureWriter::pngFile(argbPicture(samples, width, height));
              })
            : ZipImagePictureWriter::Encode(
                [&encoders](int worker, const uint16_t* samples, int width, int height, const QRect& lit) {
                    return encoders[size_t(worker)].encodeSamples(samples, width, height, lit);
                });
    if (archive)
        pictures.setArchiveLevel(kArchiveLevel);
    // The 32-bit variant gets no run encoder, since its pictures have to be built from samples by
    // argbPicture().
    if (variant != Variant::RawPng32)
        pictures.setRunEncoder([&encoders](int worker, const LayerRunImage& runs) {
            return encoders[size_t(worker)].encodeRuns(runs);
        });
    const int written = pictures.run(
        folder, workers, [&](int index) { return ZipImageGcode::pngName(index, image.width); }, encode, done);
    // The layers were rendered as they were cut: only a slicing that
    // succeeded makes them a file.
    if (!source_.finishSlicing()) {
        removeDirRecursively(folder);
        return noLayers_();
    }
    // Read once, so that every later step of this save goes by the same answer even if the flag
    // changes meanwhile.
    const bool cancelled = cancel_ && *cancel_;
    // The most specific text wins: the archive's own error first, then one set by the done
    // callback, then that of the picture writer. A raw save keeps its folder here with the layers
    // written so far.
    if (written != 0) {
        if (archive && !archive->errorText().isEmpty())
            return failArchive_(*archive, folder, path);
        if (error_.isEmpty())
            error_ = pictures.errorText();
        if (!isRaw(variant))
            removeDirRecursively(folder);
        return MeshLoaderBase::errOwnMessage;
    }
    gcode += QStringLiteral("\n;END_GCODE_BEGIN\n%1\n;END_GCODE_END\n")
                 .arg(withMachineHeight(p.endGcode, in_.machineHeight));
    // The streamed archive takes the G-code from memory: staged, it was
    // synced to the disk only to be read back and deleted.
    if ((!archive && !writeText_(dir.filePath(QStringLiteral("run.gcode")), gcode))
        || (areaFile && !writeText_(dir.filePath(QStringLiteral("area.info")), areaText))) {
        if (!isRaw(variant))
            removeDirRecursively(folder);
        return MeshLoaderBase::errWrite;
    }
    // A cancelled save also returns 0. What tells it apart for a raw save is the empty rawFolder_,
    // although the folder itself stays on the disk.
    int result = 0;
    if (isRaw(variant)) {
        rawFolder_ = cancelled ? QString() : folder;
    } else if (archive) {
        // A cancelled save drops the archive unfinished: the target stays.
        if (!cancelled
            && !archive->add(QStringLiteral("run.gcode"), ZipArchiveStream::pack(textBytes_(gcode), kArchiveLevel)))
            return failArchive_(*archive, folder, path);
        // Gone already unless no layer came: removed after the commit, its
        // files waited for the disk's journal to take the archive in first.
        removeDirRecursively(folder);
        // The commit comes last, after run.gcode has been added, so that the target is replaced
        // only by a complete archive.
        if (!cancelled && !archive->commit())
            return failArchive_(*archive, folder, path);
    } else {
        QString why;
        // Packs whatever the folder holds, which is why the save has to start from an emptied one:
        // a stray file would end up in the archive.
        if (!cancelled && !ZipImageArchive::write(ZipImageArchive::folderEntries(folder), path, kArchiveLevel, &why)) {
            error_ = archiveFailure_(path, why);
            result = MeshLoaderBase::errOwnMessage;
        }
        removeDirRecursively(folder);
    }
    return result;
}
