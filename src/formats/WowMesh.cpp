/*
 * Loads a G-code-style slice file into a preview mesh, shows its layers, and saves or copies such
 * files. A load reads line by line, first the header, then the layers; each decoded image goes to
 * the mesh once the one above it is known, and index_ notes where its data or file name lies. The
 * preview methods later read single layers again through index_ and the still open file_, so no
 * pictures are kept. fileMutex_ keeps those reads apart from a running load.
 */
#include "formats/WowMesh.h"

#include "core/CommonUtils.h"
#include "core/Model.h"
#include "core/SaturatingCast.h"
#include "formats/FormatsLog.h"
#include "formats/LayerPreviewMesh.h"
#include "core/SliceFileOutput.h"
#include "formats/SliceLayerSource.h"
#include "formats/WowLayerMotions.h"
#include "formats/WowLayout.h"
#include "formats/WowWriter.h"
#include "slicer/LayerPreviewPort.h"
#include "settings/CurrentMachinePara.h"
#include "slicer/LonelyIslandTools.h"

#include <QFileInfo>
#include <QImage>

#include <climits>
#include <cmath>

namespace {
// Takes off all trailing line end characters, so files with LF and with CRLF ends give the same
// text.
QString lineText(const QByteArray& raw)
{
    QByteArray line = raw;
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

float numberAfter(const QString& line, const char* key)
{
    return numberAfterKey(line, QLatin1String(key), 0.0f);
}

int integerAfter(const QString& line, const char* key)
{
    return saturatingCast<int>(numberAfter(line, key));
}
} // namespace

// Made on the stack of load and handed to each line reader, so nothing of it outlasts the call.
// What the preview needs afterwards goes into members such as width_, thickness_ and index_.
struct WowMesh::LoadState
{
    Model* model = nullptr;
    // The parameter style's one lift for every layer.
    float liftHeight = 0, liftSpeed = 0, returnSpeed = 0;
    // From the header; 0 when it gives none.
    float bottomExposure = 0, normalExposure = 0;
    // The G-code layers' own moves and exposures.
    WowLayerMotions motions;
    QString machineName;
    // Starts as the current machine's size, which stands unless the header names another.
    float platformWidth = 0, platformDepth = 0;
    // The width of the last ";W:" line; the ";H:" line sets both.
    int headerWidth = 0;
    // The layer being read, -1 before the first. A ";L:" line sets it; the parameter style, whose
    // layer lines carry no number, counts up from 1.
    int layerNumber = -1;
    // Images decoded so far. The first only fills previous, since its faces need the layer above.
    int decoded = 0;
    // Bytes of the coming data block; 0 stands for the size of an uncompressed one-bit picture.
    int dataSize = 0;
    // Decides in load which reader gets the next line.
    bool headerEnded = false;
    // Set by a picture size out of range; it ends the read loop and fails the load.
    bool invalid = false;
    // The two layers before the one being decoded, a byte of 0 or 1 for each pixel.
    std::vector<uint8_t> below, previous;
};

WowMesh* WowMesh::getInstance()
{
    static WowMesh* instance = new WowMesh;
    return instance;
}

WowMesh::WowMesh()
{
    suffixList = QStringList{QStringLiteral("wow"), QStringLiteral("fhd")};
}

int WowMesh::save(const QString& path)
{
    SliceLayerSource* source = layerSource();
    if (!source)
        return failWithText(tr("There are no sliced layers to save."));
    // The layers are rendered through the printer's display correction.
    source->setDisplayCorrection(getDisplayCorrectMatrix());
    WowWriter writer(*source, saveInputsFor(path), &cancelRequested, [this](float value) { setProgress(value); });
    const int code = writer.write(path);
    // The source lives on after this save, so the correction is taken off whatever code the writer
    // gave.
    source->setDisplayCorrection(nullptr);
    if (code == errOwnMessage)
        return failWithText(writer.errorText());
    if (code == errOpen)
        qCWarning(formatsLog) << "WowMesh::save: no preview item";
    return code;
}

// --- decoding -------------------------------------------------------------------

std::vector<uint8_t> WowMesh::decodeLayerImage(const QByteArray& data, int width, int height, bool png)
{
    // The result has width x height entries whatever the data holds: missing rows and columns stay
    // 0, surplus ones are ignored. Stored column s lands at width - 1 - s, which undoes the file's
    // mirroring: at width 1440, column 0 goes to 1439.
    std::vector<uint8_t> out(size_t(width) * size_t(height), 0);
    if (png) {
        const QImage image = QImage::fromData(data, "PNG");
        for (int y = 0; y < std::min(height, image.height()); ++y)
            for (int s = 0; s < std::min(width, image.width()); ++s)
                if (qRed(image.pixel(s, y)) > 127)
                    out[size_t(y) * size_t(width) + size_t(width - 1 - s)] = 1;
        return out;
    }
    const int rowBytes = WowLayout::bytesPerRow(width);
    // Just whole rows are read: 1000 bytes at 180 a row give 5 rows, and the last 100 bytes are
    // left out.
    const int rows = std::min(height, rowBytes > 0 ? int(data.size() / rowBytes) : 0);
    for (int y = 0; y < rows; ++y) {
        const uchar* row = reinterpret_cast<const uchar*>(data.constData()) + qint64(y) * rowBytes;
        for (int s = 0; s < width; ++s)
            if (row[s / 8] & (1u << (s % 8)))
                out[size_t(y) * size_t(width) + size_t(width - 1 - s)] = 1;
    }
    return out;
}

// --- load -----------------------------------------------------------------------

bool WowMesh::setImageSize_(int width, int height, LoadState& s)
{
    // The preview keeps three layers of this size in memory.
    if (width <= 0 || height <= 0 || qint64(width) * height > maxPreviewPixels) {
        // The size and buffers in use stay as they were. The product above is taken in 64 bits, so
        // that two large numbers cannot wrap round to an accepted size.
        s.invalid = true;
        return false;
    }
    width_ = width;
    height_ = height;
    // Both start dark, so the first layer is built with nothing below it.
    s.below.assign(size_t(width) * size_t(height), 0);
    s.previous.assign(size_t(width) * size_t(height), 0);
    return true;
}

// Returns true at the first ";L:" line, which belongs to the layers already and so opens the first
// motion record. The parameters heading instead sets parameterStyle_, and load then sends the rest
// of the header to readParameterLine_.
bool WowMesh::readHeaderLine_(const QString& line, LoadState& s)
{
    // The layer buffers are sized with the picture: the width waits for its
    // height, so a later width line cannot leave them smaller than a layer.
    if (line.startsWith(QLatin1String(";W:")))
        s.headerWidth = integerAfter(line, "W:");
    else if (line.startsWith(QLatin1String(";H:"))) {
        // A line left from an earlier load would make readLayerLine_ take this file's first lift
        // for the layer thickness.
        liftLineSeen_.clear();
        setImageSize_(s.headerWidth, integerAfter(line, "H:"), s);
    } else if (line.startsWith(QLatin1String(";Machine:")))
        s.machineName = line.mid(9);
    else if (line.startsWith(QLatin1String(";X:")))
        s.platformWidth = numberAfter(line, "X:");
    else if (line.startsWith(QLatin1String(";Y:")))
        s.platformDepth = numberAfter(line, "Y:");
    else if (line.startsWith(QLatin1String(";Time:")))
        time_ = numberAfter(line, "Time:");
    else if (line.startsWith(QLatin1String(";BE:")))
        s.bottomExposure = numberAfter(line, "BE:");
    else if (line.startsWith(QLatin1String(";NE:")))
        s.normalExposure = numberAfter(line, "NE:");
    else if (line.startsWith(QLatin1String(";*Build and Slicing Parameters*")))
        parameterStyle_ = true;
    else
        readPositioning_(line, s);
    if (line.startsWith(QLatin1String(";L:"))) {
        s.layerNumber = integerAfter(line, "L:");
        s.dataSize = 0;
        s.motions.startLayer();
        return true;
    }
    return false;
}

bool WowMesh::readParameterLine_(const QString& line, LoadState& s)
{
    if (line.startsWith(QLatin1String(";Resolution="))) {
        // Preset with the size in use; a line that does not parse leaves both alone and changes
        // nothing.
        int w = width_, h = height_;
        if (parseIntPair(line, QStringLiteral(";Resolution="), QStringLiteral("x"), w, h))
            setImageSize_(w, h, s);
    } else if (line.startsWith(QLatin1String(";Build Size="))) {
        float x = 0, y = 0, z = 0;
        if (parseNumberTriple(line, QStringLiteral(";Build Size="), QStringLiteral("x"), x, y, z)) {
            s.platformWidth = x;
            s.platformDepth = y;
        }
    } else if (line.startsWith(QLatin1String(";Machine Name="))) {
        s.machineName = line.mid(14);
    } else if (line.startsWith(QLatin1String(";Layer Thickness="))) {
        thickness_ = numberAfter(line, "=");
    } else if (line.startsWith(QLatin1String(";Layer Time="))) {
        s.normalExposure = numberAfter(line, "=");
    } else if (line.startsWith(QLatin1String(";Bottom Layers Time="))) {
        s.bottomExposure = numberAfter(line, "=");
    } else if (line.startsWith(QLatin1String(";Lift Distance="))) {
        s.liftHeight = numberAfter(line, "=");
    } else if (line.startsWith(QLatin1String(";Lift Speed="))) {
        s.liftSpeed = numberAfter(line, "=");
    } else if (line.startsWith(QLatin1String(";Decline Speed="))) {
        // This line ends the header, so a parameter that came after it would reach readLayerLine_,
        // which skips lines that do not start with a brace.
        s.returnSpeed = numberAfter(line, "=");
        s.layerNumber = 1;
        return true;
    }
    return false;
}

void WowMesh::addDecoded_(LoadState& s, std::vector<uint8_t> layer)
{
    // The faces of a layer depend on its neighbours on both sides, so each image is built one step
    // late. When layer 5 arrives, layer 4 is built between 3 and 4 thicknesses, with 3 below it
    // and 5 above.
    if (s.decoded >= 1) {
        const int L = s.layerNumber;
        addLayerImageToMesh(s.model, s.below.data(), s.previous.data(), layer.data(), (float(L) - 2) * thickness_,
                            (float(L) - 1) * thickness_, width_, height_, s.platformWidth, s.platformDepth);
        // The layer just built becomes the one below. What the swap leaves in previous is replaced
        // by the new image right after.
        s.below.swap(s.previous);
    }
    s.previous = std::move(layer);
    ++s.decoded;
}

// Builds the last image, which no later one has triggered, with an empty layer above it so that
// its top is closed. Without any decoded image there is nothing to do.
void WowMesh::finishFaces_(LoadState& s)
{
    if (s.decoded < 1 || s.previous.empty())
        return;
    const std::vector<uint8_t> none(s.previous.size(), 0);
    // A single image has nothing below it either.
    if (s.decoded == 1)
        s.below.assign(s.previous.size(), 0);
    const int L = s.layerNumber;
    addLayerImageToMesh(s.model, s.below.data(), s.previous.data(), none.data(), (float(L) - 1) * thickness_,
                        float(L) * thickness_, width_, height_, s.platformWidth, s.platformDepth);
}

void WowMesh::readDataBlock_(LoadState& s)
{
    const qint64 offset = file_.pos();
    // The position is just past the "{{" line. Without a given size the block counts as plain
    // bits: 1440 x 2560 pixels take 180 * 2560 = 460800 bytes.
    const qint64 size = s.dataSize > 0 ? s.dataSize : qint64(WowLayout::bytesPerRow(width_)) * height_;
    // A block that the file cannot hold ends the layers.
    if (width_ <= 0 || height_ <= 0 || size > file_.size() - offset || offset > INT_MAX || size > INT_MAX) {
        // Standing at the end makes load's loop stop without an error, so the layers read before
        // are kept. The INT_MAX limits are there because index entries hold 32-bit numbers.
        file_.seek(file_.size());
        return;
    }
    // Entered before decoding, so a block whose picture cannot be decoded still counts as a layer,
    // a dark one.
    index_.push_back({int32_t(offset), int32_t(size)});
    const QByteArray data = file_.read(size);
    addDecoded_(s, decodeLayerImage(data, width_, height_, png_));
}

void WowMesh::readLayerLine_(const QString& line, qint64 lineStart, LoadState& s)
{
    // Here a layer is a line such as "{0001.png}" that names an image file in the slice file's
    // folder. A line without that form, or whose image does not open, adds no layer.
    if (parameterStyle_) {
        const int close = line.indexOf(QLatin1Char('}'));
        if (!line.startsWith(QLatin1Char('{')) || close <= 0)
            return;
        const QString name = line.mid(1, close - 1);
        QFile image(folder_ + QLatin1Char('/') + name);
        if (!image.open(QIODevice::ReadOnly) || width_ <= 0 || height_ <= 0)
            return;
        // The entry marks the name inside the slice file, past the brace, not image data:
        // readStored_ reads the name back and opens that file. The length is in UTF-8 bytes, as it
        // is used to read from the file.
        const qint64 nameOffset = lineStart + 1;
        index_.push_back({int32_t(std::min<qint64>(nameOffset, INT_MAX)), int32_t(name.toUtf8().size())});
        addDecoded_(s, decodeLayerImage(image.readAll(), width_, height_, true));
        ++s.layerNumber;
        return;
    }
    if (line.startsWith(QLatin1String("G1 Z"))) {
        const float z = numberAfter(line, "Z"), f = numberAfter(line, "F");
        s.motions.move(z, f);
        // Layer 1 tells the thickness. Its first positive height is the lift, and a move after it
        // gives the thickness: an absolute 0.05 directly, a relative -4.95 after a lift of 5 as 5
        // - 4.95 = 0.05.
        if (s.layerNumber == 1 && z > 0 && liftLineSeen_.isEmpty()) {
            liftLineSeen_ = line;
            s.liftHeight = z;
        } else if (s.layerNumber == 1) {
            thickness_ = z > 0 ? z : s.liftHeight + z;
        }
    }
    readPositioning_(line, s);
    if (line.startsWith(QLatin1String(";L:"))) {
        s.layerNumber = integerAfter(line, "L:");
        // A size holds for its own layer; without the reset, a layer that gives none would be read
        // with the length of the one before.
        s.dataSize = 0;
        s.motions.startLayer();
    } else if (line.startsWith(QLatin1String(";dataSize:"))) {
        s.dataSize = integerAfter(line, "dataSize:");
    } else if (line.startsWith(QLatin1String("{{"))) {
        // Also moves the file past the block, so load goes on with text and does not take image
        // bytes for lines.
        readDataBlock_(s);
    } else if (line.startsWith(QLatin1String("G4"))) {
        s.motions.expose(numberAfter(line, "S"));
    }
}

// Called for header and layer lines alike: start code may switch the mode before the first layer,
// and it holds until another line changes it.
void WowMesh::readPositioning_(const QString& line, LoadState& s)
{
    if (line.startsWith(QLatin1String("G91")))
        s.motions.setRelative(true);
    else if (line.startsWith(QLatin1String("G90")))
        s.motions.setRelative(false);
}

int WowMesh::load(const QString& path, Model* given)
{
    bool madeHere = false;
    Model* model = previewModelFor(path, given, madeHere);
    QMutexLocker lock(&fileMutex_);
    index_.clear();
    parameterStyle_ = false;
    png_ = WowLayout::isPngPath(path);
    folder_ = dirOfPath(path);
    if (!reopen_(path)) {
        // A model made for this load is deleted on each early return; one that the caller gave
        // stays the caller's.
        if (madeHere)
            delete model;
        return errInvalid;
    }
    // Stands until the file tells its own thickness.
    thickness_ = 0.1f;
    time_ = 0.0f;
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    LoadState s;
    s.model = model;
    s.platformWidth = float(machine->machineWidth);
    s.platformDepth = float(machine->machineDepth);
    // The size in use serves a file that names none, so the buffers are made for it up front.
    s.headerWidth = width_;
    if (width_ > 0 && height_ > 0)
        setImageSize_(width_, height_, s);
    // A refusal of that earlier size must not fail this file, which may still name a good one.
    s.invalid = false;
    const qint64 size = file_.size();
    while (!file_.atEnd() && !s.invalid) {
        if (size > 0)
            setProgress(float(double(file_.pos()) / double(size)));
        if (cancelRequested)
            break;
        // Taken before the line is read, since the index of the parameter style counts from the
        // line's start.
        const qint64 lineStart = file_.pos();
        const QString line = lineText(file_.readLine());
        if (s.headerEnded)
            readLayerLine_(line, lineStart, s);
        else
            s.headerEnded = parameterStyle_ ? readParameterLine_(line, s) : readHeaderLine_(line, s);
    }
    // A file that ends within its header has no layers to show. The index is emptied and the file
    // closed, so the preview methods find no layer.
    if (!s.headerEnded || s.invalid) {
        index_.clear();
        file_.close();
        if (madeHere)
            delete model;
        return errInvalid;
    }
    if (!cancelRequested)
        finishFaces_(s);
    fillSummary_(path, s);
    // Cancelling is not an error and gives 0, but the index is emptied as after a failure, so the
    // layer count reads 0.
    if (cancelRequested) {
        index_.clear();
        file_.close();
        if (madeHere)
            delete model;
        return 0;
    }
    // The preview methods lock this mutex themselves; letting it go first keeps them from waiting
    // on finishPreview.
    lock.unlock();
    return finishPreview(model, true);
}

void WowMesh::fillSummary_(const QString& path, const LoadState& s) const
{
    LayerPreviewPort* preview = LayerPreviewPort::current();
    if (!preview)
        return;
    qCDebug(formatsLog) << "bottomExposureTime/exposureTime" << s.bottomExposure << s.normalExposure;
    const int layers = int(index_.size());
    const double t = thickness_;
    // Layers of the G-code style carry their own moves, from which bottom and normal values are
    // told apart. The parameter style has one lift and one pair of speeds from its header.
    const bool ownMoves = !parameterStyle_ && !s.motions.empty();
    preview->editPrintSummary([&](PrintSummary& m) {
        m.layerHeight = t;
        if (ownMoves) {
            fillLayerMotions_(m, s);
        } else {
            m.normalExposureTime = s.normalExposure;
            m.bottomLayerExposureTime = s.bottomExposure;
            m.normalLayerDropSpeed = s.returnSpeed;
            m.normalLayerLiftHeight = s.liftHeight;
            m.normalLayerLiftSpeed = s.liftSpeed;
        }
        m.zSlowUpDistance = 0;
        m.printTimeSeconds = time_;
        m.volume = m.weight = m.priceValue = 0;
        m.priceUnit.clear();
        m.printHeight = double(layers + 1) * t;
        m.totalLayer = layers;
        m.previewSaveFilter = LayerPreviewPort::saveFilterForFile(path);
        m.machineType = s.machineName;
        m.currFileName = QFileInfo(path).fileName();
        m.plateSizeX = s.platformWidth;
        m.plateSizeY = s.platformDepth;
        m.plateOffsets = {{0.0, 0.0, 0.0, 0.0}};
    });
}

void WowMesh::fillLayerMotions_(PrintSummary& m, const LoadState& s)
{
    const WowLayerMotion bottom = s.motions.bottom(), normal = s.motions.normal();
    m.bottomLayerCount = s.motions.bottomCount();
    // The header's exposures are the print's; the layers' serve a file
    // that names none.
    m.bottomLayerExposureTime = s.bottomExposure != 0 ? s.bottomExposure : bottom.exposure;
    // Each exposure falls back by itself: a header with a bottom time of 60 and no normal time
    // keeps the 60 and takes the normal one from the last layer.
    m.normalExposureTime = s.normalExposure != 0 ? s.normalExposure : normal.exposure;
    m.bottomLayerLiftHeight = bottom.lift;
    m.bottomLayerLiftSpeed = bottom.liftSpeed;
    m.bottomLayerDropSpeed = bottom.returnSpeed;
    m.normalLayerLiftHeight = normal.lift;
    m.normalLayerLiftSpeed = normal.liftSpeed;
    m.normalLayerDropSpeed = normal.returnSpeed;
}

// --- preview --------------------------------------------------------------------

void WowMesh::paintPreviewLayerCnt(int& count)
{
    QMutexLocker lock(&fileMutex_);
    count = int(index_.size());
}

void WowMesh::paintPreviewGetIndexHeight(int index, float& height)
{
    QMutexLocker lock(&fileMutex_);
    height = uniformIndexToHeight(int(index_.size()), thickness_, index);
}

void WowMesh::paintPreviewGetHeightIndex(float height, int& index)
{
    QMutexLocker lock(&fileMutex_);
    index = uniformLayerAtHeight(int(index_.size()), thickness_, height);
}

void WowMesh::paintPreviewImage(float height, int& layer)
{
    // Rounds up, so a height inside a layer picks that layer: 0.12 at a thickness of 0.05 is 2.4
    // and gives 3. The test for 0 comes before the division.
    layer = thickness_ != 0 ? saturatingCast<int>(std::ceil(height / thickness_)) : 0;
    paintPreviewImageNr(layer);
}

bool WowMesh::readStored_(int layer, QByteArray& data, bool& bits)
{
    // Held over both seek and read, because they share the one position of file_ and a second
    // caller could move it in between.
    QMutexLocker lock(&fileMutex_);
    bits = !parameterStyle_ && !png_;
    if (layer < 0 || size_t(layer) >= index_.size() || !file_.isOpen())
        return false;
    const WowLayerIndexEntry e = index_[size_t(layer)];
    if (!file_.seek(e.offset))
        return false;
    data = file_.read(e.size);
    if (parameterStyle_) {
        // Up to here data holds the image's file name; the file's content then takes its place.
        QFile image(folder_ + QLatin1Char('/') + QString::fromUtf8(data));
        if (!image.open(QIODevice::ReadOnly))
            return false;
        data = image.readAll();
    }
    return true;
}

QImage WowMesh::layerPicture_(int layer)
{
    QByteArray data;
    bool bits = false;
    if (!readStored_(layer, data, bits))
        return QImage();
    if (bits) {
        // decodeLayerImage would accept a short block and leave the missing rows dark. For a
        // single layer the mismatch is logged and gives no picture.
        if (data.size() != qint64(WowLayout::bytesPerRow(width_)) * height_) {
            qCWarning(formatsLog) << "WowMesh: layer" << layer << "has" << data.size() << "bytes, not one image";
            return QImage();
        }
        const std::vector<uint8_t> lit = decodeLayerImage(data, width_, height_, false);
        QImage image(width_, height_, QImage::Format_RGB32);
        for (int y = 0; y < height_; ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width_; ++x)
                row[x] = lit[size_t(y) * size_t(width_) + size_t(x)] ? 0xFFFFFFFF : 0xFF000000;
        }
        return image;
    }
    // Stored pictures are still mirrored here and are turned back by mirrored; the bits above were
    // turned by decodeLayerImage.
    const QImage stored = parameterStyle_ ? QImage::fromData(data) : QImage::fromData(data, "PNG");
    return stored.isNull() ? QImage() : stored.convertToFormat(QImage::Format_RGB32).mirrored(true, false);
}

void WowMesh::paintPreviewImageNr(int layer)
{
    LayerPreviewPort* preview = LayerPreviewPort::current();
    if (!preview || thickness_ == 0 || width_ <= 0 || height_ <= 0)
        return;
    if (preview->layerImage.width() != width_ || preview->layerImage.height() != height_
        || preview->pixelAspect != 1.0)
        preview->setLayerImageSize(width_, height_, 1.0f);
    // Cleared first, so a layer without a picture, or with a smaller one, does not show pixels of
    // the layer painted before.
    preview->layerImage.fill(0);
    const QImage picture = layerPicture_(layer);
    for (int y = 0; y < std::min(height_, picture.height()); ++y)
        for (int x = 0; x < std::min(width_, picture.width()); ++x)
            preview->layerImage.setPixel(x, y, picture.pixel(x, y));
    // Marks go over the finished picture and before the repaint, so both appear together.
    LonelyIslandTools::getInstance()->paintLayerIslands(preview->layerImage, layer);
    preview->repaintLayer();
}

void WowMesh::getLayerImageDataSlot(int layer, QVector<unsigned char>& data)
{
    if (!LayerPreviewPort::current() || thickness_ == 0 || width_ <= 0 || height_ <= 0)
        return;
    // One byte a pixel, row by row: pixel (x, y) is at y * width_ + x. What the picture does not
    // cover stays 0. When the checks above fail, data is left as the caller passed it.
    data.fill(0, width_ * height_);
    const QImage picture = layerPicture_(layer);
    for (int y = 0; y < std::min(height_, picture.height()); ++y)
        for (int x = 0; x < std::min(width_, picture.width()); ++x)
            data[y * width_ + x] = uchar(qBlue(picture.pixel(x, y)));
}

void WowMesh::getLayerImageSizeSlot(QSize& size)
{
    size = QSize(width_, height_);
}

// --- copy -----------------------------------------------------------------------

int WowMesh::copy(const QString& path)
{
    SliceFileOutput out(path);
    QFile source;
    if (const int failed = beginCopy_(out, source))
        return failed;
    const SliceSaveInputs inputs = saveInputsFor(path);
    if (!inputs.hasSummary) {
        qCWarning(formatsLog) << "WowMesh::copy: no preview item";
        return errOpen;
    }
    const PrintSummary& s = inputs.summary;
    const ProfilePrintPara* machine = &inputs.profile;
    const int layerCount = int(index_.size());
    const qint64 size = source.size();
    // F is the number from the last ";L:" line, -1 before the first; E counts the "}}" lines
    // passed, so the blocks finished; G is the size given for the next block, 0 when none is.
    int F = -1, E = 0, G = 0;
    bool relative = false;
    while (!source.atEnd()) {
        if (size > 0)
            setProgress(float(double(source.pos()) / double(size)));
        if (cancelRequested) {
            out.discard();
            return 0;
        }
        const QByteArray raw = source.readLine();
        const QString line = lineText(raw);
        const bool bottom = F <= machine->bottomLayerCount;
        // The end code carries no line end of its own.
        QString written = raw.endsWith('\n') ? line + QLatin1Char('\n') : line;
        if (F < 0 || E >= layerCount) {
            if (line.startsWith(QLatin1String("G4")))
                written = QStringLiteral("G4 S%1;\n")
                              .arg(WowLayout::number(bottom ? s.bottomLayerExposureTime : s.normalExposureTime));
        } else if (line.startsWith(QLatin1String("G1 Z"))) {
            const float z = numberAfter(line, "Z");
            const float lift = bottom ? float(machine->bottomLayerLiftHeight) : float(s.normalLayerLiftHeight);
            // An absolute move counts as a lift when it ends more than one thickness above the
            // layer's own height: at layer 10 and 0.05 mm the limit is 0.55, so 5.5 is a lift and
            // the return to 0.5 is not.
            const bool liftMove = relative ? z == lift : z > thickness_ + float(F) * thickness_;
            const double feed = liftMove ? (bottom ? double(machine->bottomLayerLiftSpeed) : s.normalLayerLiftSpeed)
                                         : s.normalLayerDropSpeed;
            // The height is written back as read; the feed is what changes.
            written = QStringLiteral("G1 Z%1 F%2;\n").arg(WowLayout::number(z), WowLayout::number(feed));
        }
        // These follow the rewriting above, so a line is judged by the state that the lines before
        // it left.
        if (line.startsWith(QLatin1String(";L:"))) {
            F = integerAfter(line, "L:");
            G = 0;
        } else if (line.startsWith(QLatin1String(";dataSize:"))) {
            G = integerAfter(line, "dataSize:");
        } else if (line.startsWith(QLatin1String("}}"))) {
            ++E;
        } else if (line.startsWith(QLatin1String("G91"))) {
            relative = true;
        }
        const QByteArray bytes = written.toUtf8();
        if (out.file().write(bytes) != bytes.size())
            return errWrite;
        // The block's bytes are copied untouched straight after its opening line. Read as lines
        // they could be cut at chance line ends or altered by the conversion to text and back.
        if (line.startsWith(QLatin1String("{{"))) {
            const qint64 block = G > 0 ? G : qint64(WowLayout::bytesPerRow(width_)) * height_;
            const QByteArray data = source.read(block);
            if (out.file().write(data) != data.size())
                return errWrite;
        }
    }
    sendInfo(QString());
    setProgress(0);
    return out.commit() ? 0 : errWrite;
}
