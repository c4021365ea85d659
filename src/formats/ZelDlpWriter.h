#pragma once

#include "slicer/LayerParaContext.h"
#include "formats/SliceSaveInputs.h"
#include "formats/ZelDlpLayerCodec.h"
#include "formats/ZelDlpRecord.h"
#include "formats/ZelDlpRecords.h"
#include "formats/ZelDlpSecrets.h"

#include <QFuture>
#include <QString>

#include <atomic>
#include <functional>
#include <vector>

class SliceFileOutput;
class SliceLayerSource;

// Writes the layers of a slicing result as a file of the family. The
// generation follows the target suffix (and, for ".vxr", the resolution).
// Layers are rendered on up to N workers at once while one layer after the
// other is encoded, scrambled and written in layer order.
class ZelDlpWriter
{
public:
    enum class Kind { Plain, Vxr, Protected, Phz, Fdg, Gf };

    static constexpr int kTagBlockSize = 8;
    static constexpr int kWindowSize = 512;
    // Encoding flags.
    static constexpr uint32_t kVxrFlags = 0x7;
    static constexpr uint32_t kPhzFlags = 0x14;
    static constexpr uint32_t kGfFlags = 0x20;
    static constexpr uint32_t kFdgFlags = 0x44;
    static constexpr uint32_t kAntiAliasFlag = 0x8;
    static constexpr uint32_t kKeyFlag = 0x4;
    static constexpr uint32_t kMultiProfileFlag = 0x40000000;
    static constexpr uint32_t kNoTransitionFlag = 0x10000000;

    using Progress = std::function<void(float)>;

    ZelDlpWriter(SliceLayerSource& source, const SliceSaveInputs& inputs, const ZelDlpSecrets& secrets,
                 const std::atomic<bool>* cancelFlag, Progress progress);
    ~ZelDlpWriter();

    // 0 (also after a cancel, which leaves no output), -1 without a print
    // summary, -2 when the file cannot be written, or INT_MIN with
    // errorText() set when a layer cannot be had.
    [[nodiscard]] int write(const QString& path);
    QString errorText() const { return error_; }

    static Kind kindForPath(const QString& path, int resolutionX, int resolutionY);
    static bool isGreyKind(Kind kind) { return kind != Kind::Plain; }
    static ZelDlpRecords::Variant variantOf(Kind kind);

    // The print-parameter, slicer and extension blocks from the summary.
    static void fillParameterBlocks(ZelDlpRecords& records, const PrintSummary& summary);
    // The protected head and the plain settings block from the records.
    static void buildProtectedHead(ZelDlpRecord& protectedHead, ZelDlpRecord& settings,
                                   const ZelDlpRecords& records);
    // Layer-table entries whose data get an enciphered window: all of up to
    // 10, else 10 distinct ones between 10 % and 90 % of the table.
    static std::vector<int> drawWindowIndices(int entryCount);
    // Start of the enciphered window in data of `size` bytes (at least 512).
    static uint32_t windowStart(uint32_t size, uint64_t random);
    // Writes the enciphered settings, the layer table, the signature at the
    // end and the protected head with its tag block; the file ends after
    // the signature.
    static bool sealProtectedFile(QIODevice& file, ZelDlpRecord& protectedHead, const ZelDlpRecord& settings,
                                  const std::vector<ZelDlpRecord>& table, const ZelDlpSecrets& secrets);
    // Fills a layer head's motion part (+40 .. +80) from a layer's values.
    static void fillLayerMotion(ZelDlpRecord& layerHead, const LayerPara& layer, int printWaitMode);

private:
    struct Slot;

    bool prepare_();
    bool writeLeadIn_(SliceFileOutput& out);
    bool runPipeline_(SliceFileOutput& out);
    void startRender_(Slot& slot, int worker);
    bool writeLayer_(SliceFileOutput& out, Slot& slot);
    void encodeSet_(const Slot& slot, int set, ZelDlpLayerCodec::Bytes& data) const;
    bool writeLeadOut_(SliceFileOutput& out);
    void finishExtension_();
    void publishResin_();

    SliceLayerSource& source_;
    SliceSaveInputs in_;
    ZelDlpSecrets secrets_;
    const std::atomic<bool>* cancel_;
    Progress progress_;
    QString error_;

    Kind kind_ = Kind::Plain;
    int layerCount_ = 0;
    int setCount_ = 1;
    int workers_ = 1;
    uint32_t flags_ = 0;
    uint32_t key_ = 0;
    std::vector<int> flips_;
    std::vector<float> tops_;
    QVector<int> mask_;
    bool hasMask_ = false;

    ZelDlpRecords records_;
    ZelDlpRecord protectedHead_;
    ZelDlpRecord settings_;
    std::vector<ZelDlpRecord> definitions_;
    std::vector<ZelDlpRecord> table_;
    std::vector<int> windowIndices_;
    float printTime_ = 0.0f;
    uint32_t largestLayer_ = 0;
    int lastLayerIndex_ = 0;
    int effectiveBottomCount_ = 0;
};
