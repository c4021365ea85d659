#include "formats/CxDlp.h"

#include "core/Model.h"
#include "core/NumberText.h"
#include "core/SaturatingCast.h"
#include "formats/CxDlpWriter.h"
#include "formats/CxdlpCheck.h"
#include "formats/CxdlpLayout.h"
#include "formats/LayerPreviewMesh.h"
#include "formats/SliceLayerSource.h"
#include "formats/ZelDlpLayerCodec.h"
#include "slicer/LayerPreviewPort.h"
#include "slicer/LonelyIslandTools.h"
#include "settings/CurrentMachinePara.h"
#include "slicer/SlicerJobPool.h"

#include <QDebug>
#include <QFileInfo>
#include <QMutexLocker>

#include <algorithm>

using L = CxdlpLayout;

namespace {

constexpr int kVersion3Previews = 64 + 26914 + 2 * 168202;

} // namespace

CxDlp* CxDlp::getInstance()
{
    static CxDlp* instance = new CxDlp;
    return instance;
}

CxDlp::CxDlp()
{
    suffixList = QStringList{QStringLiteral("cxdlp"), QStringLiteral("cxdlpv4")};
    CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    connect(machine, &CurrentMachinePara::machineType_Notify, machine, [this] { onMachineTypeChanged(); },
            Qt::DirectConnection);
    onMachineTypeChanged();
}

void CxDlp::onMachineTypeChanged()
{
    layoutVersion = L::layoutVersionFor(CurrentMachinePara::getInstance()->machineType);
}

int CxDlp::copy(const QString& path)
{
    return copyOpenedFile_(path);
}

int CxDlp::save(const QString& path)
{
    SliceLayerSource* source = layerSource();
    if (!source)
        return failWithText(tr("There are no sliced layers to save."));
    CxDlpWriter::Inputs inputs;
    inputs.save = saveInputsFor(path);
    inputs.resin = inputs.save.resin;
    inputs.secondValueAt = [](float z) { return SlicerJobPool::getInstance()->maxSecondValueAt(z); };
    // The layers are rendered through the printer's display correction.
    source->setDisplayCorrection(getDisplayCorrectMatrix());
    CxDlpWriter writer(*source, inputs, &cancelRequested, [this](float value) { setProgress(value); });
    // The layout of the printer sliced for: an older file opened since
    // leaves its own layout for the preview only.
    const int code = writer.write(path, L::layoutVersionFor(inputs.save.machineType));
    source->setDisplayCorrection(nullptr);
    if (code == errOwnMessage)
        return failWithText(writer.errorText());
    if (code == 0)
        sendInfo(QString());
    return code;
}

// --- reading ---------------------------------------------------------------

namespace {

bool readExactly(QFile& f, char* out, qint64 size)
{
    return f.read(out, size) == size;
}

bool skipBytes(QFile& f, qint64 size)
{
    return f.seek(f.pos() + size) && f.pos() <= f.size();
}

// A big-endian counted field, bounded by what is left of the file.
bool readSized(QFile& f, QByteArray& out)
{
    char count[4];
    if (!readExactly(f, count, 4))
        return false;
    const uint32_t n = L::be32(count);
    if (qint64(n) > f.size() - f.pos())
        return false;
    out = f.read(qint64(n));
    return out.size() == int(n);
}

} // namespace

int CxDlp::load(const QString& path, Model* target)
{
    if (CxdlpCheck::checkFileIntegrity(path) < 0)
        return errOpen;
    QMutexLocker lock(&fileMutex_);
    if (!reopen_(path))
        return errOpen;
    bool madeHere = false;
    Model* model = previewModelFor(path, target, madeHere);
    QByteArray magic;
    char version[2];
    if (!readSized(file_, magic) || !readExactly(file_, version, 2)) {
        lock.unlock();
        if (madeHere)
            delete model;
        return errInvalid;
    }
    fileVersion = L::be16(version);
    int code = errInvalid;
    if (fileVersion == 2 || fileVersion == 3)
        code = readVersion3_();
    else if (fileVersion == 4)
        code = readVersion4_();
    lock.unlock();
    if (code < 0) {
        if (madeHere)
            delete model;
        return code;
    }
    if (fileVersion == 4)
        showVersion4Summary_(path);
    else
        showVersion3Summary_(path);
    return buildPreview_(model, madeHere, fileVersion == 4);
}

int CxDlp::readVersion3_()
{
    layoutVersion = 3;
    layerOffsets.clear();
    printParams.assign(11, 0);
    QByteArray code;
    char size[6];
    if (!readSized(file_, code) || !readExactly(file_, size, 6))
        return errInvalid;
    modelCode = QString::fromLocal8Bit(code.constData());
    layerCount = L::be16(size);
    width = L::be16(size + 2);
    height = L::be16(size + 4);
    if (!skipBytes(file_, kVersion3Previews))
        return errInvalid;
    QByteArray wide[3];
    for (QByteArray& text : wide)
        if (!readSized(file_, text))
            return errInvalid;
    const char* const names[3] = {"display width", "display depth", "layer height"};
    float* const fields[3] = {&displayWidth, &displayDepth, &layerHeight};
    for (int k = 0; k < 3; ++k) {
        bool ok = false;
        *fields[k] = L::wideTextToFloat(wide[k], &ok);
        if (!ok)
            return refuseNumber(NumberText::notANumber(QLatin1String(names[k]), L::wideText(wide[k])));
    }
    char block[L::kPrintBlockV3];
    if (!readExactly(file_, block, L::kPrintBlockV3))
        return errInvalid;
    for (int k = 0; k < 11; ++k)
        printParams[size_t(k)] = L::be16(block + 2 * k);
    if (!skipBytes(file_, 4 * qint64(layerCount) + 2))
        return errInvalid;
    if (fileVersion == 3) {
        QByteArray text;
        char extra[L::kExtraBlockV3 + 2];
        if (!readSized(file_, text) || !readSized(file_, text) || !readExactly(file_, extra, sizeof extra))
            return errInvalid;
    }
    for (int i = 0; i < layerCount; ++i) {
        char counts[8];
        const qint64 at = file_.pos() + 4;
        if (!readExactly(file_, counts, 8))
            return errInvalid;
        const qint64 lines = L::be32(counts + 4);
        // Every line takes six bytes of the file: a count beyond that is damage.
        if (lines * L::kLineBytes + 2 > file_.size() - file_.pos())
            return errInvalid;
        layerOffsets.push_back(at);
        if (!skipBytes(file_, lines * L::kLineBytes + 2))
            return errInvalid;
    }
    return 0;
}

int CxDlp::readVersion4_()
{
    layoutVersion = 4;
    layerOffsets.clear();
    QByteArray code;
    if (!readSized(file_, code) || !header.readFrom(file_))
        return errInvalid;
    modelCode = QString::fromLocal8Bit(code.constData());
    width = header.u16(0);
    height = header.u16(2);
    displayWidth = header.f32(4);
    displayDepth = header.f32(8);
    layerHeight = header.f32(20);
    const auto readBlock = [this](ZelDlpRecord& block, uint32_t offset, uint32_t size) {
        block.clear();
        if (!file_.seek(offset))
            return;
        const QByteArray bytes = file_.read(std::min<qint64>(size, block.size()));
        std::copy(bytes.constBegin(), bytes.constEnd(), block.raw());
    };
    readBlock(blockA, header.u32(52), header.u32(56));
    readBlock(blockB, header.u32(72), header.u32(76));
    const qint64 tableAt = header.u32(32);
    // Entries past the end of the file would all read as zero: hold only
    // those the file has room for.
    const qint64 room = std::max<qint64>(0, file_.size() - tableAt) / L::kLayerEntry;
    layerCount = int(std::min<qint64>(header.u32(36), room));
    table.assign(size_t(layerCount), ZelDlpRecord(L::kLayerEntry));
    if (!file_.seek(tableAt))
        return errInvalid;
    for (ZelDlpRecord& entry : table)
        if (!entry.readFrom(file_))
            break;
    return 0;
}

int CxDlp::buildPreview_(Model* model, bool madeHere, bool version4)
{
    if (qint64(width) * qint64(height) > maxPreviewPixels) {
        if (madeHere)
            delete model;
        releaseSource();
        return errInvalid;
    }
    LayerPreviewMesh mesh(model, width, height, displayWidth, displayDepth);
    const auto heights = [this, version4](int j) {
        const float z = layerZ(j);
        const float next = j + 1 < layerCount ? layerZ(j + 1) : z + layerHeight;
        return version4 ? std::make_pair(z, next) : std::make_pair(float(j) * layerHeight, float(j + 1) * layerHeight);
    };
    const int code = mesh.build(
        layerCount, LayerPreviewMesh::defaultWorkerCount(),
        [this](int layer, uint8_t* out) { return decodeLayer(layer, out); }, heights, &cancelRequested,
        [this](float value) { setProgress(value); });
    if (code != 0) {
        if (madeHere)
            delete model;
        releaseSource();
        return -5;
    }
    return finishPreview(model, true);
}

float CxDlp::layerZ(int layer) const
{
    if (layoutVersion == 4)
        return layer >= 0 && layer < int(table.size()) ? table[size_t(layer)].f32(0) : 0.0f;
    return float(layer) * layerHeight;
}

int CxDlp::heightToIndex(float z) const
{
    if (layerCount <= 0 || z < 0)
        return layerCount;
    int lo = 0, hi = layerCount - 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (layerZ(mid) < z)
            lo = mid + 1;
        else
            hi = mid;
    }
    while (lo > 0 && !(layerZ(lo - 1) < z))
        --lo;
    return lo;
}

int CxDlp::decodeLayer(int layer, uint8_t* image)
{
    if (layer < 0 || layer >= layerCount)
        return 0;
    QMutexLocker lock(&fileMutex_);
    if (!file_.isOpen())
        return -1;
    if (layoutVersion != 4) {
        if (layer >= int(layerOffsets.size()) || !file_.seek(layerOffsets[size_t(layer)]))
            return -1;
        char count[4];
        if (!readExactly(file_, count, 4))
            return -1;
        const qint64 n = std::min<qint64>(L::be32(count), (file_.size() - file_.pos()) / L::kLineBytes);
        const QByteArray bytes = file_.read(n * L::kLineBytes);
        std::vector<L::Line> lines;
        for (int k = 0; k + L::kLineBytes <= bytes.size(); k += L::kLineBytes)
            lines.push_back(L::unpackLine(bytes.constData() + k));
        L::paintLayerLines(lines, image, width, height);
        return 0;
    }
    const ZelDlpRecord& entry = table[size_t(layer)];
    const qint64 size = qint64(entry.u32(16)) - L::kLayerHeader;
    if (size <= 0 || !file_.seek(qint64(entry.u32(12)) + L::kLayerHeader))
        return size < 0 ? -1 : 0;
    const QByteArray runs = file_.read(std::min<qint64>(size, file_.size() - file_.pos()));
    // Runs beyond the image are ignored.
    ZelDlpLayerCodec::decodeLayer(reinterpret_cast<const uint8_t*>(runs.constData()), uint32_t(runs.size()), image,
                                  uint32_t(width) * uint32_t(height), ZelDlpLayerCodec::kGreyRunsFlag, true, false);
    return 0;
}

// --- summary ---------------------------------------------------------------

void CxDlp::showVersion3Summary_(const QString& path)
{
    LayerPreviewPort* preview = LayerPreviewPort::current();
    if (!preview)
        return;
    const std::vector<uint16_t> p = printParams;
    preview->editPrintSummary([&](PrintSummary& s) {
        s.totalLayer = layerCount;
        s.layerHeight = layerHeight;
        s.machineType = L::machineTypeFor(modelCode);
        s.plateSizeX = displayWidth;
        s.plateSizeY = displayDepth;
        // Tenths of a second: an integer division would drop the fraction.
        s.normalExposureTime = p[0] / 10.0;
        s.bottomLayerExposureTime = p[2];
        s.normalLayerDropSpeed = p[8] * 60.0;
        // One retract speed serves every layer, bottom ones too.
        s.bottomLayerDropSpeed = s.normalLayerDropSpeed;
        s.normalLayerLiftHeight = p[6];
        s.printHeight = layerCount * double(layerHeight);
        s.normalLayerLiftSpeed = p[7] * 60.0;
        s.bottomLayerLiftHeight = p[4];
        s.bottomLayerLiftSpeed = p[5] * 60.0;
        s.bottomLightOffTime = p[1];
        s.lightOffTime = p[1];
        s.bottomLayerCount = p[3];
        s.previewSaveFilter = LayerPreviewPort::saveFilterForFile(path);
        s.currFileName = QFileInfo(path).fileName();
    });
}

void CxDlp::showVersion4Summary_(const QString& path)
{
    LayerPreviewPort* preview = LayerPreviewPort::current();
    if (!preview)
        return;
    const ZelDlpRecord& h = header;
    const ZelDlpRecord& a = blockA;
    const ZelDlpRecord& b = blockB;
    preview->editPrintSummary([&](PrintSummary& s) {
        s.totalLayer = int(h.u32(36));
        s.layerHeight = h.f32(20);
        s.machineType = L::machineTypeFor(modelCode);
        s.plateSizeX = h.f32(4);
        s.plateSizeY = h.f32(8);
        s.normalLayerDropSpeed = a.f32(16);
        s.normalLayerLiftHeight = a.f32(8);
        s.volume = a.f32(20);
        s.weight = a.f32(24);
        s.priceUnit.clear();
        s.priceValue = a.f32(28);
        s.printHeight = h.f32(16);
        s.normalLayerLiftSpeed = a.f32(12);
        s.bottomLayerLiftHeight = a.f32(0);
        s.bottomLayerLiftSpeed = a.f32(4);
        s.bottomLayerCount = saturatingCast<int>(a.f32(40));
        s.previewSaveFilter = LayerPreviewPort::saveFilterForFile(path);
        s.currFileName = QFileInfo(path).fileName();
        s.printTimeSeconds = h.u32(44);
        s.bottomLayerLiftHeight2 = b.f32(0);
        s.bottomLayerLiftSpeed2 = b.f32(4);
        s.bottomLayerDropSpeed = a.f32(16);
        s.normalLayerLiftHeight2 = b.f32(8);
        s.normalLayerLiftSpeed2 = b.f32(12);
        s.normalLayerDropHeight2 = b.f32(16);
        s.normalLayerDropSpeed2 = b.f32(20);
        s.bottomLayerExposureTime = b.f32(56);
        s.normalExposureTime = b.f32(60);
        if (b.f32(24) > 0 || b.u32(44) != 0 || b.u32(52) != 0) {
            s.normalRestTimeAfterLift = b.f32(24);
            s.normalRestTimeAfterRetract = b.u32(44);
            s.normalRestTimeBeforeLift = b.u32(52);
            s.printWaitMode = 0;
        } else if (a.f32(32) > 0 || a.f32(36) > 0) {
            s.bottomLightOffTime = a.f32(32);
            s.lightOffTime = a.f32(36);
            s.printWaitMode = 1;
        }
        s.transitionLayerCount = int(b.u32(64));
    });
}

// --- preview queries -------------------------------------------------------

void CxDlp::paintPreviewImageNr(int layer)
{
    LayerPreviewPort* preview = LayerPreviewPort::current();
    if (!preview || width <= 0 || height <= 0)
        return;
    std::vector<uint8_t> image(size_t(width) * size_t(height), 0);
    decodeLayer(layer, image.data());
    paintLayerPicture(preview, image.data(), width, height, displayWidth, displayDepth);
    LonelyIslandTools::getInstance()->paintLayerIslands(preview->layerImage, layer);
    preview->repaintLayer();
}

void CxDlp::paintPreviewLayerCnt(int& count)
{
    count = layerCount;
}

void CxDlp::paintPreviewGetIndexHeight(int index, float& z)
{
    if (index < 0 || layerCount <= 0) {
        z = 0.0f;
        return;
    }
    if (layoutVersion == 4)
        z = layerZ(std::min(index, layerCount - 1));
    else
        z = float(std::min(index, layerCount)) * layerHeight;
}

void CxDlp::paintPreviewGetHeightIndex(float z, int& index)
{
    index = heightToIndex(z);
}

void CxDlp::getLayerImageDataSlot(int layer, QVector<unsigned char>& data)
{
    if (!LayerPreviewPort::current())
        return;
    data = QVector<unsigned char>(width * height, 0);
    decodeLayer(layer, data.data());
}

void CxDlp::getLayerImageSizeSlot(QSize& size)
{
    size = QSize(width, height);
}
