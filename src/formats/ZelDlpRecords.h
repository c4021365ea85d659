#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QVector>
#include <cstdint>

#include "formats/ZelDlpRecord.h"

// The four parameter records of a slice file of the family (head,
// print-parameter block, slicer block, extension block) and their packing
// into the one-piece heads of the phz, fdg and gf generations.
class ZelDlpRecords
{
public:
    enum class Variant { None, Phz, Fdg, Gf };

    static constexpr int kHeadSize = 112;
    static constexpr int kPrintSize = 60;
    static constexpr int kSlicerSize = 76;
    static constexpr int kExtensionSize = 464;
    static constexpr int kLayerDefinitionSize = 36;
    static constexpr int kLayerHeadSize = 84;

    static constexpr uint32_t kMagicPlain = 0x12FD0019;
    static constexpr uint32_t kMagicPlainOld = 0x12FD0086;
    static constexpr uint32_t kMagicVxr = 0x12FD0106;
    static constexpr uint32_t kMagicProtected = 0x12FD0107;
    static constexpr uint32_t kMagicPhz = 0x9FDA83AE;
    static constexpr uint32_t kMagicFdg = 0xBD3C7AC8;
    static constexpr uint32_t kMagicGf = 0xEADF93DE;
    static constexpr uint32_t kVersion = 4;

    // Head fields.
    enum Head : int {
        HeadMagic = 0, HeadVersion = 4, HeadPlatformWidth = 8, HeadPlatformDepth = 12,
        HeadPlatformHeight = 16, HeadTotalHeight = 28, HeadLayerHeight = 32, HeadExposure = 36,
        HeadBottomExposure = 40, HeadLightOff = 44, HeadBottomCount = 48, HeadResolutionX = 52,
        HeadResolutionY = 56, HeadLargePreview = 60, HeadDefinitions = 64, HeadLayerCount = 68,
        HeadSmallPreview = 72, HeadPrintTime = 76, HeadFlipFlag = 80, HeadPrintOffset = 84,
        HeadPrintSize = 88, HeadSetCount = 92, HeadPwm = 96, HeadBottomPwm = 98, HeadKey = 100,
        HeadSlicerOffset = 104, HeadSlicerSize = 108
    };
    // Print-parameter block fields.
    enum Print : int {
        PrintBottomLift = 0, PrintBottomLiftSpeed = 4, PrintLift = 8, PrintLiftSpeed = 12,
        PrintRetractSpeed = 16, PrintVolume = 20, PrintWeight = 24, PrintCost = 28,
        PrintBottomLightOff = 32, PrintLightOff = 36, PrintBottomCount = 40, PrintSlowUp = 44,
        PrintCrcFlag = 48
    };
    // Slicer block fields.
    enum Slicer : int {
        SlicerBottomLift2 = 0, SlicerBottomLiftSpeed2 = 4, SlicerLift2 = 8, SlicerLiftSpeed2 = 12,
        SlicerRetract2 = 16, SlicerRetractSpeed2 = 20, SlicerRestBeforeLift = 24,
        SlicerNameOffset = 28, SlicerNameLength = 32, SlicerFlags = 36, SlicerMinutes = 40,
        SlicerAntiAlias = 44, SlicerVersion = 48, SlicerRestAfterRetract = 52,
        SlicerRestAfterLift = 56, SlicerTransitionCount = 60, SlicerTransitionType = 62,
        SlicerExtensionOffset = 64
    };
    // Extension block fields.
    enum Extension : int {
        ExtPrintTime = 40, ExtLargestLayer = 44, ExtBottomCount = 48, ExtLastLayer = 52,
        ExtNoticeOffset = 72, ExtNoticeLength = 76
    };
    // Layer definition fields.
    enum Definition : int {
        DefHeight = 0, DefExposure = 4, DefLightOff = 8, DefOffsetLow = 12, DefSize = 16,
        DefOffsetHigh = 20, DefHeadSize = 24, DefFlags = 28
    };

    ZelDlpRecords();

    void clear();
    // The values a file without print-parameter block stands for.
    void setPrintDefaults();

    static Variant variantForMagic(uint32_t magic);
    static int variantHeadSize(Variant v);

    ZelDlpRecord buildVariantHead(Variant v) const;
    // Replaces the four records by the values of a variant head: magic of
    // the plain generation, version 4, fields the head does not hold 0.
    void takeVariantHead(Variant v, const ZelDlpRecord& variantHead);

    // After the head of a plain generation was read: the print-parameter,
    // slicer and extension blocks at the offsets the head and the slicer
    // block give (defaults and zeros where an offset is 0), the set count
    // taken as 1 outside 1..256. False when a block does not lie inside the
    // file.
    bool readPlainBlocks(QIODevice& file);
    // True when the notice stands at the offset and length the extension
    // block gives, byte for byte.
    bool noticeMatches(QIODevice& file, const QByteArray& notice) const;
    // True when length bytes from offset are all inside the file.
    static bool liesInFile(const QIODevice& file, uint64_t offset, uint64_t length);
    // count definitions of 36 bytes at offset; false (nothing read) when they
    // do not lie inside the file.
    static bool readDefinitions(QIODevice& file, qint64 offset, qint64 count,
                                QVector<ZelDlpRecord>& out);

    ZelDlpRecord head;
    ZelDlpRecord print;
    ZelDlpRecord slicer;
    ZelDlpRecord extension;
};
