#include "formats/ZelDlpReader.h"

#include "formats/FileCrc.h"
#include "formats/FormatsLog.h"
#include "formats/SettingsCipher.h"
#include "formats/ZelDlpOpenFile.h"
#include "formats/ZelDlpSignature.h"
#include "io/MeshLoaderBase.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMutexLocker>

#include <algorithm>

using R = ZelDlpRecords;
using OpenFile = ZelDlpOpenFile;

namespace {

// Every layer the protected generation lists takes a table entry and a
// layer record, so no file can list more layers than this.
constexpr qint64 kProtectedEntryBytes = OpenFile::kTableEntrySize + OpenFile::kLayerRecordSize;
constexpr int kCipherBlock = 16;

bool isPlainOrVariantMagic(uint32_t magic, bool fullHead)
{
    if (magic == R::kMagicFdg || magic == R::kMagicVxr)
        return true;
    return fullHead
           && (magic == R::kMagicPlain || magic == R::kMagicPhz || magic == R::kMagicPlainOld || magic == R::kMagicGf);
}

// Where the settings block of the protected generation keeps the values of
// the shared records.
struct SettingsField
{
    int at;
    enum Target { Head, Print, Slicer, Extension } target;
    int offset;
    int bytes;
};

const SettingsField kSettingsFields[] = {
    {0, SettingsField::Slicer, R::SlicerMinutes, 4},
    {8, SettingsField::Head, R::HeadDefinitions, 4},
    {12, SettingsField::Head, R::HeadPlatformWidth, 12 * 4},
    {52, SettingsField::Print, R::PrintBottomCount, 4},
    {60, SettingsField::Head, R::HeadResolutionY, 4},
    {64, SettingsField::Head, R::HeadLayerCount, 4},
    {76, SettingsField::Head, R::HeadPrintTime, 4},
    {80, SettingsField::Head, R::HeadFlipFlag, 4},
    {84, SettingsField::Print, R::PrintBottomLift, 9 * 4},
    {120, SettingsField::Head, R::HeadSetCount, 4},
    {124, SettingsField::Head, R::HeadPwm, 2},
    {126, SettingsField::Head, R::HeadBottomPwm, 2},
    {128, SettingsField::Head, R::HeadKey, 4},
    {132, SettingsField::Slicer, R::SlicerBottomLift2, 7 * 4},
    {160, SettingsField::Slicer, R::SlicerNameOffset, 4},
    {164, SettingsField::Slicer, R::SlicerNameLength, 4},
    {168, SettingsField::Slicer, R::SlicerFlags, 4},
    {176, SettingsField::Slicer, R::SlicerAntiAlias, 4},
    {180, SettingsField::Slicer, R::SlicerRestAfterRetract, 4},
    {184, SettingsField::Slicer, R::SlicerRestAfterLift, 4},
    {188, SettingsField::Slicer, R::SlicerTransitionCount, 2},
    {190, SettingsField::Slicer, R::SlicerTransitionType, 2},
    {192, SettingsField::Extension, 0, 18 * 4},
    {264, SettingsField::Extension, R::ExtNoticeOffset, 4},
    {268, SettingsField::Extension, R::ExtNoticeLength, 4},
};

constexpr int kSettingsNoticeOffset = 264;
constexpr int kSettingsNoticeLength = 268;
constexpr int kSettingsCrcFlag = 272;

} // namespace

ZelDlpReader::ZelDlpReader(ZelDlpOpenFile& target, const ZelDlpSecrets& secrets) : f_(target), secrets_(secrets) {}

bool ZelDlpReader::greyModeFor(const QString& path)
{
    const QString lower = path.toLower();
    return lower.endsWith(QLatin1String(".vxr")) || lower.endsWith(QLatin1String(".phz"))
           || lower.endsWith(QLatin1String(".gf")) || lower.endsWith(QLatin1String(".fdg"));
}

int ZelDlpReader::open(const QString& path)
{
    QMutexLocker lock(&f_.fileMutex);
    f_.reset();
    f_.secrets = secrets_;
    f_.path = path;
    f_.greyMode = greyModeFor(path);
    f_.file.setFileName(path);
    if (!f_.file.open(QIODevice::ReadOnly))
        return MeshLoaderBase::errOpen;
    const QByteArray first = f_.file.read(R::kHeadSize);
    f_.records.head = ZelDlpRecord::fromBytes(first, R::kHeadSize);
    const uint32_t magic = f_.records.head.u32(R::HeadMagic);
    int code;
    if (!isPlainOrVariantMagic(magic, first.size() == R::kHeadSize))
        code = openProtected_();
    else if (R::variantForMagic(magic) != R::Variant::None)
        code = openVariant_(magic);
    else
        code = openPlain_();
    if (code == 0 && (!readDefinitions_() || !layerDataInFile_()))
        code = MeshLoaderBase::errInvalid;
    if (code != 0) {
        qCDebug(formatsLog) << "file Magic Num" << Qt::hex << magic;
        f_.file.close();
        return code;
    }
    readMachineName_();
    logCreation_();
    return 0;
}

int ZelDlpReader::openVariant_(uint32_t magic)
{
    const R::Variant variant = R::variantForMagic(magic);
    ZelDlpRecord head(R::variantHeadSize(variant));
    if (!f_.file.seek(0) || !head.readFrom(f_.file))
        return MeshLoaderBase::errInvalid;
    f_.records.takeVariantHead(variant, head);
    // The one head holds the bottom layer count once; the summary reads it
    // from the print-parameter block, as it does for the plain generations.
    f_.records.print.copyFrom(R::PrintBottomCount, f_.records.head, R::HeadBottomCount, 4);
    return 0;
}

int ZelDlpReader::openPlain_()
{
    if (!f_.records.readPlainBlocks(f_.file) || !plainChecksPass_())
        return MeshLoaderBase::errInvalid;
    return 0;
}

bool ZelDlpReader::crcMatches_() const
{
    uint32_t footer = 0;
    return FileCrc::readFooter(f_.path, footer) && FileCrc::withoutFooter(f_.path) == footer;
}

bool ZelDlpReader::plainChecksPass_()
{
    const R& r = f_.records;
    if (r.head.u32(R::HeadPrintOffset) > 0 && r.print.u32(R::PrintCrcFlag) == 1 && !crcMatches_())
        return false;
    const bool noticeRequired =
        r.head.u32(R::HeadMagic) == R::kMagicVxr || r.head.u32(R::HeadVersion) >= R::kVersion;
    return !noticeRequired || r.noticeMatches(f_.file, f_.secrets.notice);
}

bool ZelDlpReader::readDefinitions_()
{
    const qint64 layers = f_.layerCount();
    const qint64 sets = f_.setCount();
    // Without a set no layer can be read, however many the head announces;
    // counts past INT_MAX (negative here) are no counts of a real file.
    if ((layers > 0 && sets <= 0) || layers < 0 || sets < 0)
        return false;
    if (f_.protectedGeneration) {
        f_.definitions.clear();
        f_.definitions.reserve(f_.layerRecords.size());
        for (const ZelDlpRecord& record : f_.layerRecords) {
            ZelDlpRecord d(R::kLayerDefinitionSize);
            d.copyFrom(R::DefHeight, record, 4, 4);
            f_.definitions.append(d);
        }
        return true;
    }
    return R::readDefinitions(f_.file, f_.records.head.u32(R::HeadDefinitions), layers * sets, f_.definitions);
}

// Every layer's data must lie in the file: a table that points past its end
// is damage, found before the preview sizes pictures for it.
bool ZelDlpReader::layerDataInFile_() const
{
    if (f_.protectedGeneration) {
        for (const ZelDlpRecord& record : f_.layerRecords)
            if (!R::liesInFile(f_.file, record.u64(16), record.u32(24)))
                return false;
        return true;
    }
    for (const ZelDlpRecord& d : f_.definitions) {
        const uint64_t offset = (uint64_t(d.u32(R::DefOffsetHigh)) << 32) | d.u32(R::DefOffsetLow);
        if (!R::liesInFile(f_.file, offset, d.u32(R::DefSize)))
            return false;
    }
    return true;
}

int ZelDlpReader::openProtected_()
{
    f_.protectedGeneration = true;
    f_.protectedHead.clear();
    f_.settings.clear();
    QFile& file = f_.file;
    if (!file.seek(0) || !f_.protectedHead.readFrom(file) || f_.protectedHead.u32(0) != R::kMagicProtected)
        return MeshLoaderBase::errInvalid;
    const SettingsCipher cipher(f_.secrets.cipherKey, f_.secrets.cipherIv);
    if (!ZelDlpSignature::verify(file, cipher)) {
        qCDebug(formatsLog) << 2284;
        return MeshLoaderBase::errInvalid;
    }
    const uint64_t settingsAt = f_.protectedHead.u64(8);
    const uint32_t settingsSize = f_.protectedHead.u32(4);
    // The cipher works on whole blocks, and the block must hold every field.
    if (settingsSize < uint32_t(OpenFile::kSettingsSize) || settingsSize % kCipherBlock != 0
        || !R::liesInFile(file, settingsAt, settingsSize) || !file.seek(qint64(settingsAt)))
        return MeshLoaderBase::errInvalid;
    QByteArray sealed = file.read(settingsSize);
    if (sealed.size() != int(settingsSize) || !cipher.decipher(sealed.data(), sealed.size()))
        return MeshLoaderBase::errInvalid;
    f_.settings = ZelDlpRecord::fromBytes(sealed, OpenFile::kSettingsSize);

    const ZelDlpRecord& st = f_.settings;
    const uint32_t noticeAt = st.u32(kSettingsNoticeOffset);
    const uint32_t noticeLength = st.u32(kSettingsNoticeLength);
    if (noticeAt == 0 || noticeLength == 0 || noticeAt >= file.size() || noticeLength >= file.size())
        return MeshLoaderBase::errInvalid;
    if (st.u32(kSettingsCrcFlag) == 1 && !crcMatches_())
        return MeshLoaderBase::errInvalid;
    if (!R::liesInFile(file, noticeAt, noticeLength) || !file.seek(noticeAt) || file.read(noticeLength) != f_.secrets.notice)
        return MeshLoaderBase::errInvalid;
    takeSettings_();
    return readLayerRecords_();
}

void ZelDlpReader::takeSettings_()
{
    R& r = f_.records;
    r.clear();
    ZelDlpRecord* targets[] = {&r.head, &r.print, &r.slicer, &r.extension};
    for (const SettingsField& field : kSettingsFields)
        targets[field.target]->copyFrom(field.offset, f_.settings, field.at, field.bytes);
    r.head.setU32(R::HeadMagic, f_.protectedHead.u32(0));
    r.head.setU32(R::HeadVersion, f_.protectedHead.u32(16));
    r.slicer.setU32(R::SlicerExtensionOffset, 1);
}

int ZelDlpReader::readLayerRecords_()
{
    QFile& file = f_.file;
    const qint64 count = qint64(f_.layerCount()) * qint64(std::max(f_.setCount(), 0));
    if (f_.layerCount() > 0 && f_.setCount() <= 0)
        return MeshLoaderBase::errInvalid;
    const int64_t tableAt = f_.settings.i32(8);
    if (count > file.size() / kProtectedEntryBytes || tableAt < 0
        || !R::liesInFile(file, uint64_t(tableAt), uint64_t(count) * OpenFile::kTableEntrySize)
        || !file.seek(tableAt))
        return MeshLoaderBase::errInvalid;
    f_.layerTable.clear();
    f_.layerRecords.clear();
    for (qint64 i = 0; i < count; ++i) {
        ZelDlpRecord entry(OpenFile::kTableEntrySize);
        if (!entry.readFrom(file))
            return MeshLoaderBase::errInvalid;
        f_.layerTable.append(entry);
    }
    for (const ZelDlpRecord& entry : f_.layerTable) {
        const uint64_t at = entry.u64(0);
        const uint64_t length = std::min<uint64_t>(entry.u64(8), OpenFile::kLayerRecordSize);
        if (!R::liesInFile(file, at, length) || !file.seek(qint64(at)))
            return MeshLoaderBase::errInvalid;
        const QByteArray bytes = file.read(qint64(length));
        if (uint64_t(bytes.size()) != length)
            return MeshLoaderBase::errInvalid;
        f_.layerRecords.append(ZelDlpRecord::fromBytes(bytes, OpenFile::kLayerRecordSize));
    }
    return 0;
}

void ZelDlpReader::readMachineName_()
{
    const uint32_t at = f_.records.slicer.u32(R::SlicerNameOffset);
    const uint32_t length = f_.records.slicer.u32(R::SlicerNameLength);
    if (at == 0 || !R::liesInFile(f_.file, at, length) || !f_.file.seek(at))
        return;
    f_.machineName = QString::fromUtf8(f_.file.read(length));
}

void ZelDlpReader::logCreation_() const
{
    const qint64 minutes = f_.records.slicer.u32(R::SlicerMinutes);
    qCDebug(formatsLog) << "currentDataMin"
                        << QDateTime::fromSecsSinceEpoch(minutes * 60).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    qCDebug(formatsLog) << "slicer version" << MeshLoaderBase::versionToString(f_.records.slicer.u32(R::SlicerVersion));
}

void ZelDlpReader::fillMotion_(const ZelDlpRecords& r, PrintSummary& s)
{
    s.normalLayerLiftHeight2 = r.slicer.f32(R::SlicerLift2);
    s.normalLayerLiftSpeed2 = r.slicer.f32(R::SlicerLiftSpeed2);
    s.bottomLayerLiftHeight2 = r.slicer.f32(R::SlicerBottomLift2);
    s.bottomLayerLiftSpeed2 = r.slicer.f32(R::SlicerBottomLiftSpeed2);
    s.normalLayerDropHeight2 = r.slicer.f32(R::SlicerRetract2);
    s.normalLayerDropSpeed2 = r.slicer.f32(R::SlicerRetractSpeed2);
    // The file keeps one retract for every layer: bottom layers retract as
    // the others do.
    s.bottomLayerDropSpeed = r.print.f32(R::PrintRetractSpeed);
    s.bottomLayerDropHeight2 = s.normalLayerDropHeight2;
    s.bottomLayerDropSpeed2 = s.normalLayerDropSpeed2;
    s.normalRestTimeBeforeLift = r.slicer.f32(R::SlicerRestBeforeLift);
    s.normalRestTimeAfterLift = r.slicer.f32(R::SlicerRestAfterLift);
    s.normalRestTimeAfterRetract = r.slicer.f32(R::SlicerRestAfterRetract);
}

void ZelDlpReader::fillSummary(const ZelDlpOpenFile& file, PrintSummary& s)
{
    const R& r = file.records;
    s.layerHeight = r.head.f32(R::HeadLayerHeight);
    s.normalExposureTime = r.head.f32(R::HeadExposure);
    s.bottomLayerExposureTime = r.head.f32(R::HeadBottomExposure);
    s.printTimeSeconds = r.head.u32(R::HeadPrintTime);
    s.normalLayerDropSpeed = r.print.f32(R::PrintRetractSpeed);
    s.normalLayerLiftHeight = double(r.print.f32(R::PrintLift)) - double(r.slicer.f32(R::SlicerLift2));
    s.zSlowUpDistance = r.print.f32(R::PrintSlowUp);
    s.normalLayerLiftSpeed = r.print.f32(R::PrintLiftSpeed);
    s.volume = r.print.f32(R::PrintVolume);
    s.weight = r.print.f32(R::PrintWeight);
    s.priceValue = r.print.f32(R::PrintCost);
    s.priceUnit.clear();
    s.totalLayer = int(r.head.u32(R::HeadLayerCount));
    s.bottomLayerLiftHeight = double(r.print.f32(R::PrintBottomLift)) - double(r.slicer.f32(R::SlicerBottomLift2));
    s.bottomLayerLiftSpeed = r.print.f32(R::PrintBottomLiftSpeed);
    s.bottomLightOffTime = r.print.f32(R::PrintBottomLightOff);
    s.lightOffTime = r.print.f32(R::PrintLightOff);
    s.bottomLayerCount = int(r.print.u32(R::PrintBottomCount));
    fillMotion_(r, s);
    s.previewSaveFilter = LayerPreviewPort::saveFilterForFile(file.path);
    s.machineType = file.machineName;
    s.currFileName = QFileInfo(file.path).fileName();
    s.plateSizeX = r.head.f32(R::HeadPlatformWidth);
    s.plateSizeY = r.head.f32(R::HeadPlatformDepth);
    s.plateOffsets = {{0.0, 0.0, 0.0, 0.0}};
    // The head's count is any 32-bit value: the index is found in 64 bits.
    const qint64 layers = file.layerCount();
    const qint64 last = qint64(file.previewSet()) * layers + layers - 1;
    s.printHeight =
        layers > 0 && last < file.definitions.size() ? file.definitions[int(last)].f32(R::DefHeight) : 0.0;
}
