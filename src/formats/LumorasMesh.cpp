/*
 * Loads a slice file into a 3D preview, serves single layers from it afterwards, and saves or
 * copies such files. A load reads the start of the file, fills the print summary, then walks the
 * layer records once, building the mesh and noting where each record begins. Later layer requests
 * seek to those noted positions in the file that stayed open, so the offsets, the image size and
 * the file must belong together; the mutex guards the load and each later read of a layer. A save
 * hands the work to the writer, while a copy replaces only the head.
 */
#include "formats/LumorasMesh.h"

#include "core/Model.h"
#include "core/SaturatingCast.h"
#include "formats/FormatsLog.h"
#include "formats/LayerPreviewMesh.h"
#include "formats/LumorasLayerCodec.h"
#include "formats/LumorasWriter.h"
#include "core/SliceFileOutput.h"
#include "formats/SliceLayerSource.h"
#include "slicer/LayerPreviewPort.h"
#include "slicer/LonelyIslandTools.h"

#include <QFileInfo>
#include <QtEndian>

#include <cmath>

namespace {
// A copy looks at the cancel flag and reports progress once per block of this many bytes.
constexpr qint64 copyBlock = 1000;

bool readBe32(QIODevice& in, int32_t& value)
{
    char bytes[4];
    if (in.read(bytes, 4) != 4)
        return false;
    value = qFromBigEndian<qint32>(bytes);
    return true;
}
} // namespace

LumorasMesh* LumorasMesh::getInstance()
{
    static LumorasMesh* instance = new LumorasMesh;
    return instance;
}

LumorasMesh::LumorasMesh()
{
    suffixList = QStringList{QStringLiteral("lumoras")};
}

int LumorasMesh::save(const QString& path)
{
    SliceLayerSource* source = layerSource();
    if (!source)
        return failWithText(tr("There are no sliced layers to save."));
    // The layers are rendered through the printer's display correction.
    source->setDisplayCorrection(getDisplayCorrectMatrix());
    LumorasWriter writer(*source, saveInputsFor(path), &cancelRequested, [this](float value) { setProgress(value); });
    const int code = writer.write(path);
    // The correction is taken off before the result is looked at, so it does not stay on the
    // shared source after a failed save either.
    source->setDisplayCorrection(nullptr);
    if (code == errOwnMessage)
        return failWithText(writer.errorText());
    // A code of 0 also covers a cancelled save, so the info text is sent then too.
    if (code == errOpen)
        qCWarning(formatsLog) << "LumorasMesh::save: no preview item";
    else if (code == 0)
        sendInfo(QString());
    return code;
}

// --- load -----------------------------------------------------------------------

int LumorasMesh::readStart_()
{
    int32_t versionLength = 0;
    // The length comes from the file, so it is held against the bytes that remain before it sizes
    // a read.
    if (!readBe32(file_, versionLength) || versionLength <= 0 || versionLength > file_.size() - file_.pos()) {
        qCWarning(formatsLog) << "LumorasMesh::load: bad version block length" << versionLength;
        return errInvalid;
    }
    // Kept because a copy needs its size to find where the head begins.
    version_ = file_.read(versionLength);
    if (version_.size() != versionLength || !readHead(file_, head_))
        return errInvalid;
    // The product is formed in 64 bits: two non-negative 32-bit sizes times 2 still fit, so the
    // comparison cannot be fooled by overflow.
    if (head_.previewWidth < 0 || head_.previewHeight < 0
        || qint64(head_.previewWidth) * head_.previewHeight * 2 > file_.size() - file_.pos())
        return errInvalid;
    preview_ = file_.read(qint64(head_.previewWidth) * head_.previewHeight * 2);
    int32_t layers = 0;
    if (!readBe32(file_, layers))
        return errInvalid;
    qCDebug(formatsLog) << "lumorasHead.layerNumber:" << layers;
    // Every layer takes at least its head.
    if (layers < 0 || layers > (file_.size() - file_.pos()) / LumorasLayout::layerHeadSize)
        return errInvalid;
    layerCount_ = layers;
    // The image size is taken from the first layer's head. The position then goes back, so that
    // buildPreview_ meets layer 0 as a whole record.
    LumorasLayerHead first;
    const qint64 firstAt = file_.pos();
    if (!readLayerHead(file_, first) || !file_.seek(firstAt))
        return errInvalid;
    width_ = first.width16;
    height_ = first.height16;
    if (width_ <= 0 || height_ <= 0)
        return errInvalid;
    return 0;
}

bool LumorasMesh::readLayerHere_(uint8_t* out)
{
    LumorasLayerHead head;
    if (!readLayerHead(file_, head))
        return false;
    // The announced count is checked against the rest of the file before reading, as a damaged
    // head could ask for any amount.
    const int64_t bytes = LumorasLayout::runByteCount(head);
    if (bytes < 0 || bytes > file_.size() - file_.pos())
        return false;
    const QByteArray runs = file_.read(bytes);
    // The decoder leaves pixels that no run reaches untouched, and the buffer may still hold
    // another layer.
    std::fill(out, out + size_t(width_) * size_t(height_), uint8_t(0));
    return runs.size() == bytes && LumorasLayerCodec::decodeLumorasLayer(runs.constData(), bytes, width_, height_, out);
}

// Moves a window of three layers through the file, because the mesh step for a layer also takes
// the images below and above it. Each record is read once, in file order, so offsets_ ends up with
// one entry per layer, indexed by layer number. With three layers, step 0 reads layers 0 and 1,
// step 1 reads layer 2, and step 2 reads nothing.
int LumorasMesh::buildPreview_(Model* model)
{
    const size_t pixels = size_t(width_) * size_t(height_);
    std::vector<uint8_t> below(pixels, 0), current(pixels, 0), above(pixels, 0);
    const float t = float(head_.layerHeight);
    const float sizeX = float(width_ * head_.pixelSize), sizeY = float(height_ * head_.pixelSize);
    const int n = layerCount_;
    auto readNext = [this](std::vector<uint8_t>& into) {
        // The position is noted before the read moves it; readLayer_ seeks back to it later.
        offsets_.push_back(file_.pos());
        return readLayerHere_(into.data());
    };
    for (int i = 0; i < n; ++i) {
        if (cancelRequested) {
            setProgress(0);
            // Stands for a cancel here; load turns it into 0.
            return errOwnMessage;
        }
        // Swapping shifts the window without copying pixels. The oldest image ends up in above,
        // where it is overwritten or cleared below.
        below.swap(current);
        current.swap(above);
        if (i == 0) {
            std::fill(below.begin(), below.end(), uint8_t(0));
            if (!readNext(current))
                return errInvalid;
        }
        if (i + 1 < n) {
            if (!readNext(above))
                return errInvalid;
        } else {
            // Nothing lies over the last layer, so the image above it is empty.
            std::fill(above.begin(), above.end(), uint8_t(0));
        }
        setProgress(float(i) / float(n));
        const float bottom = float(i) * t;
        addLayerImageToMesh(model, below.data(), current.data(), above.data(), bottom, bottom + t, width_, height_,
                            sizeX, sizeY);
    }
    return 0;
}

void LumorasMesh::fillSummary_(const QString& path) const
{
    LayerPreviewPort* preview = LayerPreviewPort::current();
    if (!preview)
        return;
    const LumorasHead h = head_;
    const int layers = layerCount_;
    const double plateX = width_ * h.pixelSize, plateY = height_ * h.pixelSize;
    preview->editPrintSummary([&](PrintSummary& s) {
        s.layerHeight = h.layerHeight;
        s.normalExposureTime = h.exposureTime;
        s.bottomLayerExposureTime = h.bottomExposureTime;
        s.printTimeSeconds = 0;
        // The head holds one lift and one retract for every layer.
        s.normalLayerDropSpeed = s.bottomLayerDropSpeed = h.dropSpeed * 60;
        s.normalLayerLiftHeight = s.bottomLayerLiftHeight = h.liftHeight;
        s.zSlowUpDistance = 0;
        s.normalLayerLiftSpeed = s.bottomLayerLiftSpeed = h.liftSpeed * 60;
        s.volume = h.volume;
        s.weight = s.priceValue = 0;
        s.priceUnit.clear();
        s.printHeight = double(layers + 1) * h.layerHeight;
        s.totalLayer = layers;
        s.bottomLightOffTime = 0;
        // Kept from the file so that a copy writes it back unchanged.
        s.lightOffTime = h.lightOffTime;
        s.bottomLayerCount = h.bottomLayerCount;
        s.previewSaveFilter = LayerPreviewPort::saveFilterForFile(path);
        s.machineType.clear();
        s.currFileName = QFileInfo(path).fileName();
        s.plateSizeX = plateX;
        s.plateSizeY = plateY;
    });
}

int LumorasMesh::load(const QString& path, Model* given)
{
    // Held from reopening until the mesh is built, since the layer readers use the same file
    // position and offsets.
    QMutexLocker lock(&fileMutex_);
    // Cleared before the file is opened, so that after a failed open no layer of the previous file
    // can be asked for.
    offsets_.clear();
    layerCount_ = width_ = height_ = 0;
    if (!reopen_(path))
        return errOpen;
    const int start = readStart_();
    if (start == 0)
        fillSummary_(path);
    // The size limit is checked before buildPreview_ allocates three whole images. On this path
    // the offsets and the layer count are emptied and the file closed, so readLayer_ refuses every
    // layer.
    if (start != 0 || qint64(width_) * height_ > maxPreviewPixels) {
        offsets_.clear();
        layerCount_ = 0;
        file_.close();
        return errInvalid;
    }
    bool madeHere = false;
    Model* model = previewModelFor(path, given, madeHere);
    const int built = buildPreview_(model);
    if (built != 0) {
        // A model passed in by the caller stays the caller's; only one created for this load is
        // deleted.
        if (madeHere)
            delete model;
        offsets_.clear();
        layerCount_ = 0;
        file_.close();
        return built == errOwnMessage ? 0 : built;
    }
    // The lock is released first because the paint methods take the same non-recursive mutex and
    // would deadlock if finishing the preview led to them on this thread.
    lock.unlock();
    return finishPreview(model, true);
}

// --- preview --------------------------------------------------------------------

bool LumorasMesh::readLayer_(int layer, std::vector<uint8_t>& out)
{
    QMutexLocker lock(&fileMutex_);
    // Layer numbers arrive unchecked from the view, so negative ones and those past the last noted
    // record end here.
    if (layer < 0 || size_t(layer) >= offsets_.size() || !file_.isOpen() || !file_.seek(offsets_[size_t(layer)]))
        return false;
    // The buffer must have its full size before the call, as the decoder writes through a bare
    // pointer.
    out.assign(size_t(width_) * size_t(height_), 0);
    return readLayerHere_(out.data());
}

void LumorasMesh::paintPreviewLayerCnt(int& count)
{
    QMutexLocker lock(&fileMutex_);
    count = layerCount_;
}

void LumorasMesh::paintPreviewGetIndexHeight(int index, float& height)
{
    QMutexLocker lock(&fileMutex_);
    height = head_.layerHeight > 0 ? uniformIndexToHeight(layerCount_, float(head_.layerHeight), index) : 0.0f;
}

void LumorasMesh::paintPreviewGetHeightIndex(float height, int& index)
{
    QMutexLocker lock(&fileMutex_);
    index = uniformLayerAtHeight(layerCount_, float(head_.layerHeight), height);
}

void LumorasMesh::paintPreviewImage(float height, int& layer)
{
    const float t = float(head_.layerHeight);
    // The test keeps a zero layer height out of the division, and the saturating cast copes with
    // quotients beyond the int range. A height of 0.12 at 0.05 per layer gives 2.4, so 3.
    layer = t > 0 ? saturatingCast<int>(std::ceil(height / t)) : 0;
    paintPreviewImageNr(layer);
}

void LumorasMesh::paintPreviewImageNr(int layer)
{
    LayerPreviewPort* preview = LayerPreviewPort::current();
    if (!preview || width_ <= 0 || height_ <= 0)
        return;
    std::vector<uint8_t> lit;
    // When the layer cannot be read, a null picture is passed on and the view is still repainted.
    const bool drawn = readLayer_(layer, lit);
    for (uint8_t& pixel : lit)
        pixel = pixel ? 255 : 0;
    // Square pixels: the platform is the image at one pixel size.
    paintLayerPicture(preview, drawn ? lit.data() : nullptr, width_, height_, width_, height_);
    LonelyIslandTools::getInstance()->paintLayerIslands(preview->layerImage, layer);
    preview->repaintLayer();
}

void LumorasMesh::getLayerImageDataSlot(int layer, QVector<unsigned char>& data)
{
    std::vector<uint8_t> lit;
    // On failure data is left as the caller passed it.
    if (!LayerPreviewPort::current() || !readLayer_(layer, lit))
        return;
    data.resize(int(lit.size()));
    for (size_t i = 0; i < lit.size(); ++i)
        data[int(i)] = lit[i] ? 255 : 0;
}

void LumorasMesh::getLayerImageSizeSlot(QSize& size)
{
    size = QSize(width_, height_);
}

// --- copy -----------------------------------------------------------------------

int LumorasMesh::copy(const QString& path)
{
    SliceFileOutput out(path);
    QFile source;
    if (const int failed = beginCopy_(out, source))
        return failed;
    const SliceSaveInputs inputs = saveInputsFor(path);
    if (!inputs.describesOpenedFile()) {
        qCWarning(formatsLog) << "LumorasMesh::copy: no print summary";
        return errOpen;
    }
    // The opened file's head is the base, so values the summary does not carry, such as the pixel
    // size, survive the copy.
    const LumorasHead head = LumorasWriter::headFromSummary(head_, inputs.summary);
    // The length field and version block are taken over as they are, then the new head is written.
    // Old and new head have the same size, so the output position is also where the source
    // continues: with a 2-byte version block, 4 + 2 + 92 = 98.
    const QByteArray start = source.read(4 + version_.size());
    if (start.size() != 4 + version_.size() || out.file().write(start) != start.size() || !writeHead(out.file(), head)
        || !source.seek(out.file().pos()))
        return errWrite;
    const qint64 size = source.size();
    while (!source.atEnd()) {
        if (cancelRequested) {
            out.discard();
            return 0;
        }
        const QByteArray block = source.read(copyBlock);
        // An empty block before the end means a read error; without this test the loop would never
        // finish.
        if (block.isEmpty() || out.file().write(block) != block.size())
            return errWrite;
        setProgress(float(double(source.pos()) / double(size)));
    }
    sendInfo(QString());
    setProgress(0);
    return out.commit() ? 0 : errWrite;
}
