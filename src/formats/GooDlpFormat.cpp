/*
 * Opens goo and prz files for the preview, saves sliced layers to them and copies an opened file
 * with new settings. load reads the head into the members, then finds the layers one after another
 * while the mesh is built, noting in layers where the coded bytes of each one lie. The file stays
 * open afterwards, and painting and copy fetch layers through that index. Since they share one
 * file position, fileMutex_ is held around each seek and read. save does not use the opened file:
 * it hands the slicer's layers to GooWriter.
 */
#include "formats/GooDlpFormat.h"

#include "core/Model.h"
#include "formats/CxdlpLayout.h"
#include "formats/FormatsLog.h"
#include "formats/GooLayerCodec.h"
#include "formats/GooWriter.h"
#include "formats/LayerPreviewMesh.h"
#include "core/SliceFileOutput.h"
#include "slicer/IslandPixelsPort.h"
#include "slicer/LayerPreviewPort.h"
#include "slicer/LonelyIslandTools.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMutexLocker>

#include <algorithm>
#include <cstring>

using L = CxdlpLayout;

namespace {

// Where the fields after the previews start, and their offsets from there.
constexpr qint64 kTailAt = 195310;
// The head is read from kTailAt to its end in one piece. The last field taken from it is the
// 16-bit transition count at 195475, so the head must reach at least 195477.
constexpr int kTailSize = GooWriter::kHeadSize - int(kTailAt);
// 116 x 116 pixels of two bytes; the large preview below is 290 x 290.
constexpr qint64 kSmallPreviewBytes = 26912;
constexpr qint64 kLargePreviewBytes = 168200;
// The least a layer takes in a file: record, size, start byte, checksum, delimiter.
constexpr qint64 kMinLayerBytes = GooWriter::kLayerRecordSize + 4 + 1 + 1 + 2;
// What a copy keeps of the opened file's head: the grey levels with both
// previews, the block from the layer count to the exposure time, the block
// from the light powers to the price, and the grey flag with the
// transition count. The rest comes from the current printer and summary.
constexpr std::pair<int, int> kHeldHeadRanges[] = {{188, 195310}, {195310, 195341}, {195441, 195462}, {195474, 195477}};

// The bits are copied with memcpy because reading a float through a cast pointer would break the
// aliasing rules. The caller must make sure that four bytes follow at.
float beF32(const QByteArray& b, int at)
{
    const uint32_t bits = L::be32(b.constData() + at);
    float value = 0.0f;
    std::memcpy(&value, &bits, 4);
    return value;
}

// Takes offsets from the start of the file, as do the two functions below: 195336 becomes byte 26
// of the tail. Nothing is checked here, so readHead_ makes sure of the tail's full size first.
float tailF32(const QByteArray& tail, qint64 offset)
{
    return beF32(tail, int(offset - kTailAt));
}

uint32_t tailU32(const QByteArray& tail, qint64 offset)
{
    return L::be32(tail.constData() + (offset - kTailAt));
}

uint16_t tailU16(const QByteArray& tail, qint64 offset)
{
    return L::be16(tail.constData() + (offset - kTailAt));
}

QString textOf(const QByteArray& bytes)
{
    // Ends at the first zero or at the end of the field, so a text that fills its whole field
    // needs no terminator.
    return QString::fromLocal8Bit(bytes.constData(), int(qstrnlen(bytes.constData(), uint(bytes.size()))));
}

void reverseRows(uint8_t* image, int width, int height)
{
    // Stops at half the height, or each pair would be swapped back. With 5 rows, 0 and 4 trade
    // places, then 1 and 3, and row 2 stays.
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(image + size_t(y) * size_t(width), image + size_t(y + 1) * size_t(width),
                         image + size_t(height - 1 - y) * size_t(width));
}

void reverseEachRow(uint8_t* image, int width, int height)
{
    for (int y = 0; y < height; ++y)
        std::reverse(image + size_t(y) * size_t(width), image + size_t(y + 1) * size_t(width));
}

} // namespace

GooDlpFormat* GooDlpFormat::getInstance()
{
    // Made on the first call and not deleted.
    static GooDlpFormat* instance = new GooDlpFormat;
    return instance;
}

GooDlpFormat::GooDlpFormat()
{
    suffixList = QStringList{QStringLiteral("goo"), QStringLiteral("prz")};
}

// The layer index stays, but with the file closed readLayerImage, readCoded_ and copyHead_ fail
// until the next load.
void GooDlpFormat::releaseSource()
{
    QMutexLocker lock(&fileMutex_);
    if (file_.isOpen())
        file_.close();
}

// Shared by save and copy, so both write the same settings. The time is the text of the seconds
// since 1970.
GooWriter::Inputs GooDlpFormat::writerInputs_(const QString& path)
{
    GooWriter::Inputs inputs;
    inputs.save = saveInputsFor(path);
    inputs.printerName = inputs.save.printerName;
    inputs.profileName = inputs.save.profileName;
    inputs.writtenAt = QString::number(QDateTime::currentSecsSinceEpoch());
    return inputs;
}

int GooDlpFormat::save(const QString& path)
{
    SliceLayerSource* source = layerSource();
    if (!source)
        return failWithText(tr("There are no sliced layers to save."));
    GooWriter writer(*source, writerInputs_(path), &cancelRequested, [this](float value) { setProgress(value); });
    const int code = writer.write(path);
    // In this case the writer brings its own text; other codes go to the caller unchanged.
    if (code == errOwnMessage)
        return failWithText(writer.errorText());
    if (code == 0)
        sendInfo(QString());
    return code;
}

// Reads from the start of the file and leaves the position at the first layer record, where
// readLayerRecord_ goes on. The return value reports damage that makes the head unusable, while
// startResult takes what can be tolerated.
int GooDlpFormat::readHead_(const QString& path, int& startResult)
{
    const QByteArray texts = file_.read(4 + 8 + 32 + 24 + 24 + 32 + 32 + 32);
    // The field sizes above add up to 188. The printer name is the field at 124, after 4 + 8 + 32
    // + 24 + 24 + 32 bytes.
    if (texts.size() != 188 || textOf(texts.left(4)) != QLatin1String("V3.0"))
        return errInvalid;
    printerType = textOf(texts.mid(124, 32));
    startResult = 0;
    // These skips must end at kTailAt: 188 + 6 = 194, the small preview and its line end lead to
    // 27108, the large one and its line end to 195310.
    file_.read(6);
    file_.seek(file_.pos() + kSmallPreviewBytes);
    // A wrong line end is noted and reading goes on, because the offsets are fixed and do not
    // depend on it.
    if (file_.read(2) != QByteArray("\r\n"))
        startResult = errInvalid;
    file_.seek(file_.pos() + kLargePreviewBytes);
    if (file_.read(2) != QByteArray("\r\n"))
        startResult = errInvalid;
    const QByteArray tail = file_.read(kTailSize);
    if (tail.size() != kTailSize)
        return errInvalid;
    // Limited before the conversion, since a count above INT32_MAX would turn negative as an int
    // and slip through the size check below.
    layerCount = int(std::min<uint32_t>(tailU32(tail, 195310), uint32_t(INT32_MAX)));
    width = tailU16(tail, 195314);
    height = tailU16(tail, 195316);
    mirrorX = tail[int(195318 - kTailAt)] != 0;
    platformWidth = tailF32(tail, 195320);
    platformDepth = tailF32(tail, 195324);
    layerHeight = tailF32(tail, 195332);
    // Every layer takes some bytes of the file: a count beyond that is damage.
    if (qint64(layerCount) * kMinLayerBytes > file_.size() - file_.pos())
        return errInvalid;
    // Comes after the checks, so a damaged head does not change the summary on screen.
    headToPreview_(path, tail);
    return 0;
}

void GooDlpFormat::headToPreview_(const QString& path, const QByteArray& t)
{
    LayerPreviewPort* preview = LayerPreviewPort::current();
    if (!preview)
        return;
    // The offsets are those of the file. Values that the head does not hold are derived, set to 0
    // or cleared.
    preview->editPrintSummary([&](PrintSummary& s) {
        s.totalLayer = layerCount;
        s.layerHeight = layerHeight;
        s.machineType = printerType;
        s.plateSizeX = platformWidth;
        s.plateSizeY = platformDepth;
        s.normalExposureTime = tailF32(t, 195336);
        s.normalRestTimeAfterLift = tailF32(t, 195361);
        s.normalRestTimeBeforeLift = tailF32(t, 195357);
        s.normalRestTimeAfterRetract = tailF32(t, 195365);
        s.bottomLayerExposureTime = tailF32(t, 195369);
        s.normalLayerDropSpeed = tailF32(t, 195405);
        s.normalLayerDropSpeed2 = tailF32(t, 195437);
        s.bottomLayerDropSpeed = tailF32(t, 195397);
        s.bottomLayerDropSpeed2 = tailF32(t, 195429);
        s.normalLayerLiftHeight = tailF32(t, 195385);
        s.normalLayerLiftHeight2 = tailF32(t, 195417);
        s.volume = tailF32(t, 195450) / 1000.0;
        s.weight = tailF32(t, 195454);
        s.priceValue = tailF32(t, 195458);
        s.priceUnit.clear();
        s.printWaitMode = 0;
        // 1000 layers of 0.05 give a height of 50.
        s.printHeight = layerCount * double(layerHeight);
        s.normalLayerLiftSpeed = tailF32(t, 195389);
        s.normalLayerLiftSpeed2 = tailF32(t, 195421);
        s.bottomLayerLiftHeight = tailF32(t, 195377);
        s.bottomLayerLiftHeight2 = tailF32(t, 195409);
        s.bottomLayerLiftSpeed = tailF32(t, 195381);
        s.bottomLayerLiftSpeed2 = tailF32(t, 195413);
        s.normalLayerDropHeight2 = tailF32(t, 195433);
        s.bottomLayerDropHeight2 = tailF32(t, 195425);
        // The file has one light-off time, which serves for both the bottom and the normal layers.
        s.bottomLightOffTime = tailF32(t, 195341);
        s.lightOffTime = tailF32(t, 195341);
        s.bottomLayerCount = int(tailU32(t, 195373));
        s.previewSaveFilter = LayerPreviewPort::saveFilterForFile(path);
        s.currFileName = QFileInfo(path).fileName();
        s.transitionLayerCount = tailU16(t, 195475);
        s.transitionLayerType = 0;
        s.printTimeSeconds = tailU32(t, 195446);
    });
}

// Replaces whatever file was open before. After a successful load the file stays open, since
// painting and copy read their layers from it.
int GooDlpFormat::load(const QString& path, Model* target)
{
    QMutexLocker lock(&fileMutex_);
    if (file_.isOpen())
        file_.close();
    // Kept because the flips and the run encoding differ between the suffixes, and later calls no
    // longer have the path.
    gooFile = GooWriter::isGooPath(path);
    layers.clear();
    file_.setFileName(path);
    if (!file_.open(QIODevice::ReadOnly))
        return errOpen;
    // Cleared first, so a head that fails early does not leave the size of the previous file
    // behind.
    layerCount = width = height = 0;
    int result = 0;
    const int headCode = readHead_(path, result);
    // The layer readers called by the mesh builder take the mutex themselves, so it must be free
    // before the build starts.
    lock.unlock();
    if (headCode < 0)
        return headCode;
    // Checked before any picture is allocated. Each side can be up to 65535, so the product may
    // exceed an int and is formed in 64 bits.
    if (qint64(width) * qint64(height) > SliceFileFormat::maxPreviewPixels)
        return errInvalid;
    bool madeHere = false;
    // madeHere tells who owns the model: one made for this load is deleted on cancel or failure,
    // one passed in is left to the caller.
    Model* model = previewModelFor(path, target, madeHere);
    // Layers are read one after the other; the mesh builder asks in order.
    LayerPreviewMesh mesh(model, width, height, platformWidth, platformDepth);
    const int code = mesh.build(
        layerCount, LayerPreviewMesh::defaultWorkerCount(),
        [this, &result](int layer, uint8_t* out) {
            // A layer already in the index is read by its position; a new one has its record
            // parsed, which also adds it to the index.
            const int read = layer < int(layers.size()) ? readLayerImage(out, layer) : readLayerRecord_(out, layer);
            if (read >= 0)
                result = read;
            return read;
        },
        [this](int layer) { return std::make_pair(float(layer) * layerHeight, float(layer + 1) * layerHeight); },
        &cancelRequested, [this](float value) { setProgress(value); });
    // Cancelling is no error, so the result is 0 although no finished model is shown.
    if (code == LayerPreviewMesh::cancelled) {
        if (madeHere)
            delete model;
        return 0;
    }
    if (code < 0) {
        if (madeHere)
            delete model;
        return code;
    }
    finishPreview(model, true);
    return result;
}

// Reads the record at the current file position, adds the layer to the index and decodes it. It
// works for the next unknown layer alone, because records vary in length and the place of one is
// known just from the end of the one before.
int GooDlpFormat::readLayerRecord_(uint8_t* image, int layer)
{
    {
        QMutexLocker lock(&fileMutex_);
        if (layer != int(layers.size()))
            return errInvalid;
        const QByteArray record = file_.read(GooWriter::kLayerRecordSize);
        if (record.size() != GooWriter::kLayerRecordSize || !record.endsWith("\r\n"))
            return errInvalid;
        const QByteArray start = file_.read(5);
        if (start.size() != 5)
            return errInvalid;
        const uint32_t size = L::be32(start.constData());
        // The size counts the start byte and the checksum as well, so a size of 12 means 10 coded
        // bytes. More coded bytes than pixels are refused before anything is allocated for them.
        if (size < 2 || qint64(size) - 2 > qint64(width) * qint64(height))
            return -5;
        if (uint8_t(start[4]) != GooWriter::kStartByte)
            return errInvalid;
        // The start byte is already read here. What is left is size - 2 coded bytes, the checksum
        // and two delimiter bytes, together size + 1; the seek below therefore lands on the next
        // record.
        const qint64 at = file_.pos();
        // The coded bytes, the checksum and the delimiter must all be there.
        if (qint64(size) + 1 > file_.size() - at || !file_.seek(at + size + 1))
            return errInvalid;
        layers.push_back(LayerData{at, size - 2});
    }
    // Called after the block above has released the mutex, because readLayerImage locks it again.
    return readLayerImage(image, layer);
}

// Gives the layer in the preview's orientation, with the printer's flips undone. The image must
// hold width x height bytes.
int GooDlpFormat::readLayerImage(uint8_t* image, int layer)
{
    if (layer < 0 || layer >= int(layers.size()))
        return errInvalid;
    const LayerData d = layers[size_t(layer)];
    QByteArray coded;
    char checksum = 0;
    {
        QMutexLocker lock(&fileMutex_);
        if (!file_.isOpen())
            return errInvalid;
        // The position is put back afterwards, because during a load it marks the next record for
        // readLayerRecord_.
        const qint64 back = file_.pos();
        if (!file_.seek(d.position))
            return errInvalid;
        coded = file_.read(d.size);
        file_.getChar(&checksum);
        file_.seek(back);
    }
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(coded.constData());
    // Decoding works on a copy of the coded bytes and so needs no lock; other threads can use the
    // file meanwhile.
    GooLayerCodec::decodeRuns(bytes, uint32_t(coded.size()), image, uint32_t(width) * uint32_t(height));
    // A wrong checksum is logged but does not fail the layer, and what was decoded is still shown.
    if (uint8_t(checksum) != GooLayerCodec::gooChecksum(bytes, uint32_t(coded.size())))
        qCWarning(formatsLog) << "goo layer " << layer << "checkSum failed";
    undoFlips_(image);
    return 0;
}

// The whole list is compared, including its order. {1} and {0, 2} both come down to reversed rows
// and {0} to mirrored rows; with another list the picture stays as stored.
void GooDlpFormat::undoFlips_(uint8_t* image) const
{
    const std::vector<int> flips = GooWriter::flipsFor(printerType, gooFile, mirrorX);
    if (flips == std::vector<int>{1} || flips == std::vector<int>{0, 2})
        reverseRows(image, width, height);
    else if (flips == std::vector<int>{0})
        reverseEachRow(image, width, height);
}

void GooDlpFormat::paintPreviewImageNr(int layer)
{
    LayerPreviewPort* preview = LayerPreviewPort::current();
    if (!preview || width <= 0 || height <= 0)
        return;
    std::vector<uint8_t> image(size_t(width) * size_t(height), 0);
    // A layer that is out of range or cannot be read is passed on as a null picture.
    const bool drawn = layer >= 0 && layer < int(layers.size()) && readLayerImage(image.data(), layer) == 0;
    paintLayerPicture(preview, drawn ? image.data() : nullptr, width, height, platformWidth, platformDepth);
    // The islands are drawn into the picture made by the line above, so they have to come after it
    // and before the repaint.
    LonelyIslandTools::getInstance()->paintLayerIslands(preview->layerImage, layer);
    preview->repaintLayer();
}

void GooDlpFormat::paintPreviewLayerCnt(int& count)
{
    count = layerCount;
}

void GooDlpFormat::paintPreviewGetIndexHeight(int index, float& z)
{
    z = uniformIndexToHeight(layerCount, layerHeight, index);
}

void GooDlpFormat::paintPreviewGetHeightIndex(float z, int& index)
{
    index = uniformHeightToIndex(layerCount, layerHeight, z);
}

void GooDlpFormat::getLayerImageDataSlot(int layer, QVector<unsigned char>& data)
{
    if (!LayerPreviewPort::current())
        return;
    // Filled with zeros first, so a layer outside the index gives a black picture of the full
    // size. Without a preview the caller's data is left alone.
    data = QVector<unsigned char>(width * height, 0);
    if (layer >= 0 && layer < int(layers.size()))
        readLayerImage(data.data(), layer);
}

void GooDlpFormat::getLayerImageSizeSlot(QSize& size)
{
    size = QSize(width, height);
}

// --- copy -----------------------------------------------------------------------

bool GooDlpFormat::readCoded_(int layer, QByteArray& coded)
{
    if (layer < 0 || layer >= int(layers.size()))
        return false;
    const LayerData d = layers[size_t(layer)];
    // Unlike readLayerImage, this leaves the file position behind the bytes it read. That suits
    // copy, which looks up each layer by its stored position.
    QMutexLocker lock(&fileMutex_);
    if (!file_.isOpen() || !file_.seek(d.position))
        return false;
    coded = file_.read(d.size);
    // A short read counts as a failure, so a file that was cut off after loading does not yield a
    // damaged copy.
    return coded.size() == qint64(d.size);
}

// Builds a new head from the current settings and lays the held ranges of the opened file over it.
// An empty result means that the file could not be read or a head had the wrong size.
QByteArray GooDlpFormat::copyHead_(const GooWriter::Inputs& inputs)
{
    QByteArray held;
    {
        QMutexLocker lock(&fileMutex_);
        if (!file_.isOpen() || !file_.seek(0))
            return QByteArray();
        held = file_.read(GooWriter::kHeadSize);
    }
    if (held.size() != GooWriter::kHeadSize)
        return QByteArray();
    // The previews are placeholders here: the held ones replace them.
    const QImage small(GooWriter::kPreviewSmall, GooWriter::kPreviewSmall, QImage::Format_RGB32);
    const QImage large(GooWriter::kPreviewLarge, GooWriter::kPreviewLarge, QImage::Format_RGB32);
    QByteArray head = GooWriter::head(inputs, layerCount, small, large);
    if (head.size() != GooWriter::kHeadSize)
        return QByteArray();
    // The second number of a range is its end, not its length: {195310, 195341} is 31 bytes. Each
    // piece replaces one of the same length, so the offsets after it do not move.
    for (const auto& range : kHeldHeadRanges)
        head.replace(range.first, range.second - range.first, held.mid(range.first, range.second - range.first));
    return head;
}

// Decodes the layer, applies the recorded changes and encodes it again. The picture stays in the
// file's orientation throughout, so undoFlips_ is not called; applyLayerPixels gets the flips
// instead.
QByteArray GooDlpFormat::withRecordedPixels_(const IslandPixelsPort& recorded, int layer, const QByteArray& coded,
                                             const std::vector<int>& flips) const
{
    const uint32_t pixels = uint32_t(width) * uint32_t(height);
    std::vector<uint8_t> image(pixels, 0);
    GooLayerCodec::decodeRuns(reinterpret_cast<const uint8_t*>(coded.constData()), uint32_t(coded.size()),
                              image.data(), pixels);
    recorded.applyLayerPixels(layer, image.data(), width, height, flips);
    // The encoder takes 16-bit samples, so the decoded bytes are widened without changing their
    // values.
    const std::vector<uint16_t> samples(image.begin(), image.end());
    GooLayerCodec::Bytes bytes;
    GooLayerCodec::encodeImage(samples.data(), pixels, bytes, gooFile);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
}

// Writes the opened file again under a new path with the current settings. Layers without recorded
// pixels keep their coded bytes and are not decoded, which saves most of the work. It needs the
// file that load left open.
int GooDlpFormat::copy(const QString& path)
{
    setProgress(0.01f);
    SliceFileOutput out(path);
    if (!out.open())
        return errWrite;
    const GooWriter::Inputs inputs = writerInputs_(path);
    const QByteArray head = copyHead_(inputs);
    if (head.isEmpty())
        return errOpen;
    QFile& f = out.file();
    if (f.write(head) != head.size())
        return errWrite;
    setProgress(0.1f);
    // Recorded pixels are in the preview's orientation; the file stores the
    // printer's flips.
    const std::vector<int> flips = GooWriter::flipsFor(printerType, gooFile, mirrorX);
    const IslandPixelsPort* recorded = IslandPixelsPort::instance();
    const int n = int(layers.size());
    for (int k = 0; k < n; ++k) {
        // The layers take the progress from 0.1 towards 1: layer 50 of 100 reports 0.55. An empty
        // index skips the loop, so n is not 0 in the division.
        setProgress(float(k) / float(n) * 0.9f + 0.1f);
        if (cancelRequested) {
            // A cancelled copy drops its output and reports no error.
            out.discard();
            return 0;
        }
        QByteArray coded;
        if (!readCoded_(k, coded))
            return errOpen;
        if (recorded && recorded->hasIslandLayer(k))
            coded = withRecordedPixels_(*recorded, k, coded, flips);
        // The record is made from the current settings, not copied, so changed exposure or lift
        // values reach every layer of the copy.
        QByteArray record = GooWriter::layerRecord(inputs.save, k);
        GooWriter::appendLayerData(record, reinterpret_cast<const uint8_t*>(coded.constData()), uint32_t(coded.size()));
        if (f.write(record) != record.size())
            return errWrite;
    }
    if (f.write(GooWriter::ending()) != GooWriter::ending().size())
        return errWrite;
    sendInfo(QString());
    setProgress(0);
    // The commit comes after the ending is written, and its failure counts as a write error like
    // the others.
    return out.commit() ? 0 : errWrite;
}
