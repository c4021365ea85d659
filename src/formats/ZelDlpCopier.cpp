#include "formats/ZelDlpCopier.h"

#include "formats/FileCrc.h"
#include "formats/LayerScrambler.h"
#include "formats/SettingsCipher.h"
#include "core/SaturatingCast.h"
#include "core/SliceFileOutput.h"
#include "formats/ZelDlpWriter.h"
#include "io/MeshLoaderBase.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <climits>

using R = ZelDlpRecords;
using OpenFile = ZelDlpOpenFile;

namespace {
const int kLongPreviewHead = 32;
const int kShortPreviewHead = 16;

bool writeZeroBytes(QIODevice& device, qint64 size)
{
    return device.write(QByteArray(int(size), '\0')) == size;
}
} // namespace

// Where one layer's data stand in the source, and the layer head or record
// in front of them.
struct ZelDlpCopier::StoredLayer
{
    uint64_t dataOffset = 0;
    uint32_t size = 0;
    int headBytes = 0;
    uint32_t windowOffset = 0;
    uint32_t windowSize = 0;
    ZelDlpRecord definition{R::kLayerDefinitionSize};
    // Motion part of the layer head (+40 .. +80) as stored.
    ZelDlpRecord head{R::kLayerHeadSize};
};

ZelDlpCopier::ZelDlpCopier(const ZelDlpOpenFile& source, const PrintSummary& summary,
                           const ZelDlpSecrets& secrets, const std::atomic<bool>* cancelFlag, Progress progress)
    : source_(source), summary_(summary), secrets_(secrets), cancel_(cancelFlag), progress_(std::move(progress))
{
}

void ZelDlpCopier::setSubRange(double bottomRatio, double topRatio)
{
    subRange_ = true;
    bottomRatio_ = bottomRatio;
    topRatio_ = topRatio;
}

ZelDlpCopier::Range ZelDlpCopier::layerRange(const ZelDlpOpenFile& source, int layerCount, double bottomRatio,
                                             double topRatio)
{
    float top = 0.0f;
    if (source.protectedGeneration && !source.layerRecords.isEmpty())
        top = source.layerRecords.last().f32(4);
    else if (!source.definitions.isEmpty())
        top = source.definitions.last().f32(R::DefHeight);
    Range r;
    const int s = source.heightToLayerIndex(float(top * bottomRatio));
    r.start = std::min(s < 1 ? 0 : s, layerCount);
    const int e = source.heightToLayerIndex(float(top * topRatio));
    r.end = std::min(e == INT_MAX ? 0 : e + 1, layerCount);
    return r;
}

QString ZelDlpCopier::subRangeName(const QString& path, const Range& range)
{
    QStringList parts = path.split(QLatin1Char('.'));
    if (parts.size() > 1)
        parts.insert(parts.size() - 1, QStringLiteral("sublayer%1-%2").arg(range.start).arg(range.end));
    return parts.join(QLatin1Char('.'));
}

float ZelDlpCopier::exposureOf(int k, const PrintSummary& s, int t)
{
    const int b = s.bottomLayerCount;
    if (k < b)
        return float(s.bottomLayerExposureTime);
    if (k < b + t)
        return float(s.bottomLayerExposureTime
                     + (s.normalExposureTime - s.bottomLayerExposureTime) * (k - b + 1) / double(t));
    return float(s.normalExposureTime);
}

void ZelDlpCopier::fillLayer_(ZelDlpRecord& motion, ZelDlpRecord& d, int k) const
{
    const PrintSummary& s = summary_;
    const bool bottom = k < s.bottomLayerCount;
    // Layer tops, counted from the source's first layer, so a sub-range
    // keeps the heights it had.
    d.setF32(R::DefHeight, float((k + 1) * s.layerHeight));
    d.setF32(R::DefExposure, exposureOf(k, s, records_.slicer.u16(R::SlicerTransitionCount)));
    d.setF32(R::DefLightOff, s.printWaitMode != 0 ? float(s.lightOffTime) : 0.0f);
    motion.setF32(40, float(bottom ? s.bottomLayerLiftHeight2 + s.bottomLayerLiftHeight
                                   : s.normalLayerLiftHeight2 + s.normalLayerLiftHeight));
    motion.setF32(44, float(bottom ? s.bottomLayerLiftSpeed : s.normalLayerLiftSpeed));
    motion.setF32(56, float(s.normalLayerDropSpeed));
}

void ZelDlpCopier::reportProgress_(int k)
{
    if (progress_ && layerCount_ > 0)
        progress_(float(k) / float(layerCount_));
}

int ZelDlpCopier::copy(const QString& path)
{
    records_ = source_.records;
    layerCount_ = int(records_.head.u32(R::HeadLayerCount));
    setCount_ = std::max(1, int(records_.head.u32(R::HeadSetCount)));
    const qint64 entries = qint64(layerCount_) * setCount_;
    const qint64 known = source_.protectedGeneration ? source_.layerRecords.size() : source_.definitions.size();
    if (layerCount_ < 0 || entries != known)
        return MeshLoaderBase::errInvalid;
    range_ = Range{0, layerCount_};
    if (subRange_)
        range_ = layerRange(source_, layerCount_, bottomRatio_, topRatio_);
    const QString target = subRange_ ? subRangeName(path, range_) : path;
    in_.setFileName(source_.path);
    if (!in_.open(QIODevice::ReadOnly))
        return MeshLoaderBase::errOpen;
    if (path.endsWith(QLatin1String(".vxr"), Qt::CaseInsensitive)) {
        const int r = protectedCopy_(target);
        if (r != 1)
            return r;
    }
    return plainCopy_(target);
}

bool ZelDlpCopier::storedLayer_(int entry, StoredLayer& out) const
{
    if (source_.protectedGeneration) {
        if (entry >= source_.layerTable.size())
            return false;
        const ZelDlpRecord& record = source_.layerRecords[entry];
        out.dataOffset = source_.layerTable[entry].u64(0) + OpenFile::kLayerRecordSize;
        out.size = record.u32(24);
        out.windowOffset = record.u32(32);
        out.windowSize = record.u32(36);
        out.headBytes = 0;
        out.definition.clear();
        out.definition.setU32(R::DefFlags, record.u32(28));
        out.head.copyFrom(40, record, 40, 11 * 4);
        return true;
    }
    const ZelDlpRecord& d = source_.definitions[entry];
    out.definition = d;
    out.dataOffset = (uint64_t(d.u32(R::DefOffsetHigh)) << 32) | d.u32(R::DefOffsetLow);
    out.size = d.u32(R::DefSize);
    out.headBytes = int(std::min<uint32_t>(d.u32(R::DefHeadSize), R::kLayerHeadSize));
    out.windowOffset = out.windowSize = 0;
    return true;
}

bool ZelDlpCopier::readData_(const StoredLayer& layer, QByteArray& data)
{
    if (layer.dataOffset > uint64_t(in_.size()) || layer.size > uint64_t(in_.size()) - layer.dataOffset
        || !in_.seek(qint64(layer.dataOffset)))
        return false;
    data = in_.read(layer.size);
    return data.size() == int(layer.size);
}

bool ZelDlpCopier::moveData_(QByteArray& data, const StoredLayer& layer, int from, int to, bool keepWindow) const
{
    // An enciphered window sits on top of the scrambled data: it comes off
    // before the data are re-keyed and goes on again after.
    const bool window = layer.windowSize == uint32_t(ZelDlpWriter::kWindowSize)
                        && uint64_t(layer.windowOffset) + layer.windowSize <= uint64_t(data.size());
    const SettingsCipher cipher(secrets_.cipherKey, secrets_.cipherIv);
    char* windowAt = data.data() + layer.windowOffset;
    if (window && !cipher.decipher(windowAt, ZelDlpWriter::kWindowSize))
        return false;
    if (from != to) {
        const uint32_t key = records_.head.u32(R::HeadKey);
        const uint32_t flags = records_.slicer.u32(R::SlicerFlags);
        const int size = data.size();
        data.resize((size + 3) / 4 * 4);
        auto* bytes = reinterpret_cast<uint8_t*>(data.data());
        LayerScrambler::scrambleLayerData(bytes, uint32_t(size), key, uint32_t(from), flags, secrets_.scrambler);
        LayerScrambler::scrambleLayerData(bytes, uint32_t(size), key, uint32_t(to), flags, secrets_.scrambler);
        data.resize(size);
        windowAt = data.data() + layer.windowOffset;
    }
    return !(window && keepWindow) || cipher.encipher(windowAt, ZelDlpWriter::kWindowSize);
}

bool ZelDlpCopier::copyPreviews_(QFile& target, int sourceHeadSize, int targetHeadSize, uint32_t large,
                                 uint32_t small, uint32_t& largeAt, uint32_t& smallAt)
{
    for (int n = 0; n < 2; ++n) {
        const uint32_t at = n == 0 ? large : small;
        ZelDlpRecord head(kLongPreviewHead);
        QByteArray data;
        if (at != 0) {
            ZelDlpRecord stored(sourceHeadSize);
            if (!in_.seek(at) || !stored.readFrom(in_))
                return false;
            head.copyFrom(0, stored, 0, kShortPreviewHead);
            const uint32_t offset = stored.u32(8), size = stored.u32(12);
            if (offset > in_.size() || size > in_.size() - offset || !in_.seek(offset))
                return false;
            data = in_.read(size);
            if (data.size() != int(size))
                return false;
        }
        (n == 0 ? largeAt : smallAt) = uint32_t(target.pos());
        head.setU32(8, uint32_t(target.pos() + targetHeadSize));
        head.setU32(12, uint32_t(data.size()));
        if (target.write(head.data().left(targetHeadSize)) != targetHeadSize || target.write(data) != data.size())
            return false;
    }
    return true;
}

int ZelDlpCopier::failedWrite_(SliceFileOutput& out)
{
    out.markFailed();
    return MeshLoaderBase::errWrite;
}

int ZelDlpCopier::plainCopy_(const QString& path)
{
    SliceFileOutput out(path);
    if (!out.open())
        return MeshLoaderBase::errWrite;
    QFile& f = out.file();
    const QString lower = path.toLower();
    const ZelDlpWriter::Kind kind = ZelDlpWriter::kindForPath(lower, 0, 0);
    const R::Variant variant = ZelDlpWriter::variantOf(kind);
    ZelDlpRecords& r = records_;
    const PrintSummary& s = summary_;

    const uint32_t sourceNameAt = r.slicer.u32(R::SlicerNameOffset);
    const uint32_t sourceNameLength = r.slicer.u32(R::SlicerNameLength);
    r.head.setU32(R::HeadMagic, R::kMagicPlain);
    r.head.setU32(R::HeadVersion, R::kVersion);
    r.head.setF32(R::HeadLayerHeight, float(s.layerHeight));
    r.head.setF32(R::HeadExposure, float(s.normalExposureTime));
    r.head.setF32(R::HeadBottomExposure, float(s.bottomLayerExposureTime));
    r.head.setU32(R::HeadPrintTime, saturatingCast<uint32_t>(s.printTimeSeconds));
    ZelDlpWriter::fillParameterBlocks(r, s);

    if (!writeZeroBytes(f, R::variantHeadSize(variant)))
        return failedWrite_(out);
    // The protected generation keeps its pictures behind short heads whose
    // places only its settings block holds.
    const bool fromProtected = source_.protectedGeneration;
    uint32_t largeAt = 0, smallAt = 0;
    if (!copyPreviews_(f, fromProtected ? kShortPreviewHead : kLongPreviewHead, kLongPreviewHead,
                       fromProtected ? source_.settings.u32(68) : r.head.u32(R::HeadLargePreview),
                       fromProtected ? source_.settings.u32(72) : r.head.u32(R::HeadSmallPreview), largeAt, smallAt))
        return MeshLoaderBase::errInvalid;
    r.head.setU32(R::HeadLargePreview, largeAt);
    r.head.setU32(R::HeadSmallPreview, smallAt);
    r.head.setU32(R::HeadPrintOffset, uint32_t(f.pos()));
    r.head.setU32(R::HeadPrintSize, R::kPrintSize);
    if (!r.print.writeTo(f))
        return failedWrite_(out);
    const bool plainKind = variant == R::Variant::None;
    if (plainKind) {
        r.head.setU32(R::HeadSlicerOffset, uint32_t(f.pos()));
        r.head.setU32(R::HeadSlicerSize, R::kSlicerSize);
        if (!r.slicer.writeTo(f))
            return failedWrite_(out);
    }
    r.slicer.setU32(R::SlicerNameLength, 0);
    if (sourceNameAt != 0) {
        if (sourceNameAt > in_.size() || sourceNameLength > in_.size() - sourceNameAt || !in_.seek(sourceNameAt))
            return MeshLoaderBase::errInvalid;
        const QByteArray name = in_.read(sourceNameLength);
        r.slicer.setU32(R::SlicerNameOffset, uint32_t(f.pos()));
        r.slicer.setU32(R::SlicerNameLength, uint32_t(name.size()));
        if (f.write(name) != name.size())
            return failedWrite_(out);
    }
    // Every plain head of version 4 must carry the notice, or the file
    // would not open again.
    if (plainKind) {
        r.extension.setU32(R::ExtNoticeOffset, uint32_t(f.pos()));
        r.extension.setU32(R::ExtNoticeLength, uint32_t(secrets_.notice.size()));
        if (f.write(secrets_.notice) != secrets_.notice.size())
            return failedWrite_(out);
        r.slicer.setU32(R::SlicerExtensionOffset, uint32_t(f.pos()));
        if (!r.extension.writeTo(f))
            return failedWrite_(out);
    } else {
        r.slicer.setU32(R::SlicerExtensionOffset, 1);
    }

    const int copied = range_.end - range_.start;
    r.head.setU32(R::HeadDefinitions, uint32_t(f.pos()));
    QVector<ZelDlpRecord> definitions(setCount_ * std::max(copied, 0), ZelDlpRecord(R::kLayerDefinitionSize));
    if (!writeZeroBytes(f, qint64(definitions.size()) * R::kLayerDefinitionSize))
        return failedWrite_(out);
    for (int k = range_.start; k < range_.end; ++k) {
        reportProgress_(k);
        if (cancelled_())
            return 0;
        for (int j = 0; j < setCount_; ++j) {
            StoredLayer layer;
            QByteArray data;
            if (!storedLayer_(k + j * layerCount_, layer) || !readData_(layer, data))
                return MeshLoaderBase::errInvalid;
            const bool withHead = fromProtected || layer.headBytes > 0;
            ZelDlpRecord head(R::kLayerHeadSize);
            if (layer.headBytes > 0) {
                ZelDlpRecord stored(layer.headBytes);
                if (!in_.seek(qint64(layer.dataOffset) - layer.headBytes) || !stored.readFrom(in_))
                    return MeshLoaderBase::errInvalid;
                head.copyFrom(0, stored, 0, layer.headBytes);
            } else if (fromProtected) {
                head = layer.head;
            }
            ZelDlpRecord d = layer.definition;
            const qint64 dataAt = f.pos() + (withHead ? R::kLayerHeadSize : 0);
            d.setU32(R::DefOffsetLow, uint32_t(uint64_t(dataAt) & 0xFFFFFFFFu));
            d.setU32(R::DefOffsetHigh, uint32_t(uint64_t(dataAt) >> 32));
            d.setU32(R::DefSize, layer.size);
            fillLayer_(head, d, k);
            // Renumbered layers move to their new key stream; the plain
            // targets keep no enciphered windows.
            if (!moveData_(data, layer, k, k - range_.start, false))
                return failedWrite_(out);
            if (withHead) {
                d.setU32(R::DefHeadSize, R::kLayerHeadSize);
                head.copyFrom(0, d, 0, R::kLayerDefinitionSize);
                head.setU32(36, layer.size + R::kLayerHeadSize);
                if (!head.writeTo(f))
                    return failedWrite_(out);
            }
            if (f.write(data) != data.size())
                return failedWrite_(out);
            definitions[(k - range_.start) + j * copied] = d;
        }
    }
    r.head.setU32(R::HeadLayerCount, uint32_t(std::max(copied, 0)));
    bool ok = f.seek(0);
    if (plainKind) {
        ZelDlpRecord head = r.head;
        head.setU32(R::HeadMagic, kind == ZelDlpWriter::Kind::Plain ? R::kMagicPlain : R::kMagicVxr);
        ok = ok && head.writeTo(f) && f.seek(r.head.u32(R::HeadSlicerOffset)) && r.slicer.writeTo(f)
             && f.seek(r.slicer.u32(R::SlicerExtensionOffset)) && r.extension.writeTo(f);
    } else {
        ok = ok && r.buildVariantHead(variant).writeTo(f);
    }
    ok = ok && f.seek(r.head.u32(R::HeadDefinitions));
    for (const ZelDlpRecord& d : definitions)
        ok = ok && d.writeTo(f);
    if (!ok || !out.close())
        return failedWrite_(out);
    if (r.print.u32(R::PrintCrcFlag) == 1 && !FileCrc::appendFooter(out.temporaryPath()))
        return failedWrite_(out);
    if (progress_)
        progress_(0.0f);
    return out.commit() ? 0 : MeshLoaderBase::errWrite;
}

int ZelDlpCopier::protectedCopy_(const QString& path)
{
    if (!source_.protectedGeneration)
        return 1;
    SliceFileOutput out(path);
    if (!out.open())
        return MeshLoaderBase::errWrite;
    ZelDlpRecord sourceHead(OpenFile::kProtectedHeadSize);
    if (!in_.seek(0) || !sourceHead.readFrom(in_))
        return MeshLoaderBase::errOpen;
    if (sourceHead.u32(0) != R::kMagicProtected)
        return 1;
    QFile& f = out.file();
    const PrintSummary& s = summary_;
    ZelDlpRecord st = source_.settings;
    st.setF32(36, float(s.layerHeight));
    st.setF32(40, float(s.normalExposureTime));
    st.setF32(44, float(s.bottomLayerExposureTime));
    // The stored lift holds the second stage the settings keep at +140, and
    // readers take that stage off again.
    st.setF32(92, float(s.normalLayerLiftHeight + double(st.f32(140))));
    st.setF32(96, float(s.normalLayerLiftSpeed));
    st.setF32(100, float(s.normalLayerDropSpeed));
    st.setF32(104, float(s.volume));
    st.setF32(108, float(s.weight));
    st.setF32(112, float(s.priceValue));
    st.setU32(76, saturatingCast<uint32_t>(s.printTimeSeconds));

    const int tag = ZelDlpWriter::kTagBlockSize;
    if (!writeZeroBytes(f, OpenFile::kProtectedHeadSize + OpenFile::kSettingsSize + tag))
        return failedWrite_(out);
    uint32_t largeAt = 0, smallAt = 0;
    if (!copyPreviews_(f, kShortPreviewHead, kShortPreviewHead, st.u32(68), st.u32(72), largeAt, smallAt))
        return MeshLoaderBase::errInvalid;
    st.setU32(68, largeAt);
    st.setU32(72, smallAt);
    const uint32_t nameAt = st.u32(160), nameLength = st.u32(164);
    if (nameAt != 0) {
        if (nameAt > in_.size() || nameLength > in_.size() - nameAt || !in_.seek(nameAt))
            return MeshLoaderBase::errInvalid;
        const QByteArray name = in_.read(nameLength);
        st.setU32(160, uint32_t(f.pos()));
        st.setU32(164, uint32_t(name.size()));
        if (f.write(name) != name.size())
            return failedWrite_(out);
    }
    st.setU32(268, uint32_t(secrets_.notice.size()));
    st.setU32(264, uint32_t(f.pos()));
    if (f.write(secrets_.notice) != secrets_.notice.size())
        return failedWrite_(out);

    const int copied = std::max(range_.end - range_.start, 0);
    st.setU32(8, uint32_t(f.pos()));
    std::vector<ZelDlpRecord> table(size_t(setCount_) * size_t(copied), ZelDlpRecord(OpenFile::kTableEntrySize));
    if (!writeZeroBytes(f, qint64(table.size()) * OpenFile::kTableEntrySize))
        return failedWrite_(out);
    for (int k = range_.start; k < range_.end; ++k) {
        reportProgress_(k);
        if (cancelled_())
            return 0;
        for (int j = 0; j < setCount_; ++j) {
            const int entry = k + j * layerCount_;
            StoredLayer layer;
            QByteArray data;
            if (!storedLayer_(entry, layer) || !readData_(layer, data))
                return MeshLoaderBase::errInvalid;
            ZelDlpRecord record = source_.layerRecords[entry];
            ZelDlpRecord d(R::kLayerDefinitionSize);
            ZelDlpRecord motion(R::kLayerHeadSize);
            motion.copyFrom(40, record, 40, 11 * 4);
            fillLayer_(motion, d, k);
            record.setU32(0, OpenFile::kLayerRecordSize);
            record.setF32(4, d.f32(R::DefHeight));
            record.setF32(8, d.f32(R::DefExposure));
            record.setF32(12, d.f32(R::DefLightOff));
            record.copyFrom(40, motion, 40, 11 * 4);
            record.setU64(16, uint64_t(f.pos() + OpenFile::kLayerRecordSize));
            ZelDlpRecord& e = table[size_t((k - range_.start) + j * copied)];
            e.setU64(0, uint64_t(f.pos()));
            e.setU64(8, OpenFile::kLayerRecordSize);
            if (!moveData_(data, layer, k, k - range_.start, true) || !record.writeTo(f) || f.write(data) != data.size())
                return failedWrite_(out);
        }
    }

    // The head keeps the source's version and its last eight bytes.
    ZelDlpRecord head = sourceHead;
    head.setU64(8, uint64_t(OpenFile::kProtectedHeadSize + tag));
    head.setU32(4, OpenFile::kSettingsSize);
    st.setU32(64, uint32_t(copied));
    const bool ok = ZelDlpWriter::sealProtectedFile(f, head, st, table, secrets_);
    if (!ok || !out.close())
        return failedWrite_(out);
    if (st.u32(272) == 1 && !FileCrc::appendFooter(out.temporaryPath()))
        return failedWrite_(out);
    if (progress_)
        progress_(0.0f);
    return out.commit() ? 0 : MeshLoaderBase::errWrite;
}
