/*
 * Converts between the four separate records and the one-piece variant heads through one table,
 * kVariantFields, which both directions walk. buildVariantHead gathers the fields from head, print
 * and slicer, and takeVariantHead clears the records and scatters the fields back into them. For
 * the plain layout, readPlainBlocks follows offsets from head to print and slicer, and from slicer
 * on to extension, so head must be filled before it is called. Positions taken from a file are
 * checked with liesInFile before the seek.
 */
#include "formats/ZelDlpRecords.h"

#include <algorithm>

namespace {

// The values index the records arrays in buildVariantHead and takeVariantHead, so the order here
// and there must stay the same.
enum class Rec { Head, Print, Slicer };

// Where a value of the plain records sits in each variant head (-1: not
// held). width is 2 or 4 bytes.
struct VariantField
{
    Rec rec;
    // Byte offset in the plain record that rec selects.
    int offset;
    int width;
    // Byte offsets in the variant heads. The layer height, at 32 in the plain head, is at 8 in
    // phz, 32 in fdg and 8 in gf.
    int phz, fdg, gf;
};

constexpr int kNone = -1;

// Read in order: a field listed twice (the bottom layer count of phz and fdg)
// is taken from its first position.
const VariantField kVariantFields[] = {
    {Rec::Head, ZelDlpRecords::HeadLayerHeight, 4, 8, 32, 8},
    {Rec::Head, ZelDlpRecords::HeadExposure, 4, 12, 36, 12},
    {Rec::Head, ZelDlpRecords::HeadBottomExposure, 4, 16, 40, 16},
    {Rec::Head, ZelDlpRecords::HeadBottomCount, 4, 20, 12, 24},
    {Rec::Head, ZelDlpRecords::HeadBottomCount, 4, 100, 20, kNone},
    {Rec::Head, ZelDlpRecords::HeadResolutionX, 4, 24, 24, 64},
    {Rec::Head, ZelDlpRecords::HeadResolutionY, 4, 28, 28, 68},
    {Rec::Head, ZelDlpRecords::HeadLargePreview, 4, 32, 44, 44},
    {Rec::Head, ZelDlpRecords::HeadDefinitions, 4, 36, 52, 40},
    {Rec::Head, ZelDlpRecords::HeadLayerCount, 4, 40, 8, 36},
    {Rec::Head, ZelDlpRecords::HeadSmallPreview, 4, 44, 48, 48},
    {Rec::Head, ZelDlpRecords::HeadPrintTime, 4, 48, 56, 52},
    {Rec::Head, ZelDlpRecords::HeadFlipFlag, 4, 52, 16, 28},
    {Rec::Head, ZelDlpRecords::HeadSetCount, 4, 56, 60, 32},
    {Rec::Head, ZelDlpRecords::HeadPwm, 2, 60, 66, 96},
    {Rec::Head, ZelDlpRecords::HeadBottomPwm, 2, 62, 64, 98},
    {Rec::Head, 20, 4, 64, 68, 72},
    {Rec::Head, 24, 4, 68, 72, 76},
    {Rec::Head, ZelDlpRecords::HeadTotalHeight, 4, 72, 76, 80},
    {Rec::Head, ZelDlpRecords::HeadPlatformWidth, 4, 76, 80, 84},
    {Rec::Head, ZelDlpRecords::HeadPlatformDepth, 4, 80, 84, 88},
    {Rec::Head, ZelDlpRecords::HeadPlatformHeight, 4, 84, 88, 92},
    {Rec::Head, ZelDlpRecords::HeadKey, 4, 88, 92, 128},
    {Rec::Print, ZelDlpRecords::PrintBottomLightOff, 4, 92, 124, 120},
    {Rec::Head, ZelDlpRecords::HeadLightOff, 4, 96, 128, 124},
    {Rec::Print, ZelDlpRecords::PrintSlowUp, 4, 104, 132, kNone},
    {Rec::Print, ZelDlpRecords::PrintBottomLift, 4, 108, 136, 140},
    {Rec::Print, ZelDlpRecords::PrintBottomLiftSpeed, 4, 112, 140, 144},
    {Rec::Print, ZelDlpRecords::PrintLift, 4, 116, 144, 148},
    {Rec::Print, ZelDlpRecords::PrintLiftSpeed, 4, 120, 148, 152},
    {Rec::Print, ZelDlpRecords::PrintRetractSpeed, 4, 124, 152, 156},
    {Rec::Print, ZelDlpRecords::PrintVolume, 4, 128, 104, 100},
    {Rec::Print, ZelDlpRecords::PrintWeight, 4, 132, 108, 104},
    {Rec::Print, ZelDlpRecords::PrintCost, 4, 136, 112, 108},
    {Rec::Slicer, ZelDlpRecords::SlicerRestBeforeLift, 4, 140, 180, 160},
    {Rec::Slicer, ZelDlpRecords::SlicerNameOffset, 4, 144, 116, 112},
    {Rec::Slicer, ZelDlpRecords::SlicerNameLength, 4, 148, 120, 116},
    {Rec::Slicer, ZelDlpRecords::SlicerBottomLift2, 4, 152, 156, 164},
    {Rec::Slicer, ZelDlpRecords::SlicerBottomLiftSpeed2, 4, 156, 160, 168},
    {Rec::Slicer, ZelDlpRecords::SlicerLift2, 4, 160, 164, 172},
    {Rec::Slicer, ZelDlpRecords::SlicerLiftSpeed2, 4, 164, 168, 176},
    {Rec::Slicer, ZelDlpRecords::SlicerRetract2, 4, 168, 172, 180},
    {Rec::Slicer, ZelDlpRecords::SlicerRetractSpeed2, 4, 172, 176, 184},
    {Rec::Slicer, ZelDlpRecords::SlicerFlags, 4, 176, 100, 20},
    {Rec::Slicer, ZelDlpRecords::SlicerMinutes, 4, 180, 184, 60},
    {Rec::Slicer, ZelDlpRecords::SlicerAntiAlias, 4, 184, 96, 56},
    {Rec::Slicer, ZelDlpRecords::SlicerVersion, 4, 188, 188, 188},
    {Rec::Slicer, ZelDlpRecords::SlicerRestAfterRetract, 4, 192, 192, 192},
    {Rec::Slicer, ZelDlpRecords::SlicerRestAfterLift, 4, 196, 196, 196},
    {Rec::Slicer, ZelDlpRecords::SlicerTransitionCount, 2, 200, 200, 200},
    {Rec::Slicer, ZelDlpRecords::SlicerTransitionType, 2, 202, 202, 202},
};

// These two fields come straight after the table's last one, which is 2 bytes at 202, and have the
// same place in all three variant heads.
constexpr int kVariantExtensionOffsetField = 204;
constexpr int kVariantExtensionSizeField = 208;
constexpr int kVariantExtensionStart = 216;

int positionIn(const VariantField& f, ZelDlpRecords::Variant v)
{
    switch (v) {
    case ZelDlpRecords::Variant::Phz:
        return f.phz;
    case ZelDlpRecords::Variant::Fdg:
        return f.fdg;
    case ZelDlpRecords::Variant::Gf:
        return f.gf;
    case ZelDlpRecords::Variant::None:
        break;
    }
    return kNone;
}

uint32_t magicOf(ZelDlpRecords::Variant v)
{
    switch (v) {
    case ZelDlpRecords::Variant::Phz:
        return ZelDlpRecords::kMagicPhz;
    case ZelDlpRecords::Variant::Fdg:
        return ZelDlpRecords::kMagicFdg;
    case ZelDlpRecords::Variant::Gf:
        return ZelDlpRecords::kMagicGf;
    case ZelDlpRecords::Variant::None:
        break;
    }
    return 0;
}

// Extension bytes a variant head carries: the gf head is 8 bytes shorter.
int extensionBytesOf(ZelDlpRecords::Variant v)
{
    // The 72 bytes end right before ExtNoticeOffset, so a gf head has no room for the notice's
    // offset and length; 80 takes in both. Behind the extension 12 bytes stay 0 either way: 308 -
    // 216 - 80 and 300 - 216 - 72.
    return v == ZelDlpRecords::Variant::Gf ? 72 : 80;
}

} // namespace

ZelDlpRecords::ZelDlpRecords()
    : head(kHeadSize), print(kPrintSize), slicer(kSlicerSize), extension(kExtensionSize)
{
}

void ZelDlpRecords::clear()
{
    head.clear();
    print.clear();
    slicer.clear();
    extension.clear();
}

void ZelDlpRecords::setPrintDefaults()
{
    // Fields not set below stay 0, among them the light-off times, volume, weight and cost.
    print.clear();
    print.setF32(PrintBottomLift, 5.0f);
    print.setF32(PrintBottomLiftSpeed, 300.0f);
    print.setF32(PrintLift, 5.0f);
    print.setF32(PrintLiftSpeed, 300.0f);
    print.setF32(PrintRetractSpeed, 300.0f);
    print.setU32(PrintBottomCount, 5);
}

// None is also the answer for the plain, vxr and protected magics, so it does not by itself mean
// an unknown file.
ZelDlpRecords::Variant ZelDlpRecords::variantForMagic(uint32_t magic)
{
    switch (magic) {
    case kMagicPhz:
        return Variant::Phz;
    case kMagicFdg:
        return Variant::Fdg;
    case kMagicGf:
        return Variant::Gf;
    default:
        return Variant::None;
    }
}

int ZelDlpRecords::variantHeadSize(Variant v)
{
    switch (v) {
    case Variant::Phz:
    case Variant::Fdg:
        return 308;
    case Variant::Gf:
        return 300;
    case Variant::None:
        break;
    }
    // None gives the size of the plain head, which lets the writer size its placeholder for plain
    // and vxr files with the same call.
    return kHeadSize;
}

// Magic and version are set here because the table has no entry for them; bytes that no field
// covers stay 0. The result is a snapshot, so the records must hold their final values when this
// is called.
ZelDlpRecord ZelDlpRecords::buildVariantHead(Variant v) const
{
    ZelDlpRecord out(variantHeadSize(v));
    out.setU32(0, magicOf(v));
    out.setU32(4, kVersion);
    const ZelDlpRecord* records[] = {&head, &print, &slicer};
    for (const VariantField& f : kVariantFields) {
        const int at = positionIn(f, v);
        // A field listed twice is written to both places: the bottom layer count goes to 20 and
        // 100 in a phz head, to 12 and 20 in an fdg head, and to 24 alone in a gf head.
        if (at != kNone)
            out.copyFrom(at, *records[int(f.rec)], f.offset, f.width);
    }
    // Just zero or non-zero counts here. The writer stores 1 to ask for the extension, and the
    // offset that goes into the variant head is the fixed 216.
    if (slicer.u32(SlicerExtensionOffset) != 0) {
        const int count = extensionBytesOf(v);
        out.setU32(kVariantExtensionOffsetField, kVariantExtensionStart);
        out.setU32(kVariantExtensionSizeField, uint32_t(count));
        out.copyFrom(kVariantExtensionStart, extension, 0, count);
    }
    return out;
}

void ZelDlpRecords::takeVariantHead(Variant v, const ZelDlpRecord& variantHead)
{
    clear();
    head.setU32(HeadMagic, kMagicPlain);
    head.setU32(HeadVersion, kVersion);
    ZelDlpRecord* records[] = {&head, &print, &slicer};
    // Indexed by a field's offset in the plain head, which is below kHeadSize for each head entry
    // of the table.
    bool taken[kHeadSize] = {};
    for (const VariantField& f : kVariantFields) {
        const int at = positionIn(f, v);
        // Repeats are tracked for head fields alone, since each print and slicer field stands in
        // the table once.
        if (at == kNone || (f.rec == Rec::Head && taken[f.offset]))
            continue;
        if (f.rec == Rec::Head)
            taken[f.offset] = true;
        records[int(f.rec)]->copyFrom(f.offset, variantHead, at, f.width);
    }
    // A variant head holds the normal light-off time once, as the head field, so the print block's
    // copy has to be filled from it.
    print.copyFrom(PrintLightOff, head, HeadLightOff, 4);
    if (variantHead.u32(kVariantExtensionOffsetField) != 0) {
        const int room = variantHead.size() - kVariantExtensionStart;
        // The stored size is cut to what the head has after byte 216: 92 bytes for phz and fdg, 84
        // for gf. Comparing as unsigned keeps a huge stored size from turning into a negative
        // count.
        const int count = int(std::min<uint32_t>(variantHead.u32(kVariantExtensionSizeField),
                                                 uint32_t(std::max(room, 0))));
        extension.copyFrom(0, variantHead, kVariantExtensionStart, count);
    }
}

namespace {

bool fitsInFile(const QIODevice& file, qint64 offset, qint64 length)
{
    // Negative values are refused before the casts would turn them into large unsigned ones.
    return offset >= 0 && length >= 0 && ZelDlpRecords::liesInFile(file, uint64_t(offset), uint64_t(length));
}

bool readBlockAt(QIODevice& file, qint64 offset, ZelDlpRecord& record)
{
    return fitsInFile(file, offset, record.size()) && file.seek(offset) && record.readFrom(file);
}

} // namespace

bool ZelDlpRecords::liesInFile(const QIODevice& file, uint64_t offset, uint64_t length)
{
    const uint64_t size = uint64_t(std::max<qint64>(file.size(), 0));
    // Written as a subtraction because offset + length could wrap: in a file of 100 bytes, offset
    // 90 with length 2^64 - 50 would add up to 40 and seem to fit. An empty range right at the end
    // of the file counts as inside.
    return offset <= size && length <= size - offset;
}

bool ZelDlpRecords::readPlainBlocks(QIODevice& file)
{
    // The defaults go in first, so they remain when the head gives no print block; a block that is
    // there replaces all 60 bytes.
    setPrintDefaults();
    slicer.clear();
    extension.clear();
    const uint32_t sets = head.u32(HeadSetCount);
    // The correction is stored in head itself, so whoever reads HeadSetCount later gets the
    // corrected value.
    if (sets < 1 || sets > 256)
        head.setU32(HeadSetCount, 1);
    const uint32_t printAt = head.u32(HeadPrintOffset);
    if (printAt > 0 && !readBlockAt(file, printAt, print))
        return false;
    const uint32_t slicerAt = head.u32(HeadSlicerOffset);
    // The extension is reached through the slicer block alone, so a file without a slicer block
    // ends up with a zero extension, and noticeMatches is then false.
    if (slicerAt > 0) {
        if (!readBlockAt(file, slicerAt, slicer))
            return false;
        const uint32_t extensionAt = slicer.u32(SlicerExtensionOffset);
        if (extensionAt > 0 && !readBlockAt(file, extensionAt, extension))
            return false;
    }
    return true;
}

bool ZelDlpRecords::noticeMatches(QIODevice& file, const QByteArray& notice) const
{
    const uint32_t at = extension.u32(ExtNoticeOffset);
    const uint32_t length = extension.u32(ExtNoticeLength);
    // The length is compared with the expected notice before the read, so a file cannot make this
    // read more bytes than the notice has.
    if (at == 0 || length == 0 || at >= file.size() || length >= file.size()
        || int64_t(length) != notice.size() || !fitsInFile(file, at, length) || !file.seek(at))
        return false;
    return file.read(length) == notice;
}

bool ZelDlpRecords::readDefinitions(QIODevice& file, qint64 offset, qint64 count,
                                    QVector<ZelDlpRecord>& out)
{
    // Dividing the file size bounds count before it is multiplied, which keeps the product from
    // overflowing and the read no larger than the file. At 36 bytes each, a file of 1000 bytes
    // passes for 27 definitions at most.
    if (count < 0 || count > file.size() / kLayerDefinitionSize
        || !fitsInFile(file, offset, count * kLayerDefinitionSize) || !file.seek(offset))
        return false;
    const QByteArray all = file.read(count * kLayerDefinitionSize);
    if (all.size() != count * kLayerDefinitionSize)
        return false;
    // Cleared only after the full read, so a failure leaves the caller's vector as it was.
    out.clear();
    out.reserve(int(count));
    for (qint64 i = 0; i < count; ++i)
        out.append(ZelDlpRecord::fromBytes(all.mid(int(i * kLayerDefinitionSize), kLayerDefinitionSize),
                                           kLayerDefinitionSize));
    return true;
}
