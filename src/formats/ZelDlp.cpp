/*
 * Connects the format's reader, writer, copier and layer decoder to the application's load, save,
 * copy and preview calls, and encodes small preview pictures itself. load() fills opened, checks
 * the resolution and builds the 3D mesh; the paint methods and image slots later read from that
 * same state. save() works from the sliced layers instead, while copy() starts from the opened
 * file. Saving, copying and mesh building share one cancel flag and report through setProgress().
 */
#include "formats/ZelDlp.h"

#include "core/ImageFilters.h"
#include "core/Model.h"
#include "formats/FormatsLog.h"

#include "formats/SliceLayerSource.h"
#include "formats/LayerPreviewMesh.h"
#include "formats/ZelDlpCopier.h"
#include "formats/ZelDlpLayerReader.h"
#include "formats/ZelDlpReader.h"
#include "formats/ZelDlpSecrets.h"
#include "formats/ZelDlpWriter.h"
#include "slicer/LayerPreviewPort.h"
#include "settings/ConfigSet.h"
#include "jobs/GuiThreadCall.h"

#include <QMutexLocker>

#include <QIODevice>
#include <QtEndian>

#include <vector>

namespace {
const QRgb previewBackground = 0xFF5A5A5A;
const int longHeadSize = 32;
const int shortHeadSize = 16;
// A run is stored as its length less one in the low 12 bits of a word, so the longest gives 0x3FFE
// and leaves the 0x3000 base intact.
const int zelMaxRun = 4095;
const quint16 runFlag = 0x20;
const quint16 runLengthBase = 0x3000;

// RGB565 with bit 5 cleared: green keeps its five high bits, bit 5 marks runs.
quint16 previewWord(QRgb pixel)
{
    const quint16 word = quint16(((qRed(pixel) >> 3) << 11) | ((qGreen(pixel) >> 2) << 5) | (qBlue(pixel) >> 3));
    // White, for example, becomes 0xFFDF, and 0xFFFF is left free to mean a run of white.
    return word & ~runFlag;
}

void appendWord(QByteArray& out, quint16 word)
{
    char bytes[2];
    qToLittleEndian(word, bytes);
    out.append(bytes, 2);
}

// Pixels are read as QRgb, so the image must have a 32-bit format, as previewPicture() returns it.
// All rows are joined into one list first, so a run may continue across a row end.
QByteArray runLengthWords(const QImage& image)
{
    std::vector<quint16> words;
    words.reserve(size_t(image.width()) * size_t(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            words.push_back(previewWord(row[x]));
    }
    QByteArray out;
    for (size_t i = 0; i < words.size();) {
        size_t run = 1;
        while (i + run < words.size() && run < size_t(zelMaxRun) && words[i + run] == words[i])
            ++run;
        // Two equal pixels take two words either way, so runs start at three. Ten white pixels
        // become 0xFFFF and 0x3009; 5000 are split into runs of 4095 and 905.
        if (run >= 3) {
            appendWord(out, words[i] | runFlag);
            appendWord(out, quint16(runLengthBase | (run - 1)));
            i += run;
        } else {
            appendWord(out, words[i]);
            ++i;
        }
    }
    return out;
}

QByteArray rawRgb(const QImage& image)
{
    QByteArray out;
    out.reserve(image.width() * image.height() * 3);
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            out.append(char(qRed(row[x])));
            out.append(char(qGreen(row[x])));
            out.append(char(qBlue(row[x])));
        }
    }
    return out;
}

QImage previewPicture(const QImage& picture, bool small, const QSize& size)
{
    const QRect content = contentBoundingRect(picture, small);
    QSize target = small ? QSize(200, 125) : QSize(400, 300);
    // The order sets the priority: a picture without content gets a square target, but a requested
    // size with both sides positive overrides either default.
    if (content.isEmpty())
        target = QSize(200, 200);
    if (size.width() > 0 && size.height() > 0)
        target = size;
    const QImage source = content.isEmpty() ? picture : picture.copy(content);
    return scaleImageToSize(source, target.width(), target.height(), previewBackground)
        .convertToFormat(QImage::Format_ARGB32);
}
} // namespace

// Writes the head and then the pixel data at the device's current position. A null picture still
// gets its head, with width, height and data length zero and no data after it.
bool ZelDlp::writePreviewImage(const QImage& picture, QIODevice& device, bool small, bool runLength16,
                               const QSize& size, bool shortHead)
{
    QImage image;
    QByteArray data;
    if (!picture.isNull()) {
        image = previewPicture(picture, small, size);
        data = runLength16 ? runLengthWords(image) : rawRgb(image);
    }
    const int headSize = shortHead ? shortHeadSize : longHeadSize;
    char head[longHeadSize] = {};
    qToLittleEndian(quint32(image.width()), head);
    qToLittleEndian(quint32(image.height()), head + 4);
    // The offset counts from the start of the device and is taken before the head is written: at
    // position 100 with a long head, the data begins at 132. The last 16 bytes of a long head stay
    // zero.
    qToLittleEndian(quint32(device.pos() + headSize), head + 8);
    qToLittleEndian(quint32(data.size()), head + 12);
    return device.write(head, headSize) == headSize && device.write(data) == data.size();
}

ZelDlp* ZelDlp::getInstance()
{
    static ZelDlp* instance = new ZelDlp;
    return instance;
}

ZelDlp::ZelDlp()
{
    suffixList = QStringList{QStringLiteral("zeldlp"), QStringLiteral("lumora"), QStringLiteral("vxr"),
                             QStringLiteral("phz"),    QStringLiteral("gf"),     QStringLiteral("fdg")};
}

ZelDlp::~ZelDlp() = default;

void ZelDlp::releaseSource()
{
    // Closing waits for whoever holds the file's mutex. Only the file is closed; the records
    // already read stay in opened.
    QMutexLocker lock(&opened.fileMutex);
    if (opened.file.isOpen())
        opened.file.close();
}

int ZelDlp::save(const QString& path)
{
    SliceLayerSource* source = layerSource();
    if (!source)
        return failWithText(tr("There are no sliced layers to save."));
    const SliceSaveInputs inputs = saveInputsFor(path);
    const ZelDlpSecrets secrets = ZelDlpSecrets::fromSettings(*ConfigSet::getInstance());
    ZelDlpWriter writer(*source, inputs, secrets, &cancelRequested, [this](float value) { setProgress(value); });
    // The correction is set on the source for this write only, and cleared before the result is
    // examined, so none of the returns below leaves it in place.
    source->setDisplayCorrection(getDisplayCorrectMatrix());
    const int code = writer.write(path);
    source->setDisplayCorrection(nullptr);
    if (code == errOwnMessage)
        return failWithText(writer.errorText());
    if (code == 0)
        sendInfo(QString());
    return code;
}

int ZelDlp::copy(const QString& path)
{
    const SliceSaveInputs inputs = saveInputsFor(path);
    if (!inputs.describesOpenedFile()) {
        qCWarning(formatsLog) << "ZelDlp::copy: no print summary";
        return errOpen;
    }
    const ZelDlpSecrets secrets = ZelDlpSecrets::fromSettings(*ConfigSet::getInstance());
    ZelDlpCopier copier(opened, inputs.summary, secrets, &cancelRequested,
                        [this](float value) { setProgress(value); });
    if (inputs.shownLayersOnly) {
        copier.setSubRange(inputs.shownBottomRatio, inputs.shownTopRatio);
        // The request was for this copy only; the preview is the GUI
        // thread's, and the flag is cleared there before this save's
        // completion arrives.
        postToGuiThread([] {
            if (LayerPreviewPort* preview = LayerPreviewPort::current())
                preview->subPictureExportEnabled = false;
        });
    }
    const int code = copier.copy(path);
    if (code == 0)
        sendInfo(QString());
    return code;
}

int ZelDlp::load(const QString& path, Model* given)
{
    // Cleared first, so that the paint methods do not show layers from opened while its contents
    // are being replaced.
    holdsOpenedFile = false;
    bool madeHere = false;
    Model* model = previewModelFor(path, given, madeHere);
    const ZelDlpSecrets secrets = ZelDlpSecrets::fromSettings(*ConfigSet::getInstance());
    int code = ZelDlpReader(opened, secrets).open(path);
    if (code == 0)
        code = showOpenedFile_();
    if (code == 0)
        code = buildPreviewMesh_(model);
    if (code != 0) {
        // A model handed in stays with the caller; only one made here is deleted. The cancel flag
        // is reset below so that a cancelled load does not stop the next operation.
        if (madeHere)
            delete model;
        releaseSource();
        cancelRequested = false;
        return code;
    }
    return finishPreview(model, true);
}

int ZelDlp::showOpenedFile_()
{
    if (LayerPreviewPort* preview = LayerPreviewPort::current())
        preview->editPrintSummary([this](PrintSummary& s) { ZelDlpReader::fillSummary(opened, s); });
    const ZelDlpRecords& r = opened.records;
    // Multiplied in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass the limit below.
    const uint64_t pixels = uint64_t(r.head.u32(ZelDlpRecords::HeadResolutionX))
                            * uint64_t(r.head.u32(ZelDlpRecords::HeadResolutionY));
    if (pixels > uint64_t(maxPreviewPixels))
        return errInvalid;
    sendInfo(tr("Slice image import is complete, 3D preview is being generated..."));
    return 0;
}

int ZelDlp::buildPreviewMesh_(Model* model)
{
    using R = ZelDlpRecords;
    const int layers = opened.layerCount();
    // The definitions hold one entry per layer, set after set: with 100 layers and preview set 1,
    // layer 5 is entry 105.
    const int base = opened.previewSet() * layers;
    const QVector<ZelDlpRecord>& definitions = opened.definitions;
    ZelDlpLayerReader reader(opened);
    LayerPreviewMesh mesh(model, opened.width(), opened.height(), opened.records.head.f32(R::HeadPlatformWidth),
                          opened.records.head.f32(R::HeadPlatformDepth));
    const auto decode = [&](int layer, uint8_t* out) {
        return reader.decodeEntry(base + layer, out, true) == ZelDlpLayerReader::Result::Ok ? 0 : int(errInvalid);
    };
    const auto heights = [&](int i) {
        // A layer begins at the height where the one before it ends. The first begins at 0,
        // because the entry before base belongs to another set or does not exist.
        const float bottom = i > 0 ? definitions[base + i - 1].f32(R::DefHeight) : 0.0f;
        return std::make_pair(bottom, definitions[base + i].f32(R::DefHeight));
    };
    return mesh.build(layers, LayerPreviewMesh::defaultWorkerCount(), decode, heights, &cancelRequested,
                      [this](float value) { setProgress(value); });
}

void ZelDlp::paintPreviewImageNr(int layer)
{
    LayerPreviewPort* preview = LayerPreviewPort::current();
    if (!preview)
        return;
    std::vector<uint8_t> grey;
    // Without an opened file no decoding is tried. A layer that cannot be decoded takes the same
    // path and clears the picture, so the previous layer does not stay on view.
    const bool shown = holdsOpenedFile && ZelDlpLayerReader(opened).mergedLayer(layer, grey);
    if (shown && layer < opened.definitions.size())
        qCDebug(formatsLog) << "currZ : " << opened.definitions[layer].f32(ZelDlpRecords::DefHeight) << "layer"
                            << layer;
    const ZelDlpRecord& head = opened.records.head;
    const double platformWidth = head.f32(ZelDlpRecords::HeadPlatformWidth);
    const double platformDepth = head.f32(ZelDlpRecords::HeadPlatformDepth);
    if (shown)
        paintLayerPicture(preview, grey.data(), opened.width(), opened.height(), platformWidth, platformDepth, layer);
    else
        clearLayerPicture(preview, opened.width(), opened.height(), platformWidth, platformDepth);
}

void ZelDlp::paintPreviewLayerCnt(int& count)
{
    count = holdsOpenedFile ? opened.layerCount() : 0;
}

void ZelDlp::paintPreviewGetIndexHeight(int index, float& height)
{
    const QVector<ZelDlpRecord>& d = opened.definitions;
    // The empty test also protects the clamp below, where size - 1 would be -1. An index past the
    // end gives the last entry's height.
    if (!holdsOpenedFile || d.isEmpty() || index < 0) {
        height = 0.0f;
        return;
    }
    height = d[std::min(index, d.size() - 1)].f32(ZelDlpRecords::DefHeight);
}

void ZelDlp::paintPreviewGetHeightIndex(float height, int& layer)
{
    layer = holdsOpenedFile ? opened.heightToLayerIndex(height) : 0;
}

void ZelDlp::getLayerImageDataSlot(int layer, QVector<unsigned char>& data)
{
    std::vector<uint8_t> grey;
    // On failure data keeps whatever the caller put in it, so passing an empty vector lets the
    // caller notice.
    if (!holdsOpenedFile || !LayerPreviewPort::current() || !ZelDlpLayerReader(opened).mergedLayer(layer, grey))
        return;
    data.resize(int(grey.size()));
    std::copy(grey.begin(), grey.end(), data.begin());
}

void ZelDlp::getLayerImageSizeSlot(QSize& size)
{
    size = QSize(opened.width(), opened.height());
}
