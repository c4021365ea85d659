/*
 * Opens, previews, saves and copies slice files made of layer pictures and a G-code text. load()
 * unpacks the archive into a temporary folder, describes it in an OpenedFile and hands both to
 * adopt_(); from then on the preview queries decode pictures from that folder on demand. The
 * description and the folder are guarded by openedMutex_, and the slower work runs on a copy from
 * openedFile() without the lock. save() leaves the writing to ZipImageWriter, while copy() repacks
 * the unpacked folder with a rewritten run.gcode and so needs a file opened before.
 */
#include "formats/ZipSlicerImage.h"

#include "core/DiskSpace.h"
#include "formats/FormatsLog.h"

#include "core/ImageFilters.h"
#include "core/Model.h"
#include "core/SaturatingCast.h"
#include "formats/HeaderNumbers.h"
#include "formats/LayerPreviewMesh.h"
#include "formats/SliceLayerSource.h"
#include "formats/ZipImageSvg.h"
#include "formats/ZipImageWriter.h"
#include "slicer/LayerPreviewPort.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMutexLocker>
#include <QTemporaryDir>

namespace {
const int kPreviewSide = 150;


// The largest layer picture a file may hold: that of the catalogue's
// largest screen (7680 x 4320) stored at 32 bits a pixel without
// compression, with its row filter bytes and deflate block overhead.
const qint64 kMaxPictureBytes = qint64(160) << 20;
// 25,000 layers (its 250 mm of height at 0.01 mm), each picture compressed
// as a real layer of that screen compresses (well under 320 KB), and the
// G-code beside them.
const qint64 kMaxSliceFileBytes = qint64(8) << 30;
// Four entries for each of the 25,000 layers, since a layer may name several pictures.
const int kMaxSliceFileEntries = 100000;
// The G-code of those 25,000 layers at some 1 KB a layer, with room for
// long layer commands.
const qint64 kMaxGcodeBytes = qint64(64) << 20;

bool isSvgName(const QString& name)
{
    return name.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive);
}

// A layer picture of the file: PNG, or SVG drawn at the layer's size. A PNG
// whose header gives another size is not decoded: a header of a few bytes
// can ask for gigabytes.
QImage layerPicture(const QDir& dir, const QString& name, int width, int height)
{
    // Splitting an empty list of names yields one empty name, and filePath() of that would be the
    // folder itself.
    if (name.isEmpty())
        return QImage();
    if (isSvgName(name))
        return ZipImageSvg::picture(dir.filePath(name), width, height);
    QImageReader reader(dir.filePath(name), "PNG");
    if (reader.size() != QSize(width, height))
        return QImage();
    return reader.read();
}

// Calls paint(x, y, pixel) for every pixel of each picture of the names
// that has the layer's size, mirrored back in X when asked. False when no
// picture had the size.
template <typename Paint>
bool forEachPicturePixel(const QString& folder, const QString& names, int width, int height, bool mirrored,
                         const char* caller, Paint paint)
{
    bool any = false;
    const QDir dir(folder);
    // A layer may name several pictures, joined by colons. They are painted one after the other,
    // so paint() can see the same pixel more than once.
    for (const QString& name : names.split(QLatin1Char(':'))) {
        QImage picture = layerPicture(dir, name, width, height);
        // A picture that is missing or cannot be decoded is a null image of size 0 x 0, so this
        // test catches it as well.
        if (picture.width() != width || picture.height() != height) {
            if (caller)
                qCWarning(formatsLog).noquote() << "#!!!!Error LINE" << __LINE__
                                                << "FILE ..\\formats\\ZipSlicerImage  FUNC:"
                                                << caller << "picture" << name << "has another size";
            continue;
        }
        any = true;
        // The rows are read as QRgb below, which needs 32 bits a pixel; SVG pictures arrive here
        // as 8-bit grey.
        if (picture.format() != QImage::Format_ARGB32 && picture.format() != QImage::Format_RGB32)
            picture = picture.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            // x is the column handed to paint(); when mirrored it is read from the other end, so
            // in a row of 4 pixels column 0 gets pixel 3.
            for (int x = 0; x < width; ++x)
                paint(x, y, row[mirrored ? width - 1 - x : x]);
        }
    }
    return any;
}
} // namespace

// The instance is created on the first call, which C++ makes thread-safe, and is never deleted.
// What it must clean up is therefore tied to the end of the application object instead of the
// destructor.
ZipSlicerImage* ZipSlicerImage::getInstance()
{
    static ZipSlicerImage* instance = new ZipSlicerImage;
    return instance;
}

ZipImageArchive::Limits ZipSlicerImage::sliceFileLimits()
{
    // The limits work side by side: 8 GiB for the whole archive still allows no single entry above
    // 160 MiB. An uncompressed 7680 x 4320 picture at 4 bytes a pixel takes 132,710,400 bytes,
    // some 127 MiB, and fits.
    ZipImageArchive::Limits limits;
    limits.maxTotalBytes = kMaxSliceFileBytes;
    limits.maxEntries = kMaxSliceFileEntries;
    limits.maxEntryBytes = kMaxPictureBytes;
    return limits;
}

// The clean-up is connected only if an application object exists by now, so the instance has to be
// created after it. The direct connection runs it inside the destroyed signal, when no event loop
// is left to deliver a queued call.
ZipSlicerImage::ZipSlicerImage()
{
    suffixList << QStringLiteral("zip") << QStringLiteral("zip_raw_png") << QStringLiteral("zip_raw_png_32b")
               << QStringLiteral("zip_raw_svg") << QStringLiteral("zip_raw_svg_png")
               << QStringLiteral("zip_raw_area_png");
    // The format objects live as long as the process, so the unpacked folder
    // of the file open at the end would stay behind in the temporary folder.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QObject::destroyed, this, [this] { releaseSource(); }, Qt::DirectConnection);
}

ZipSlicerImage::~ZipSlicerImage() = default;

ZipSlicerImage::OpenedFile ZipSlicerImage::openedFile() const
{
    // Returns a copy, so that a caller can decode pictures for a long time without keeping the
    // lock. The copy names the folder but does not keep it alive.
    QMutexLocker lock(&openedMutex_);
    return opened_;
}

void ZipSlicerImage::releaseSource()
{
    QMutexLocker lock(&openedMutex_);
    opened_ = OpenedFile();
    // Dropping the QTemporaryDir deletes the folder from the disk. The description is cleared
    // under the same lock, so nobody can take a fresh copy that points to the deleted folder.
    extracted_.reset();
}

void ZipSlicerImage::adopt_(std::unique_ptr<QTemporaryDir> folder, const OpenedFile& file)
{
    QMutexLocker lock(&openedMutex_);
    opened_ = file;
    // Replacing the pointer deletes the folder of the file opened before. The new folder must be
    // the one named in file.extractDir.
    extracted_ = std::move(folder);
}

// ---------------------------------------------------------------------------
// Pictures

void ZipSlicerImage::savePreviewPicture(const QImage& screenshot, const QImage& source, const QString& path,
                                        bool small)
{
    // The crop is found on the screenshot but cut from the source, so both need the same pixel
    // grid. An empty scene has no valid rectangle and leaves no file.
    const QRect rect = contentBoundingRect(screenshot, false);
    if (!rect.isValid() || source.isNull())
        return;
    QImage picture = source.copy(rect);
    // Expanding makes the shorter side 150 pixels and lets the longer one exceed it: a crop of 800
    // x 600 becomes 200 x 150.
    if (small)
        picture = picture.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatioByExpanding, Qt::FastTransformation);
    // The save goes on without a preview, but a full disk is told.
    if (!picture.save(path))
        DiskSpace::noteFailedWrite(path);
}

int ZipSlicerImage::readLayerMask(const QString& folder, const QString& names, uint8_t* buffer, int width,
                                  int height, bool mirrored)
{
    // Cleared first, because the pictures below only ever set pixels. The result is the union of
    // all pictures of the layer, with 1 for each pixel of grey 128 or more.
    std::fill(buffer, buffer + size_t(width) * size_t(height), uint8_t(0));
    const QDir dir(folder);
    for (const QString& name : names.split(QLatin1Char(':'))) {
        // The first picture that does not fit ends the call with -1; what earlier pictures have
        // set stays in the buffer.
        const QImage picture = layerPicture(dir, name, width, height);
        if (picture.width() != width || picture.height() != height)
            return -1;
        if (picture.format() == QImage::Format_Grayscale8) {
            for (int y = 0; y < height; ++y) {
                const uchar* row = picture.constScanLine(y);
                uint8_t* out = buffer + size_t(y) * size_t(width);
                for (int x = 0; x < width; ++x)
                    if (row[x] >= 128)
                        out[mirrored ? width - 1 - x : x] = 1;
            }
            continue;
        }
        // Mirroring is switched off in the call because the lambda does it on the output side.
        // Doing it in both places would cancel out.
        forEachPicturePixel(folder, name, width, height, false, nullptr, [&](int x, int y, QRgb p) {
            if (qRed(p) >= 128)
                buffer[size_t(y) * size_t(width) + size_t(mirrored ? width - 1 - x : x)] = 1;
        });
    }
    return 0;
}

QString ZipSlicerImage::misfitPicture(const QString& folder, const QString& names, int width, int height)
{
    // Goes by the PNG headers alone, without decoding. SVG pictures fit any size and missing files
    // are left to the decoding, so both are passed over. A file without a readable PNG header has
    // an invalid size and is reported.
    const QDir dir(folder);
    for (const QString& name : names.split(QLatin1Char(':'))) {
        if (name.isEmpty() || isSvgName(name) || !dir.exists(name))
            continue;
        const QSize size = QImageReader(dir.filePath(name), "PNG").size();
        if (size != QSize(width, height))
            return name;
    }
    return QString();
}

int ZipSlicerImage::checkFirstLayer_(const OpenedFile& file)
{
    // Only the first layer is checked, which keeps opening quick for files of many layers. A file
    // without layers passes.
    if (file.layerEntries.isEmpty())
        return 0;
    const QString misfit =
        misfitPicture(file.extractDir, file.layerEntries.first().names, file.resolutionX, file.resolutionY);
    if (misfit.isEmpty())
        return 0;
    // The header is read a second time for the message, as misfitPicture() returns only the name.
    const QSize claimed = QImageReader(QDir(file.extractDir).filePath(misfit), "PNG").size();
    return failWithText(ZipSlicerImage::tr("The file cannot be opened: its layer picture %1 (%2 x %3) is not "
                                           "of the file's resolution %4 x %5.")
                            .arg(misfit)
                            .arg(claimed.width())
                            .arg(claimed.height())
                            .arg(file.resolutionX)
                            .arg(file.resolutionY));
}

int ZipSlicerImage::openGcode_(QFile& gcode)
{
    if (!gcode.open(QIODevice::ReadOnly))
        return errInvalid;
    // Checked before parsing, so that an oversized text is never read into memory. The shift turns
    // the limit into the 64 MB of the message.
    if (gcode.size() > kMaxGcodeBytes)
        return failWithText(ZipSlicerImage::tr("The file cannot be opened: its G-code is larger than %1 MB.")
                                .arg(kMaxGcodeBytes >> 20));
    return 0;
}

bool ZipSlicerImage::decodeLayer_(const OpenedFile& file, int layer, uint8_t* out) const
{
    const int w = file.resolutionX, h = file.resolutionY;
    // The buffer is cleared before the index is checked, so an invalid layer gives a black picture
    // and not old data.
    std::fill(out, out + size_t(w) * size_t(h), uint8_t(0));
    if (layer < 0 || layer >= file.layerEntries.size())
        return false;
    return forEachPicturePixel(file.extractDir, file.layerEntries[layer].names, w, h, file.mirrored,
                               "ZipSlicerImage::getLayerImageDataSlot", [&](int x, int y, QRgb p) {
                                   // The mask leaves out alpha, since an opaque black pixel is not
                                   // zero as a whole. Black pixels are skipped so that a later
                                   // picture does not erase what an earlier one lit; a pixel lit
                                   // in both takes the later value.
                                   if ((p & 0xFFFFFF) != 0)
                                       out[size_t(y) * size_t(w) + size_t(x)] = uint8_t(p & 0xFF);
                               });
}

// ---------------------------------------------------------------------------
// Preview queries

int ZipSlicerImage::layerIndexForHeight(const QVector<ZipLayerEntry>& layers, float z)
{
    // Finds the first layer whose height is not below z. With heights 0.05, 0.10 and 0.15, z =
    // 0.07 gives index 1. A negative z, one above the top layer or an empty list gives n, which is
    // no valid index.
    const int n = layers.size();
    if (n == 0 || z < 0 || z > layers[n - 1].z)
        return n;
    int lo = 0, hi = n - 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (layers[mid].z < z)
            lo = mid + 1;
        else
            hi = mid;
    }
    // In ascending heights both loops stand still. They matter for a file whose heights are out of
    // order, where the halving above can stop beside a better neighbour.
    int i = lo;
    while (i < n - 1 && layers[i].z < z)
        ++i;
    while (i > 0 && layers[i - 1].z > z)
        --i;
    return i;
}

int ZipSlicerImage::layerIndexForHeight(float z) const
{
    QMutexLocker lock(&openedMutex_);
    return layerIndexForHeight(opened_.layerEntries, z);
}

void ZipSlicerImage::paintPreviewImage(float z, int& layer)
{
    // For a height outside the layers the index is the layer count, and the picture painted for it
    // is black.
    layer = layerIndexForHeight(z);
    paintPreviewImageNr(layer);
}

void ZipSlicerImage::paintPreviewGetHeightIndex(float z, int& layer)
{
    layer = layerIndexForHeight(z);
}

void ZipSlicerImage::paintPreviewGetIndexHeight(int layer, float& z)
{
    QMutexLocker lock(&openedMutex_);
    const int n = opened_.layerEntries.size();
    // An index past the end gives the height of the top layer, so the count that
    // layerIndexForHeight() returns for a height above it is accepted. No layers or a negative
    // index gives 0.
    z = n > 0 && layer >= 0 ? opened_.layerEntries[std::min(layer, n - 1)].z : 0.0f;
}

void ZipSlicerImage::paintPreviewLayerCnt(int& count)
{
    QMutexLocker lock(&openedMutex_);
    count = opened_.layerEntries.size();
}

void ZipSlicerImage::paintPreviewImageNr(int layer)
{
    LayerPreviewPort* preview = LayerPreviewPort::current();
    if (!preview)
        return;
    // Works on a copy, so the lock is not held while the picture is decoded and painted.
    const OpenedFile file = openedFile();
    if (file.resolutionX <= 0 || file.resolutionY <= 0)
        return;
    std::vector<uint8_t> grey(size_t(file.resolutionX) * size_t(file.resolutionY));
    decodeLayer_(file, layer, grey.data());
    paintLayerPicture(preview, grey.data(), file.resolutionX, file.resolutionY, file.platformX, file.platformY);
}

void ZipSlicerImage::getLayerImageDataSlot(int layer, QVector<unsigned char>& data)
{
    if (!LayerPreviewPort::current())
        return;
    const OpenedFile file = openedFile();
    // The size follows the file, and a resolution of zero empties the data and skips the decoding.
    // Without a preview port the caller's data is left as it was.
    data.fill(0, file.resolutionX * file.resolutionY);
    if (!data.isEmpty())
        decodeLayer_(file, layer, data.data());
}

void ZipSlicerImage::getLayerImageSizeSlot(QSize& size)
{
    QMutexLocker lock(&openedMutex_);
    size = QSize(opened_.resolutionX, opened_.resolutionY);
}

// ---------------------------------------------------------------------------
// Save and copy

int ZipSlicerImage::save(const QString& path)
{
    SliceLayerSource* source = layerSource();
    if (!source)
        return failWithText(ZipSlicerImage::tr("There are no sliced layers to save."));
    const SliceSaveInputs inputs = saveInputsFor(path);
    // The writer refers to the source and to cancelRequested, and its progress function to this
    // object, all of which outlast the call.
    ZipImageWriter writer(*source, inputs, ZipImageWriter::Extras::from(inputs), &cancelRequested,
                          [this](float value) { setProgress(value); });
    writer.setStagingBase(stagingBase);
    const int code = writer.write(path);
    // Only this code comes with a text from the writer; other codes are passed on as they are.
    // After a success the info names the raw folder, which is empty for an archive.
    if (code == errOwnMessage)
        return failWithText(writer.errorText());
    if (code == 0)
        sendInfo(writer.rawFolder());
    return code;
}

int ZipSlicerImage::repack_(const QString& path, const QString& replacedEntry, const QByteArray& text)
{
    const OpenedFile file = openedFile();
    if (file.extractDir.isEmpty())
        return errOpen;
    // The new archive is made from the files of the unpacked folder. The replaced entry drops its
    // source file and carries the text in memory instead, so the folder is not changed here.
    QVector<ZipImageArchive::Entry> entries = ZipImageArchive::folderEntries(file.extractDir);
    for (ZipImageArchive::Entry& e : entries)
        if (!replacedEntry.isEmpty() && e.name == replacedEntry) {
            e.sourcePath.clear();
            e.data = text;
        }
    QString why;
    if (!ZipImageArchive::write(entries, path, 1, &why))
        return failWithText(ZipSlicerImage::tr("The archive could not be written: %1").arg(why));
    return 0;
}

int ZipSlicerImage::copy(const QString& path)
{
    const SliceSaveInputs inputs = saveInputsFor(path);
    OpenedFile file = openedFile();
    QFile in(QDir(file.extractDir).filePath(QStringLiteral("run.gcode")));
    // Needs both the print summary, for the new values, and a file opened before, for the pictures
    // and the old text.
    if (!inputs.hasSummary || file.extractDir.isEmpty() || !in.open(QIODevice::ReadOnly))
        return errOpen;
    // Decoded with the locale's codec and encoded with it again below, so that text the rewrite
    // leaves alone keeps its bytes.
    const QString text = QString::fromLocal8Bit(in.readAll());
    in.close();
    const PrintSummary& s = inputs.summary;
    ZipImageGcode::CopyValues v;
    v.normalExposureTime = s.normalExposureTime;
    v.bottomLayerExposureTime = s.bottomLayerExposureTime;
    v.normalLayerDropSpeed = s.normalLayerDropSpeed;
    v.normalLayerLiftHeight = s.normalLayerLiftHeight;
    v.zSlowUpDistance = s.zSlowUpDistance;
    v.normalLayerLiftSpeed = s.normalLayerLiftSpeed;
    v.estimatedPrintTime = s.printTimeSeconds;
    const QString rewritten = ZipImageGcode::rewriteForCopy(text, file.headerValues, file.layerThickness, v);
    if (rewritten.isEmpty())
        return errOpen;
    const QByteArray bytes = rewritten.toLocal8Bit();
    // The archive is written before the unpacked run.gcode is touched. If it fails, that file and
    // the header values still match the opened file.
    const int code = repack_(path, QStringLiteral("run.gcode"), bytes);
    if (code != 0)
        return code;
    // A later copy of the same file starts from what was written now.
    QFile out(in.fileName());
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(bytes);
    QMutexLocker lock(&openedMutex_);
    // The header values go back together with the new text, as the next rewrite is given both. The
    // other fields stay as load() set them.
    opened_.headerValues = file.headerValues;
    sendInfo(QString());
    return 0;
}

// ---------------------------------------------------------------------------
// Load

std::unique_ptr<QTemporaryDir> ZipSlicerImage::unpack_(const QString& path, int& code)
{
    code = 0;
    // The folder deletes itself with its object, so each failing return below also removes what
    // has been unpacked by then.
    auto folder = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("volmirax-slice-XXXXXX")));
    if (!folder->isValid()) {
        code = errDirectory;
        return nullptr;
    }
    if (!ZipImageArchive::isArchive(path)) {
        code = errInvalid;
        return nullptr;
    }
    QString why;
    if (!ZipImageArchive::extract(path, folder->path(), unpackLimits, &why)) {
        qCWarning(formatsLog) << "ZipSlicerImage: archive refused:" << path << why;
        code = failWithText(ZipSlicerImage::tr("The file cannot be opened: %1.").arg(why));
        return nullptr;
    }
    return folder;
}

int ZipSlicerImage::buildPreview_(const OpenedFile& file, Model* model, bool madeHere, int workers,
                                  const Heights& heights)
{
    LayerPreviewMesh mesh(model, file.resolutionX, file.resolutionY, file.platformX, file.platformY);
    const int code = mesh.build(
        file.layerEntries.size(), workers,
        [&](int layer, uint8_t* out) {
            // The result is dropped and 0 returned, so a picture that does not fit leaves its
            // layer blank or partly filled in the preview instead of ending the build.
            readLayerMask(file.extractDir, file.layerEntries[layer].names, out, file.resolutionX,
                          file.resolutionY, file.mirrored);
            return 0;
        },
        heights, &cancelRequested, [this](float value) { setProgress(value); });
    // The flag is tested besides the code, because a cancel may arrive just as the build ends. A
    // model made for this load is deleted; one given by the caller stays with the caller. Either
    // way a cancel counts as success.
    if (code == LayerPreviewMesh::cancelled || cancelRequested) {
        if (madeHere)
            delete model;
        return 0;
    }
    return finishPreview(model, true);
}

int ZipSlicerImage::load(const QString& path, Model* target)
{
    int code = 0;
    std::unique_ptr<QTemporaryDir> folder = unpack_(path, code);
    // Only the code with a message of its own is passed on; any other failure to unpack is
    // reported as an invalid file.
    if (!folder)
        return code == errOwnMessage ? code : errInvalid;
    OpenedFile file;
    file.extractDir = folder->path();
    const QDir dir(file.extractDir);
    QFile gcode(dir.filePath(QStringLiteral("run.gcode")));
    // From here on a refusal returns before adopt_(), so the new folder is deleted with its object
    // and the file opened before stays open.
    if (const int refused = openGcode_(gcode))
        return refused;
    const ZipImageGcode::Parsed parsed =
        ZipImageGcode::parse(gcode, [&dir](const QString& name) { return dir.exists(name); });
    gcode.close();
    if (!parsed.valid)
        return errInvalid;
    if (!parsed.badNumber.isEmpty())
        return refuseNumber(parsed.badNumber);
    const QHash<QString, QString>& h = parsed.header;
    HeaderNumbers numbers(h);
    file.headerValues = h;
    file.layerThickness = numbers.toFloat("layerHeight");
    file.resolutionX = saturatingCast<int>(numbers.toFloat("resolutionX", "100"));
    file.resolutionY = saturatingCast<int>(numbers.toFloat("resolutionY", "100"));
    file.platformX = numbers.toFloat("machineX", "100");
    file.platformY = numbers.toFloat("machineY", "100");
    file.mirrored = numbers.toInt("mirror", "1") != 0;
    file.layerEntries = parsed.layers;
    if (file.layerEntries.isEmpty()) {
        // Without layer lines the pictures are 1.png .. n.png; a count the
        // archive cannot hold is bounded by what it holds.
        const int count = std::min(numbers.toInt("totalLayer"),
                                   int(dir.entryList(QDir::Files).size()));
        // Picture n ends at n layer heights: at 0.05 mm, "3.png" lies at 0.15. If the header
        // claims a million layers and the archive holds 12 files, the list gets 12 entries; a
        // negative count gives none.
        for (int n = 1; n <= count; ++n)
            file.layerEntries.push_back(ZipLayerEntry{float(n) * file.layerThickness, QStringLiteral("%1.png").arg(n)});
    }

    if (LayerPreviewPort* preview = LayerPreviewPort::current()) {
        const int layers = file.layerEntries.size();
        const QString name = QFileInfo(path).fileName();
        preview->editPrintSummary([&](PrintSummary& s) {
            s.layerHeight = file.layerThickness;
            s.normalExposureTime = numbers.toFloat("normalExposureTime");
            s.bottomLayerExposureTime = numbers.toFloat("bottomLayerExposureTime");
            s.printTimeSeconds = numbers.toFloat("estimatedPrintTime");
            s.normalLayerDropSpeed = numbers.toFloat("normalDropSpeed");
            // The layer code retracts every layer, bottom ones too, at the
            // one drop speed the header names.
            s.bottomLayerDropSpeed = s.normalLayerDropSpeed;
            s.normalLayerLiftHeight = numbers.toFloat("normalLayerLiftHeight");
            s.zSlowUpDistance = numbers.toFloat("zSlowUpDistance");
            s.normalLayerLiftSpeed = numbers.toFloat("normalLayerLiftSpeed");
            s.volume = numbers.toFloat("volume");
            s.weight = numbers.toFloat("weight");
            s.priceValue = numbers.toFloat("price");
            s.priceUnit.clear();
            s.printHeight = double(layers) * file.layerThickness;
            s.bottomLayerLiftHeight = numbers.toFloat("bottomLayerLiftHeight");
            s.bottomLayerLiftSpeed = numbers.toFloat("bottomLayerLiftSpeed");
            s.bottomLightOffTime = numbers.toFloat("bottomLightOffTime");
            s.lightOffTime = numbers.toFloat("lightOffTime");
            s.bottomLayerCount = saturatingCast<int>(numbers.toFloat("bottomLayerCount"));
            s.totalLayer = saturatingCast<int>(numbers.toFloat("totalLayer"));
            s.previewSaveFilter = LayerPreviewPort::saveFilterForFile(path);
            s.machineType = h.value(QStringLiteral("machineType"), QStringLiteral("0"));
            s.currFileName = name;
            s.plateSizeX = numbers.toFloat("machineX", "10");
            s.plateSizeY = numbers.toFloat("machineY", "10");
            // One plate with no offset.
            s.plateOffsets = {{0.0, 0.0, 0.0, 0.0}};
        });
    }
    // Asked only after the last header value has been read, those of the summary included, so that
    // a bad number in any of them counts.
    if (!numbers.allNumbers())
        return refuseNumber(numbers.firstBadValue());
    // The product is taken in 64 bits, as two large int values would overflow. The signs are
    // tested separately because two negative sizes have a positive product.
    if (qint64(file.resolutionX) * qint64(file.resolutionY) > maxPreviewPixels
        || file.resolutionX < 0 || file.resolutionY < 0)
        return errInvalid;
    if (const int refused = checkFirstLayer_(file))
        return refused;

    bool madeHere = false;
    Model* model = previewModelFor(path, target, madeHere);
    // The folder changes hands before the preview is built: the build reads its pictures through
    // file.extractDir, which exists only as long as extracted_ holds the folder.
    adopt_(std::move(folder), file);
    return buildPreview_(file, model, madeHere, LayerPreviewMesh::defaultWorkerCount(), heightsOf(file.layerEntries));
}

ZipSlicerImage::Heights ZipSlicerImage::heightsOf(const QVector<ZipLayerEntry>& layers)
{
    // The list is captured by value, so the function stays usable after the caller's list is gone.
    return [layers](int i) {
        const float z = layers[i].z;
        if (i + 1 < layers.size())
            return std::make_pair(z, layers[i + 1].z);
        // The top layer has no successor and is taken to be as thick as the step below it: heights
        // 0.05 and 0.10 give (0.10, 0.15) for the last one. A single layer at 0.05 gives (0.05,
        // 0.10).
        const float below = i > 0 ? layers[i - 1].z : 0.0f;
        return std::make_pair(z, 2 * z - below);
    };
}
