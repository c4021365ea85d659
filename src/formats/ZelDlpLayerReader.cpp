#include "formats/ZelDlpLayerReader.h"

#include "core/DiagnosticLines.h"
#include "formats/LayerScrambler.h"
#include "formats/SettingsCipher.h"
#include "formats/SliceFileFormat.h"
#include "formats/ZelDlpLayerCodec.h"
#include "formats/ZelDlpOpenFile.h"

#include <QMutexLocker>

#include <algorithm>

using R = ZelDlpRecords;

namespace {
// This printer's grey-run files are stored turned by half a turn.
const char kTurnedPrinter[] = "ELEGOO Saturn 3 Ultra";
} // namespace

ZelDlpLayerReader::ZelDlpLayerReader(ZelDlpOpenFile& file) : file_(file) {}

uint64_t ZelDlpLayerReader::pixelCount() const
{
    const uint64_t n = uint64_t(file_.records.head.u32(R::HeadResolutionX))
                       * uint64_t(file_.records.head.u32(R::HeadResolutionY));
    return n <= uint64_t(SliceFileFormat::maxPreviewPixels) ? n : 0;
}

bool ZelDlpLayerReader::readStored_(int entry, uint32_t& length)
{
    uint64_t offset = 0;
    uint32_t windowAt = 0, windowSize = 0;
    if (file_.protectedGeneration) {
        if (entry < 0 || entry >= file_.layerRecords.size())
            return false;
        const ZelDlpRecord& record = file_.layerRecords[entry];
        offset = record.u64(16);
        length = record.u32(24);
        windowAt = record.u32(32);
        windowSize = record.u32(36);
    } else {
        if (entry < 0 || entry >= file_.definitions.size())
            return false;
        const ZelDlpRecord& d = file_.definitions[entry];
        offset = (uint64_t(d.u32(R::DefOffsetHigh)) << 32) | d.u32(R::DefOffsetLow);
        length = d.u32(R::DefSize);
    }
    const size_t room = scratch_.size() * sizeof(uint32_t);
    if (length > pixelCount() || length > room)
        return true; // rejected by the decoder, which logs it
    if (!R::liesInFile(file_.file, offset, length) || !file_.file.seek(qint64(offset)))
        return false;
    char* data = reinterpret_cast<char*>(scratch_.data());
    if (file_.file.read(data, length) != qint64(length))
        return false;
    if (windowSize == 0)
        return true;
    if (uint64_t(windowAt) + windowSize > length)
        return false;
    const SettingsCipher cipher(file_.secrets.cipherKey, file_.secrets.cipherIv);
    return cipher.decipher(data + windowAt, int(windowSize));
}

ZelDlpLayerReader::Result ZelDlpLayerReader::decodeEntry(int entry, uint8_t* image, bool zeroOne)
{
    const uint64_t n = pixelCount();
    const int layers = file_.layerCount();
    if (n == 0 || layers <= 0)
        return Result::NotInFile;
    scratch_.resize(size_t(n / 4 + 1));
    const char* routine = file_.protectedGeneration ? "newVxrExactDat" : "exactDat";
    QMutexLocker lock(&file_.fileMutex);
    uint32_t length = 0;
    if (!readStored_(entry, length))
        return Result::NotInFile;
    if (length > n) {
        VOLMIRAX_ERROR_LINE(routine);
        return Result::Ok;
    }
    auto* data = reinterpret_cast<uint8_t*>(scratch_.data());
    const uint32_t key = file_.records.head.u32(R::HeadKey);
    const uint32_t flags = file_.records.slicer.u32(R::SlicerFlags);
    LayerScrambler::scrambleLayerData(data, length, key, uint32_t(entry % layers), flags, file_.secrets.scrambler);
    const bool grey = file_.protectedGeneration || file_.greyMode;
    if (!ZelDlpLayerCodec::decodeLayer(data, length, image, uint32_t(n), flags, grey, zeroOne))
        VOLMIRAX_ERROR_LINE(routine);
    flip_(image);
    return Result::Ok;
}

void ZelDlpLayerReader::flip_(uint8_t* image) const
{
    if (file_.records.head.u32(R::HeadFlipFlag) == 0)
        return;
    const int width = file_.width();
    const size_t n = size_t(pixelCount());
    const uint32_t flags = file_.records.slicer.u32(R::SlicerFlags);
    if ((flags & ZelDlpLayerCodec::kGreyRunsFlag) != 0
        && file_.machineName.compare(QLatin1String(kTurnedPrinter), Qt::CaseInsensitive) == 0)
        std::reverse(image, image + n);
    for (size_t row = 0; width > 0 && row + size_t(width) <= n; row += size_t(width))
        std::reverse(image + row, image + row + size_t(width));
}

bool ZelDlpLayerReader::mergedLayer(int layer, std::vector<uint8_t>& out)
{
    const int layers = file_.layerCount();
    const int sets = file_.setCount();
    const uint64_t n = pixelCount();
    if (layer < 0 || layer >= layers || sets <= 0 || n == 0)
        return false;
    std::vector<uint8_t> decoded(size_t(n), 0), sum(size_t(n), 0);
    for (int s = 0; s < sets; ++s) {
        // Every set covers the whole picture, so one decode image serves all.
        if (decodeEntry(layer + s * layers, decoded.data(), false) != Result::Ok)
            return false;
        for (size_t i = 0; i < decoded.size(); ++i)
            sum[i] = uint8_t(sum[i] + decoded[i]);
    }
    if (file_.greyMode) {
        out = std::move(sum);
        return true;
    }
    std::vector<uint8_t> table(size_t(sets) + 1);
    for (int k = 0; k <= sets; ++k)
        table[size_t(k)] = uint8_t(255 * k / sets);
    out.resize(size_t(n));
    for (size_t i = 0; i < sum.size(); ++i)
        out[i] = sum[i] <= sets ? table[sum[i]] : 255;
    return true;
}
