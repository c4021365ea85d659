/*
 * Writes a sliced job as one file of the family, in a layout chosen from path and resolution. It
 * first lays down zeroed heads and tables with the previews between them, then appends the layers,
 * and at the end goes back to fill in what was not known before. records_, definitions_ and table_
 * gather those values on the way, so the order prepare_, writeLeadIn_, runPipeline_,
 * finishExtension_, publishResin_, writeLeadOut_ must be kept. Render tasks fill their own slot,
 * while encoding and file output stay on the calling thread.
 */
#include "formats/ZelDlpWriter.h"

#include "formats/FormatsLog.h"
#include "slicer/MultiProfileWalk.h"
#include "platform/PcInfo.h"
#include "core/LayerMask.h"
#include "core/SaturatingCast.h"
#include "formats/FileCrc.h"
#include "formats/IslandPixelOverlay.h"
#include "formats/LayerScrambler.h"
#include "formats/SettingsCipher.h"
#include "core/SliceFileOutput.h"
#include "formats/SliceLayerSource.h"
#include "formats/ZelDlp.h"
#include "formats/ZelDlpSignature.h"
#include "io/MeshLoaderBase.h"
#include "jobs/GuiThreadCall.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <climits>
#include <cstring>

using R = ZelDlpRecords;

namespace {

// Times stored in the family's slicer block: the version of the writer
// that made the file.
const char* const kSlicerVersion = "v1.9.5";
// Passed on for gf previews of the matching machines; the other previews get an empty QSize.
const QSize kKestranoPreviewSize(224, 168);

// Printers whose firmware counts a little time for every byte of layer data.
const char* const kDataTimePrinters[] = {"ELEGOO MARS 3",        "ELEGOO JUPITER",        "EPAX DX10 PRO",
                                         "EPAX DX1 PRO",         "EPAX X10 5K",           "EPAX X1 4KS",
                                         "EPAX E10 5K",          "Peopoly Phenom Prime",  "Phrozen Sonic Mega 8K",
                                         "Phrozen Sonic Mini 8K"};

// The whole name has to match, in any letter case. A longer model name that merely begins like a
// listed one does not count.
bool isDataTimePrinter(const QString& machine)
{
    for (const char* name : kDataTimePrinters)
        if (machine.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool writeBytes(QIODevice& device, const char* data, qint64 size)
{
    return device.write(data, size) == size;
}

bool writeZeros(QIODevice& device, qint64 size)
{
    return device.write(QByteArray(int(size), '\0')) == size;
}

// Splits a 64-bit offset over two fields that need not be neighbours: 0x123456789 gives 0x23456789
// low and 0x1 high. In a layer definition the data size stands between the two.
void setOffset(ZelDlpRecord& record, int lowField, int highField, uint64_t offset)
{
    record.setU32(lowField, uint32_t(offset & 0xFFFFFFFFu));
    record.setU32(highField, uint32_t(offset >> 32));
}

} // namespace

// One place in the render ring. While task runs, image, rendered and failure belong to the worker
// thread, and the calling thread may use them again only after waitForFinished.
struct ZelDlpWriter::Slot
{
    LayerParaContext layer;
    std::vector<uint16_t> image;
    bool rendered = false;
    // True from the start of a layer until runPipeline_ has collected it; an inactive slot ends
    // the collecting loop.
    bool active = false;
    QString failure;
    QFuture<void> task;
};

ZelDlpWriter::ZelDlpWriter(SliceLayerSource& source, const SliceSaveInputs& inputs, const ZelDlpSecrets& secrets,
                           const std::atomic<bool>* cancelFlag, Progress progress)
    : source_(source), in_(inputs), secrets_(secrets), cancel_(cancelFlag), progress_(std::move(progress)),
      protectedHead_(ZelDlpOpenFile::kProtectedHeadSize), settings_(ZelDlpOpenFile::kSettingsSize)
{
}

ZelDlpWriter::~ZelDlpWriter() = default;

ZelDlpWriter::Kind ZelDlpWriter::kindForPath(const QString& path, int resolutionX, int resolutionY)
{
    const QString lower = path.toLower();
    // One suffix covers two layouts: 4096 or more in either direction gives a protected file,
    // while 4095 x 4095 is still a vxr one.
    if (lower.endsWith(QLatin1String(".vxr")))
        return resolutionX >= 4096 || resolutionY >= 4096 ? Kind::Protected : Kind::Vxr;
    if (lower.endsWith(QLatin1String(".phz")))
        return Kind::Phz;
    if (lower.endsWith(QLatin1String(".gf")))
        return Kind::Gf;
    if (lower.endsWith(QLatin1String(".fdg")))
        return Kind::Fdg;
    // An unknown suffix is not an error; it gives the plain layout.
    return Kind::Plain;
}

ZelDlpRecords::Variant ZelDlpWriter::variantOf(Kind kind)
{
    switch (kind) {
    case Kind::Phz:
        return R::Variant::Phz;
    case Kind::Fdg:
        return R::Variant::Fdg;
    case Kind::Gf:
        return R::Variant::Gf;
    // Plain, Vxr and Protected have no one-piece head. Callers compare with None to tell whether
    // the blocks are packed into the head.
    default:
        return R::Variant::None;
    }
}

// Sets what the print summary alone can tell. File positions, flags and the notice fields are
// added by writeLeadIn_, and the extension fields 40 to 52 by finishExtension_. With wait mode 0
// the normal rests are stored and the light-off times are 0; with another mode it is the reverse.
void ZelDlpWriter::fillParameterBlocks(ZelDlpRecords& r, const PrintSummary& s)
{
    const bool byLightOff = s.printWaitMode != 0;
    const bool byRests = s.printWaitMode == 0;
    ZelDlpRecord& p = r.print;
    // The print block holds the whole lift and the slicer block its second stage alone: stages of
    // 3 and 4 are stored as 7 here and as 4 in SlicerBottomLift2.
    p.setF32(R::PrintBottomLift, float(s.bottomLayerLiftHeight + s.bottomLayerLiftHeight2));
    p.setF32(R::PrintBottomLiftSpeed, float(s.bottomLayerLiftSpeed));
    p.setF32(R::PrintLift, float(s.normalLayerLiftHeight + s.normalLayerLiftHeight2));
    p.setF32(R::PrintLiftSpeed, float(s.normalLayerLiftSpeed));
    p.setF32(R::PrintRetractSpeed, float(s.normalLayerDropSpeed));
    p.setF32(R::PrintVolume, float(s.volume));
    p.setF32(R::PrintWeight, float(s.weight));
    p.setF32(R::PrintCost, float(s.priceValue));
    p.setF32(R::PrintBottomLightOff, byLightOff ? float(s.bottomLightOffTime) : 0.0f);
    p.setF32(R::PrintLightOff, byLightOff ? float(s.lightOffTime) : 0.0f);
    p.setU32(R::PrintBottomCount, uint32_t(s.bottomLayerCount));
    p.setF32(R::PrintSlowUp, float(s.zSlowUpDistance));
    p.setU32(R::PrintCrcFlag, 1);

    ZelDlpRecord& c = r.slicer;
    c.setF32(R::SlicerBottomLift2, float(s.bottomLayerLiftHeight2));
    c.setF32(R::SlicerBottomLiftSpeed2, float(s.bottomLayerLiftSpeed2));
    c.setF32(R::SlicerLift2, float(s.normalLayerLiftHeight2));
    c.setF32(R::SlicerLiftSpeed2, float(s.normalLayerLiftSpeed2));
    c.setF32(R::SlicerRetract2, float(s.normalLayerDropHeight2));
    c.setF32(R::SlicerRetractSpeed2, float(s.normalLayerDropSpeed2));
    c.setF32(R::SlicerRestBeforeLift, byRests ? float(s.normalRestTimeBeforeLift) : 0.0f);
    c.setU32(R::SlicerNameLength, uint32_t(s.machineType.toUtf8().size()));
    c.setU32(R::SlicerVersion, MeshLoaderBase::versionFromString(QString::fromLatin1(kSlicerVersion)));
    c.setF32(R::SlicerRestAfterRetract, byRests ? float(s.normalRestTimeAfterRetract) : 0.0f);
    c.setF32(R::SlicerRestAfterLift, byRests ? float(s.normalRestTimeAfterLift) : 0.0f);
    c.setU16(R::SlicerTransitionCount, uint16_t(s.transitionLayerCount));
    c.setU16(R::SlicerTransitionType, uint16_t(s.transitionLayerType));

    ZelDlpRecord& e = r.extension;
    // Not the same test as byRests: only mode 1 clears the bottom rests, so in a mode such as 2
    // they are stored next to the light-off times.
    const bool bottomRests = s.printWaitMode != 1;
    e.setF32(0, float(s.bottomLayerDropSpeed));
    e.setF32(4, float(s.bottomLayerDropSpeed2));
    e.setF32(8, float(s.edgeExposureMM));
    e.setF32(12, float(s.edgeExposureTimeS));
    e.setF32(16, float(s.bottomEdgeExposureMM));
    e.setF32(20, float(s.bottomEdgeExposureTimeS));
    e.setF32(24, bottomRests ? float(s.bottomRestTimeAfterRetract) : 0.0f);
    e.setF32(28, bottomRests ? float(s.bottomRestTimeAfterLift) : 0.0f);
    e.setF32(32, bottomRests ? float(s.bottomRestTimeBeforeLift) : 0.0f);
    e.setF32(36, float(s.bottomLayerDropHeight2));
    // Four signed values at 56, 60, 64 and 68, ending right before ExtNoticeOffset at 72.
    for (int k = 0; k < 4; ++k)
        e.setI32(56 + 4 * k, int32_t(s.plateOffsets[size_t(k)]));
}

// Copies values that are already in the four records to their places in the protected head and the
// settings block. It has to run after the layers are written and the extension and resin figures
// are final. The first 8 bytes of st must already hold the creation time, which is read back
// below.
void ZelDlpWriter::buildProtectedHead(ZelDlpRecord& ph, ZelDlpRecord& st, const ZelDlpRecords& r)
{
    ph.setU32(0, R::kMagicProtected);
    ph.setU32(4, ZelDlpOpenFile::kSettingsSize);
    // The settings block lies behind the head and the tag block, where writeLeadIn_ left room for
    // it.
    ph.setU64(8, uint64_t(ZelDlpOpenFile::kProtectedHeadSize + kTagBlockSize));
    ph.setU32(16, r.head.u32(R::HeadVersion));
    st.setU32(8, r.head.u32(R::HeadDefinitions));
    // Thirteen fields in a row, platform width to vertical resolution: bytes 8 to 59 of the plain
    // head become bytes 12 to 63 here.
    st.copyFrom(12, r.head, R::HeadPlatformWidth, 13 * 4);
    st.setU32(64, r.head.u32(R::HeadLayerCount));
    st.setU32(68, r.head.u32(R::HeadLargePreview));
    st.setU32(72, r.head.u32(R::HeadSmallPreview));
    st.setU32(76, r.head.u32(R::HeadPrintTime));
    st.setU32(80, r.head.u32(R::HeadFlipFlag));
    // Nine fields, ending with the bottom light-off time. The normal light-off time has already
    // come over with the head fields above.
    st.copyFrom(84, r.print, R::PrintBottomLift, 9 * 4);
    st.setU32(120, 1);
    st.setU16(124, r.head.u16(R::HeadPwm));
    st.setU16(126, r.head.u16(R::HeadBottomPwm));
    st.setU32(128, r.head.u32(R::HeadKey));
    // Seven fields, the six of the second stages and the rest before lift.
    st.copyFrom(132, r.slicer, R::SlicerBottomLift2, 7 * 4);
    st.setU32(160, r.slicer.u32(R::SlicerNameOffset));
    st.setU32(164, r.slicer.u32(R::SlicerNameLength));
    st.setU32(168, r.slicer.u32(R::SlicerFlags));
    const int64_t created = int64_t(st.u64(0));
    // The minutes this save has taken, unlike SlicerMinutes, which counts from the epoch: 150
    // seconds give 2. A clock set back during the save would make the difference negative, so it
    // is held at 0.
    st.setU32(172, uint32_t(std::max<int64_t>(0, QDateTime::currentSecsSinceEpoch() - created) / 60));
    st.setU32(176, r.slicer.u32(R::SlicerAntiAlias));
    st.setU32(180, r.slicer.u32(R::SlicerRestAfterRetract));
    st.setU32(184, r.slicer.u32(R::SlicerRestAfterLift));
    st.setU16(188, r.slicer.u16(R::SlicerTransitionCount));
    st.setU16(190, r.slicer.u16(R::SlicerTransitionType));
    // The 72 bytes before the notice fields, including the print time, largest layer, bottom count
    // and last layer that finishExtension_ sets.
    st.copyFrom(192, r.extension, 0, 18 * 4);
    st.setU32(264, r.extension.u32(R::ExtNoticeOffset));
    st.setU32(268, r.extension.u32(R::ExtNoticeLength));
    st.setU32(272, 1);
}

// Chooses the layers whose data gets an enciphered window. Up to 10 layers are all chosen; above
// that, distinct random indices are drawn from the middle of the print, leaving out about a tenth
// at either end.
std::vector<int> ZelDlpWriter::drawWindowIndices(int n)
{
    std::vector<int> out;
    if (n <= 10) {
        for (int i = 0; i < n; ++i)
            out.push_back(i);
        return out;
    }
    // p is the first index that can be drawn and m the number of candidates. With 100 layers p is
    // 11 and m is 89 - 11 + 1 = 79, so the draw covers 11 to 89.
    const int p = int(0.1 * n + 1);
    const int m = int(0.9 * n - 1) - p + 1;
    // Eleven layers leave only the 7 candidates 2 to 8. Without this limit the loop below would
    // look for a tenth distinct index and not end.
    const int count = std::min(m, 10);
    while (int(out.size()) < count) {
        const int index = int(QRandomGenerator64::global()->generate64() % uint64_t(m)) + p;
        if (std::find(out.begin(), out.end(), index) == out.end())
            out.push_back(index);
    }
    return out;
}

// Gives a window start that is a multiple of kWindowSize with the whole window inside the data.
// size must be at least kWindowSize, or the subtraction wraps. Data of three and a half windows
// gives k = 2, so the start is 0 or one window; less than two windows gives 0.
uint32_t ZelDlpWriter::windowStart(uint32_t size, uint64_t random)
{
    const uint32_t k = (size - kWindowSize) / kWindowSize;
    return k == 0 ? 0 : uint32_t(random % k) * kWindowSize;
}

// Must be called with f at the end of the layer data, because that position becomes the place of
// the signature. It fills in the settings, the layer table and the head, and leaves f behind the
// signature. The settings have to be final, since they are enciphered and signed here.
bool ZelDlpWriter::sealProtectedFile(QIODevice& f, ZelDlpRecord& head, const ZelDlpRecord& settings,
                                     const std::vector<ZelDlpRecord>& table, const ZelDlpSecrets& secrets)
{
    const SettingsCipher cipher(secrets.cipherKey, secrets.cipherIv);
    const QByteArray sealed = cipher.encryptBuffer(settings.data().constData(), settings.size());
    const QByteArray signature = ZelDlpSignature::of(settings.data(), cipher);
    // The sealed settings go into a gap of exactly the plain size, so a different length would
    // leave the gap part filled or overwrite what follows.
    if (sealed.size() != settings.size() || signature.size() != 32)
        return false;
    const qint64 end = f.pos();
    head.setU64(24, uint64_t(end));
    head.setU32(20, uint32_t(signature.size()));
    head.setU16(32, 1);
    head.setU16(34, 1);
    QByteArray tag(kTagBlockSize, '\0');
    tag[0] = '*';
    // settings.u32(8) is the definitions offset that buildProtectedHead stored, which for this
    // kind is the start of the layer table.
    bool ok = f.seek(qint64(head.u64(8))) && f.write(sealed) == sealed.size() && f.seek(settings.u32(8));
    for (const ZelDlpRecord& e : table)
        ok = ok && e.writeTo(f);
    // The tag block is written right after the head without another seek, so the two must stay
    // next to each other in this order.
    return ok && f.seek(end) && f.write(signature) == signature.size() && f.seek(0) && head.writeTo(f)
           && f.write(tag) == tag.size() && f.seek(end + signature.size());
}

// Fills bytes 40 to 83 of a layer head; writeLayer_ puts the definition and the size into the
// bytes before them. The protected layer record takes the same 44 bytes over at the same offsets,
// so a change here alters both layouts.
void ZelDlpWriter::fillLayerMotion(ZelDlpRecord& h, const LayerPara& l, int printWaitMode)
{
    const float lift = l.layerLiftHeight + l.layerLiftHeight2;
    const bool byRests = printWaitMode == 0;
    h.setF32(40, lift);
    h.setF32(44, l.layerLiftSpeed);
    h.setF32(48, l.layerLiftHeight2);
    h.setF32(52, l.layerLiftSpeed2);
    h.setF32(56, l.layerDropSpeed);
    // The second drop stage cannot be longer than the whole lift: a lift of 5 with a second drop
    // of 8 stores 5.
    h.setF32(60, std::min(l.layerDropHeight2, lift));
    h.setF32(64, l.layerDropSpeed2);
    h.setF32(68, byRests ? l.layerRestTimeBeforeLift : 0.0f);
    h.setF32(72, byRests ? l.layerRestTimeAfterLift : 0.0f);
    h.setF32(76, byRests ? l.layerRestTimeAfterRetract : 0.0f);
    h.setF32(80, l.layerLightIntensityPWM);
}

// Sets the state of one job that the later steps read. kind_ must be chosen before, as the set
// count, flags, table and window indices depend on it, and the source must be sliced, as layer
// count and heights come from it.
bool ZelDlpWriter::prepare_()
{
    layerCount_ = source_.layerCount();
    // Asks for at least 2 workers but not more than there are layers: a single layer gives 1. No
    // layers gives 0, and write then stops before rendering.
    workers_ = std::min(std::max(PcInfo::computeWorkerCount(), 2), layerCount_);
    tops_.clear();
    for (int i = 0; i < layerCount_; ++i)
        tops_.push_back(source_.layerTopHeight(i));
    const ProfilePrintPara& p = in_.profile;
    // Binary kinds show anti-aliasing by writing each layer several times, so level 4 means four
    // sets. Grey kinds carry the levels in the data and keep one set.
    setCount_ = p.bAntiAliasing && !isGreyKind(kind_) ? std::clamp(p.antiAliasLevel, 1, 256) : 1;
    switch (kind_) {
    case Kind::Vxr:
    case Kind::Protected:
        flags_ = kVxrFlags;
        break;
    case Kind::Phz:
        flags_ = kPhzFlags;
        break;
    case Kind::Gf:
        flags_ = kGfFlags;
        break;
    case Kind::Fdg:
        flags_ = kFdgFlags;
        break;
    case Kind::Plain:
        flags_ = 0;
        break;
    }
    if (p.bAntiAliasing)
        flags_ |= kAntiAliasFlag;
    if (in_.multiProfileEnabled) {
        flags_ |= kMultiProfileFlag;
        if (p.transitionLayerCount == 0)
            flags_ |= kNoTransitionFlag;
    }
    key_ = 0;
    // Kinds without kKeyFlag keep key 0. The loop draws again on a 0, so a kind with the flag
    // cannot end up with that value.
    if (flags_ & kKeyFlag) {
        const QTime now = QTime::currentTime();
        QRandomGenerator random(now.isValid() ? uint32_t(now.msecsSinceStartOfDay()) : 0u);
        while (key_ == 0)
            key_ = random.generate();
    }
    // The same list goes to beginRender, the island pixels and the mask, which must all be turned
    // alike to meet on the same pixels.
    flips_.clear();
    if (in_.projectType == QLatin1String("LCD_mirror")) {
        flips_.push_back(0);
        if (in_.machineType.compare(QLatin1String("ELEGOO SATURN 3 Ultra"), Qt::CaseInsensitive) == 0)
            flips_.push_back(2);
    }
    // When the mask image gives null, hasMask_ stays false and the layers are written without a
    // mask.
    hasMask_ = p.bImageMask
               && loadMaskImage(mask_, p.imageMaskFile, in_.resolutionX, in_.resolutionY, p.maskGrayScaleUnit)
                      != nullptr;
    // One whole set stands after the other, at index layer + set x layerCount_. With 200 layers,
    // layer 5 of set 2 is entry 405.
    definitions_.assign(size_t(setCount_) * size_t(layerCount_), ZelDlpRecord(R::kLayerDefinitionSize));
    table_.assign(kind_ == Kind::Protected ? size_t(layerCount_) : 0, ZelDlpRecord(ZelDlpOpenFile::kTableEntrySize));
    windowIndices_ = kind_ == Kind::Protected ? drawWindowIndices(layerCount_) : std::vector<int>();
    return true;
}

// Returns 0 for a finished and also for a cancelled save. With errOwnMessage the text is in
// error_; the other codes come without one.
int ZelDlpWriter::write(const QString& path)
{
    kind_ = kindForPath(path, in_.resolutionX, in_.resolutionY);
    settings_.clear();
    protectedHead_.clear();
    // Has to be set before writeLeadOut_, where both the signature and the elapsed minutes are
    // made from it.
    settings_.setU64(0, uint64_t(QDateTime::currentSecsSinceEpoch()));

    SliceFileOutput out(path);
    if (!out.open())
        return MeshLoaderBase::errWrite;
    if (!in_.hasSummary) {
        qCWarning(formatsLog) << "ZelDlp: no print summary to save";
        return MeshLoaderBase::errOpen;
    }
    if (!source_.ensureSlicedWithoutWallThickness()) {
        error_ = QCoreApplication::translate("ZelDlp", "There are no sliced layers to save.");
        return MeshLoaderBase::errOwnMessage;
    }
    // Runs after the slicing call, which has to give the layers, and before the size check below,
    // which needs layerCount_.
    prepare_();
    if (in_.resolutionX <= 0 || in_.resolutionY <= 0 || layerCount_ <= 0) {
        error_ = QCoreApplication::translate("ZelDlp", "There are no sliced layers to save.");
        return MeshLoaderBase::errOwnMessage;
    }
    // Each failed write is noted with the partial file still in place, so
    // a full disk is told as such.
    if (!writeLeadIn_(out)) {
        out.markFailed();
        return MeshLoaderBase::errWrite;
    }
    if (progress_)
        progress_(0.01f);
    // The returned count replaces the one asked for and sizes the ring. A count of 0 skips the
    // pipeline and ends as a failure.
    workers_ = source_.beginRender(workers_, flips_);
    const bool rendered = workers_ > 0 && runPipeline_(out);
    // Called whatever the outcome. runPipeline_ has waited for its tasks by then, so none of them
    // still renders from the source.
    source_.endRender();
    // Must come before the use of rendered: a cancelled pipeline can return true although layers
    // are missing, and the file would go on to be completed.
    if (cancel_ && *cancel_) {
        out.discard();
        return 0;
    }
    if (!rendered) {
        // A render failure sets error_ to its own text. An empty one means that writing a layer or
        // starting the render failed, which is reported as a write error.
        if (error_.isEmpty())
            out.markFailed();
        out.discard();
        if (error_.isEmpty())
            return MeshLoaderBase::errWrite;
        return MeshLoaderBase::errOwnMessage;
    }
    // This and the next call change records_, so they must run before writeLeadOut_ stores the
    // records.
    finishExtension_();
    publishResin_();
    if (!writeLeadOut_(out) || !out.close()) {
        out.markFailed();
        return MeshLoaderBase::errWrite;
    }
    // Appended to the closed temporary file, when the bytes before it no longer change. commit
    // comes after it, and its result is what the caller gets.
    if (!FileCrc::appendFooter(out.temporaryPath()))
        out.markFailed();
    if (progress_)
        progress_(0.0f);
    return out.commit() ? 0 : MeshLoaderBase::errWrite;
}

// Writes what stands before the first layer and notes the position of each part in records_. Much
// of it is provisional: writeLeadOut_ overwrites heads, blocks and table at the noted positions,
// so none of them may change its size in between.
bool ZelDlpWriter::writeLeadIn_(SliceFileOutput& out)
{
    QFile& f = out.file();
    const PrintSummary& s = in_.summary;
    const ProfilePrintPara& p = in_.profile;
    ZelDlpRecords& r = records_;
    r.head.clear();
    r.setPrintDefaults();
    r.slicer.clear();
    r.extension.clear();
    r.head.setU32(R::HeadMagic, R::kMagicPlain);
    r.head.setU32(R::HeadVersion, R::kVersion);
    r.head.setF32(R::HeadPlatformWidth, float(in_.machineWidth));
    r.head.setF32(R::HeadPlatformDepth, float(in_.machineDepth));
    r.head.setF32(R::HeadPlatformHeight, float(in_.machineHeight));
    r.head.setF32(R::HeadLayerHeight, float(s.layerHeight));
    r.head.setF32(R::HeadExposure, float(s.normalExposureTime));
    r.head.setF32(R::HeadBottomExposure, float(s.bottomLayerExposureTime));
    fillParameterBlocks(r, s);
    qCDebug(formatsLog) << "==slicer version" << MeshLoaderBase::versionToString(r.slicer.u32(R::SlicerVersion));
    r.head.setF32(R::HeadLightOff, p.printWaitMode != 0 ? float(s.lightOffTime) : 0.0f);
    r.head.setU32(R::HeadBottomCount, uint32_t(s.bottomLayerCount));
    r.head.setU32(R::HeadResolutionX, uint32_t(in_.resolutionX));
    r.head.setU32(R::HeadResolutionY, uint32_t(in_.resolutionY));
    r.head.setU32(R::HeadLayerCount, uint32_t(layerCount_));
    r.head.setF32(R::HeadTotalHeight, float(layerCount_ * s.layerHeight));
    r.print.setU32(R::PrintCrcFlag, 1);

    const bool isProtected = kind_ == Kind::Protected;
    const R::Variant variant = variantOf(kind_);
    const bool isVariant = variant != R::Variant::None;
    // Placeholder of the head records; rewritten once the layers are in.
    const int headBytes = isProtected ? ZelDlpOpenFile::kProtectedHeadSize + kTagBlockSize + ZelDlpOpenFile::kSettingsSize
                                      : R::variantHeadSize(variant);
    // 112 bytes for plain and vxr, 308 for phz and fdg, 300 for gf. A protected file also reserves
    // the tag block and the settings here, and sealProtectedFile fills them later.
    if (!writeZeros(f, headBytes))
        return false;
    r.head.setU32(R::HeadLargePreview, uint32_t(f.pos()));

    const QImage picture = source_.scenePicture();
    const bool raw = kind_ == Kind::Gf;
    const QSize size = raw && in_.machineType.startsWith(QLatin1String("Kestrano"), Qt::CaseInsensitive)
                           ? kKestranoPreviewSize
                           : QSize();
    if (!ZelDlp::writePreviewImage(picture, f, false, !raw, size, isProtected))
        return false;
    r.head.setU32(R::HeadSmallPreview, uint32_t(f.pos()));
    if (!ZelDlp::writePreviewImage(picture, f, true, !raw, size, isProtected))
        return false;
    r.head.setU32(R::HeadPrintOffset, uint32_t(f.pos()));
    r.head.setU32(R::HeadPrintSize, R::kPrintSize);
    // Only plain and vxr files have a separate print block. The other kinds carry its values in
    // the settings or in the variant head; their noted position is not used for writing.
    if (!isProtected && !isVariant && !r.print.writeTo(f))
        return false;

    r.slicer.setU32(R::SlicerMinutes, uint32_t(QDateTime::currentSecsSinceEpoch() / 60));
    r.slicer.setU32(R::SlicerFlags, flags_);
    r.head.setU32(R::HeadSlicerOffset, uint32_t(f.pos()));
    r.head.setU32(R::HeadSlicerSize, R::kSlicerSize);
    r.slicer.setU32(R::SlicerAntiAlias, p.bAntiAliasing ? uint32_t(p.antiAliasLevel) : 1u);
    // A mark rather than a position: buildVariantHead tests it for non-zero and then packs the
    // extension into the head.
    if (isVariant)
        r.slicer.setU32(R::SlicerExtensionOffset, 1);
    else if (!isProtected && !r.slicer.writeTo(f))
        return false;

    const QByteArray name = s.machineType.toUtf8();
    // The machine name is written for each kind, including those that pack the slicer block
    // elsewhere.
    r.slicer.setU32(R::SlicerNameOffset, uint32_t(f.pos()));
    if (!writeBytes(f, name.constData(), name.size()))
        return false;
    // Variant files get neither notice nor extension block in the body, so their notice offset and
    // length stay 0.
    if (!isVariant) {
        r.extension.setU32(R::ExtNoticeOffset, uint32_t(f.pos()));
        r.extension.setU32(R::ExtNoticeLength, uint32_t(secrets_.notice.size()));
        if (f.write(secrets_.notice) != secrets_.notice.size())
            return false;
        // The slicer block already written above lacks this offset and the name's. writeLeadOut_
        // writes the block a second time with both.
        r.slicer.setU32(R::SlicerExtensionOffset, uint32_t(f.pos()));
        if (!isProtected && !r.extension.writeTo(f))
            return false;
    }

    r.head.setU32(R::HeadPrintTime, saturatingCast<uint32_t>(s.printTimeSeconds));
    r.head.setU32(R::HeadFlipFlag, in_.projectType == QLatin1String("LCD_mirror") ? 1u : 0u);
    r.head.setU32(R::HeadSetCount, uint32_t(setCount_));
    r.head.setU16(R::HeadPwm, uint16_t(p.normalLightIntensityPWM));
    r.head.setU16(R::HeadBottomPwm, uint16_t(p.bottomLightIntensityPWM));
    r.head.setU32(R::HeadKey, key_);
    // The table starts where the lead-in ends, so this is taken after the last write before it.
    r.head.setU32(R::HeadDefinitions, uint32_t(f.pos()));
    // Protected files store one table entry per layer, the other kinds one definition per layer
    // and set: 1000 layers in 4 sets need 4000 x 36 = 144000 bytes.
    const qint64 tableBytes = isProtected ? qint64(layerCount_) * ZelDlpOpenFile::kTableEntrySize
                                          : qint64(definitions_.size()) * R::kLayerDefinitionSize;
    return writeZeros(f, tableBytes);
}

void ZelDlpWriter::startRender_(Slot& slot, int worker)
{
    slot.rendered = false;
    slot.failure.clear();
    // The task keeps a reference to slot, so the ring must be neither resized nor destroyed while
    // it runs. Results go back through the slot, and rendered stays false on the early return.
    slot.task = QtConcurrent::run(QThreadPool::globalInstance(), [this, &slot, worker] {
        const int index = slot.layer.layerIndex;
        const int w = in_.resolutionX, h = in_.resolutionY;
        const uint16_t* samples = source_.renderLayer(worker, index, w, h);
        if (!samples) {
            slot.failure = source_.renderError(worker);
            return;
        }
        const size_t pixels = size_t(w) * size_t(h);
        // Copied because the overlay and the mask change the pixels, while the source hands them
        // out as const.
        slot.image.assign(samples, samples + pixels);
        IslandPixelOverlay::applyIslandPixels(source_.islandPixels(index), index, layerCount_, slot.image.data(), w,
                                              h, flips_);
        // Applied after the island pixels, so the mask acts on those too.
        if (hasMask_)
            applyMaskToLayer(reinterpret_cast<short*>(slot.image.data()), mask_.constData(), w, h, flips_);
        slot.rendered = true;
    });
}

// Renders up to workers_ layers at once but writes them in the order of the walk. Each slot is
// waited for, written and refilled in turn: with 3 workers, slot 0 takes the 1st, 4th and 7th
// layer. Returns false on a failed render or write, or when the walk ends early; a cancel alone
// does not make it false.
bool ZelDlpWriter::runPipeline_(SliceFileOutput& out)
{
    LayerParaContext walk = in_.layerWalk(source_);
    std::vector<Slot> ring(static_cast<size_t>(workers_));
    int started = 0;
    bool failed = false;
    auto startNext = [&](Slot& slot, int worker) {
        // Cancel and failure are tested before the walk is advanced, so nothing more is started
        // after either. The walk moves on the calling thread only, and each task works from its
        // own copy in slot.layer.
        if ((cancel_ && *cancel_) || failed || !MultiProfileWalk::next(walk, -1) || walk.layerIndex >= layerCount_)
            return false;
        slot.layer = walk;
        startRender_(slot, worker);
        ++started;
        return true;
    };
    for (int k = 0; k < workers_; ++k)
        if (!(ring[size_t(k)].active = startNext(ring[size_t(k)], k)))
            break;
    // Stops at the first slot without a layer. After a failure or a cancel no slot is refilled, so
    // the loop still goes round once to collect the layers under way.
    for (int k = 0; ring[size_t(k)].active; k = (k + 1) % workers_) {
        Slot& slot = ring[size_t(k)];
        if (progress_)
            progress_(float(started) / float(layerCount_));
        // Waits for this slot even when a later one is already done, which keeps the file in layer
        // order.
        slot.task.waitForFinished();
        slot.active = false;
        if (!slot.rendered) {
            // A missing layer would print as nothing at its height: refuse.
            error_ = QCoreApplication::translate("ZelDlp", "Layer %1 could not be rendered, nothing was saved. %2")
                         .arg(slot.layer.layerIndex + 1)
                         .arg(slot.failure);
            failed = true;
        } else if (!(cancel_ && *cancel_) && !writeLayer_(out, slot)) {
            failed = true;
        }
        // Refilled only after the layer is written, because the new task overwrites slot.image.
        slot.active = startNext(slot, k);
    }
    // The tasks refer to the slots, so none may still run when ring is destroyed on return.
    for (Slot& slot : ring)
        slot.task.waitForFinished();
    if (!failed && !(cancel_ && *cancel_) && started < layerCount_) {
        // The walk ended below the top of the result: the layers above it
        // would be left empty.
        error_ = QCoreApplication::translate("ZelDlp", "Layer %1 could not be had, nothing was saved.")
                     .arg(started + 1);
        failed = true;
    }
    return !failed;
}

// Encodes the slot's image for one set, replacing what data held. The kind decides first: binary
// kinds use set and setCount_ to pick their share of the grey levels. Grey kinds ignore both and
// go by flags, with kGreyRunsFlag tested before kGfRunsFlag and plain grey bytes when neither is
// set.
void ZelDlpWriter::encodeSet_(const Slot& slot, int set, ZelDlpLayerCodec::Bytes& data) const
{
    const uint16_t* image = slot.image.data();
    const int pixels = in_.resolutionX * in_.resolutionY;
    data.clear();
    if (!isGreyKind(kind_))
        ZelDlpLayerCodec::encodeBinaryRuns(data, image, pixels, set, setCount_);
    else if (flags_ & ZelDlpLayerCodec::kGreyRunsFlag)
        ZelDlpLayerCodec::encodeGreyRunsFromImage(data, image, pixels);
    else if (flags_ & ZelDlpLayerCodec::kGfRunsFlag)
        ZelDlpLayerCodec::encodeGfRunsFromImage(data, image, pixels);
    else
        ZelDlpLayerCodec::encodeGreyBytes(data, image, in_.resolutionX, in_.resolutionY,
                                          slot.layer.para.config.bAntiAliasing);
}

// Appends one layer at the current file position, once per set, and fills its entries in
// definitions_ and, for protected files, table_. It must be called in layer order on one thread,
// since the file position, print time, largest size and last index carry over from call to call.
bool ZelDlpWriter::writeLayer_(SliceFileOutput& out, Slot& slot)
{
    QFile& f = out.file();
    const LayerPara& layer = slot.layer.para;
    const ProfilePrintPara& p = layer.config;
    const int i = slot.layer.layerIndex;
    const bool isProtected = kind_ == Kind::Protected;
    const bool sameHeight = i > 0 && tops_[size_t(i)] == tops_[size_t(i - 1)];
    // A layer that shares its height with the one below counts under the lower index. This is
    // overwritten by each layer, so in the end it describes the last one.
    lastLayerIndex_ = sameHeight ? i - 1 : i;
    effectiveBottomCount_ = slot.layer.effectiveBottomCount;
    float height = float(layer.layerTopHeight);
    // The compensation is a percentage: 100.5 turns a height of 10 into 10.05.
    if (p.bShrinkageXYRatio)
        height = height * (p.zShrinkageCompensation / 100.0f);
    ZelDlpLayerCodec::Bytes data;
    for (int t = 0; t < setCount_; ++t) {
        const int entry = i + t * layerCount_;
        ZelDlpRecord& d = definitions_[size_t(entry)];
        ZelDlpRecord head(R::kLayerHeadSize);
        fillLayerMotion(head, layer, p.printWaitMode);
        const qint64 position = f.pos();
        d.setU32(R::DefHeadSize, R::kLayerHeadSize);
        // Points at the data itself, behind the 84-byte layer head.
        setOffset(d, R::DefOffsetLow, R::DefOffsetHigh, uint64_t(position + R::kLayerHeadSize));
        d.setF32(R::DefHeight, height);
        d.setF32(R::DefExposure, layer.layerExposureTime);
        d.setF32(R::DefLightOff, p.printWaitMode != 0 ? layer.layerLightOffTime : 0.0f);
        if (sameHeight) {
            d.setU32(R::DefFlags, d.u32(R::DefFlags) | 1u);
            // Clears the ten motion and rest fields from 40 to 76, so the layer is exposed without
            // a lift of its own. The light intensity at 80 stays.
            for (int at = 40; at <= 76; at += 4)
                head.setU32(at, 0);
            d.setF32(R::DefLightOff, 0.0f);
        }
        // The print time counts each layer once, whatever its set count.
        if (t == 0)
            printTime_ += d.f32(R::DefExposure) + d.f32(R::DefLightOff) + head.f32(68) + head.f32(72)
                          + head.f32(76);

        encodeSet_(slot, t, data);
        const uint32_t size = uint32_t(data.size());
        d.setU32(R::DefSize, size);
        largestLayer_ = std::max(largestLayer_, size);
        // Padding to a multiple of 4 exists in memory only: 10 bytes grow to 12, but size stays 10
        // and 10 bytes go into the file.
        data.resize((data.size() + 3) / 4 * 4, 0);
        // Scrambled before a window may be enciphered, so reading has to decipher the window
        // first. The index passed is the layer's, the same for each of its sets.
        LayerScrambler::scrambleLayerData(data.data(), size, key_, uint32_t(i), flags_, secrets_.scrambler);
        // Copied this late because the definition's size is set only after encoding.
        head.copyFrom(0, d, 0, R::kLayerDefinitionSize);
        // Counts the head as well: 1000 bytes of data give 1084.
        head.setU32(36, size + R::kLayerHeadSize);

        if (isProtected) {
            ZelDlpRecord record(ZelDlpOpenFile::kLayerRecordSize);
            record.setU32(0, ZelDlpOpenFile::kLayerRecordSize);
            record.setF32(4, d.f32(R::DefHeight));
            record.setF32(8, d.f32(R::DefExposure));
            record.setF32(12, d.f32(R::DefLightOff));
            // Here the data follows the layer record, not a layer head, so the offset differs from
            // the one kept in the definition.
            record.setU64(16, uint64_t(position + ZelDlpOpenFile::kLayerRecordSize));
            record.setU32(24, size);
            record.setU32(28, d.u32(R::DefFlags));
            record.copyFrom(40, head, 40, 11 * 4);
            const bool drawn = std::find(windowIndices_.begin(), windowIndices_.end(), entry) != windowIndices_.end();
            // Data shorter than a window stays as it is even when the layer was drawn, and fields
            // 32 and 36 of the record remain 0.
            if (drawn && size >= uint32_t(kWindowSize)) {
                const uint32_t start = windowStart(size, QRandomGenerator64::global()->generate64());
                const SettingsCipher cipher(secrets_.cipherKey, secrets_.cipherIv);
                if (!cipher.encipher(reinterpret_cast<char*>(data.data()) + start, kWindowSize))
                    return false;
                record.setU32(32, start);
                record.setU32(36, kWindowSize);
            }
            // The table entry points at the record, and the record in turn at the data.
            ZelDlpRecord& entryRecord = table_[size_t(entry)];
            entryRecord.setU64(0, uint64_t(position));
            entryRecord.setU64(8, ZelDlpOpenFile::kLayerRecordSize);
            if (!record.writeTo(f))
                return false;
        } else if (!head.writeTo(f)) {
            return false;
        }
        if (!writeBytes(f, reinterpret_cast<const char*>(data.data()), size))
            return false;
    }
    return true;
}

// Runs after the pipeline, when the sums that writeLayer_ keeps are complete.
void ZelDlpWriter::finishExtension_()
{
    ZelDlpRecord& e = records_.extension;
    float printTime = printTime_;
    if (isDataTimePrinter(in_.machineType)) {
        double extra = 0.0;
        // Adds 0.000005 per byte and 0.4263 per definition: 200000 bytes add 1.0 + 0.4263 =
        // 1.4263. With several sets each one counts, unlike in printTime_.
        for (const ZelDlpRecord& d : definitions_)
            extra += d.u32(R::DefSize) * 0.000005 + 0.4263;
        printTime = float(printTime + extra);
    }
    e.setF32(R::ExtPrintTime, printTime);
    e.setU32(R::ExtLargestLayer, largestLayer_);
    e.setU32(R::ExtBottomCount, uint32_t(effectiveBottomCount_));
    e.setU32(R::ExtLastLayer, uint32_t(lastLayerIndex_));
}

// Replaces the volume, weight and cost taken from the summary with figures from the source's resin
// volume, in the preview and in the file alike. The figures are captured by value, so the posted
// call does not depend on this writer still existing.
void ZelDlpWriter::publishResin_()
{
    const SliceSaveInputs::ResinFigures figures = in_.resinFigures(source_.resinVolume());
    // The preview belongs to the GUI thread; it learns the figures from there.
    postToGuiThread([figures] {
        if (LayerPreviewPort* preview = LayerPreviewPort::current())
            preview->editPrintSummary([&figures](PrintSummary& s) {
                s.volume = figures.volume;
                s.weight = figures.weight;
                s.priceValue = figures.price;
                s.priceUnit = figures.currency;
            });
    });
    records_.print.setF32(R::PrintVolume, float(figures.volume));
    records_.print.setF32(R::PrintWeight, float(figures.weight));
    records_.print.setF32(R::PrintCost, float(figures.price));
}

// Goes back over the placeholders with the final values and leaves the file position at the end of
// what was written.
bool ZelDlpWriter::writeLeadOut_(SliceFileOutput& out)
{
    QFile& f = out.file();
    const ZelDlpRecords& r = records_;
    const qint64 end = f.pos();
    if (kind_ == Kind::Protected) {
        // Built this late because the head takes over positions, print time and resin figures that
        // are complete only now.
        buildProtectedHead(protectedHead_, settings_, r);
        qCDebug(formatsLog) << "save head offset " << r.head.u32(R::HeadDefinitions);
        return sealProtectedFile(f, protectedHead_, settings_, table_, secrets_);
    }
    bool ok = f.seek(0);
    const R::Variant variant = variantOf(kind_);
    if (variant != R::Variant::None) {
        // The variant head already contains the print, slicer and extension values, so no separate
        // blocks are written.
        ok = ok && r.buildVariantHead(variant).writeTo(f);
    } else {
        // A copy takes the magic, as records_ is only read here. The magic is the one thing that
        // differs between vxr and plain on this path.
        ZelDlpRecord head = r.head;
        head.setU32(R::HeadMagic, kind_ == Kind::Vxr ? R::kMagicVxr : R::kMagicPlain);
        // The three blocks are written a second time, now with the resin figures, the name and
        // extension offsets and the print time.
        ok = ok && head.writeTo(f) && f.seek(r.head.u32(R::HeadPrintOffset)) && r.print.writeTo(f)
             && f.seek(r.head.u32(R::HeadSlicerOffset)) && r.slicer.writeTo(f)
             && f.seek(r.slicer.u32(R::SlicerExtensionOffset)) && r.extension.writeTo(f);
    }
    // Filled in set after set, in exactly the room that writeLeadIn_ reserved.
    ok = ok && f.seek(r.head.u32(R::HeadDefinitions));
    for (const ZelDlpRecord& d : definitions_)
        ok = ok && d.writeTo(f);
    return ok && f.seek(end);
}
