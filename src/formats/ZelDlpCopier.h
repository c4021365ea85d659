#pragma once

#include "formats/ZelDlpOpenFile.h"
#include "formats/ZelDlpRecord.h"
#include "formats/ZelDlpRecords.h"
#include "formats/ZelDlpSecrets.h"
#include "slicer/LayerPreviewPort.h"

#include <QFile>
#include <QString>

#include <atomic>
#include <functional>

class SliceFileOutput;

// Writes the opened file of the family again under a new name, with the
// print values of the preview summary and, on request, only a sub-range of
// its layers. Layer data are copied as stored; renumbered layers are
// re-keyed. A protected source written to ".vxr" stays protected.
// Works on its own copies of the opened file's records and reads the source
// through a file object of its own.
class ZelDlpCopier
{
public:
    struct Range
    {
        int start = 0;
        int end = 0;
    };
    using Progress = std::function<void(float)>;

    ZelDlpCopier(const ZelDlpOpenFile& source, const PrintSummary& summary,
                 const ZelDlpSecrets& secrets, const std::atomic<bool>* cancelFlag, Progress progress);

    // Export only the layers between the visible planes (fractions of the
    // print height).
    void setSubRange(double bottomRatio, double topRatio);

    // 0 (also after a cancel, which leaves no output), -1 when the source
    // cannot be read, -2 when the target cannot be written, -3 when the
    // source does not hold what its records say.
    [[nodiscard]] int copy(const QString& path);

    // The layers s .. e - 1 between the planes, by the definitions' heights.
    static Range layerRange(const ZelDlpOpenFile& source, int layerCount, double bottomRatio, double topRatio);
    // "part.vxr" with 10 .. 200 becomes "part.sublayer10-200.vxr".
    static QString subRangeName(const QString& path, const Range& range);
    // Bottom, transition ramp or normal exposure of source layer k.
    static float exposureOf(int k, const PrintSummary& summary, int transitionCount);

private:
    struct StoredLayer;

    int plainCopy_(const QString& path);
    // 1 when the source is not of the protected generation.
    int protectedCopy_(const QString& path);
    // Notes the failed write while the partial file still takes its room,
    // so that a full disk is told as such.
    static int failedWrite_(SliceFileOutput& out);
    bool storedLayer_(int entry, StoredLayer& out) const;
    bool readData_(const StoredLayer& layer, QByteArray& data);
    bool moveData_(QByteArray& data, const StoredLayer& layer, int from, int to, bool keepWindow) const;
    bool copyPreviews_(QFile& target, int sourceHeadSize, int targetHeadSize, uint32_t large, uint32_t small,
                       uint32_t& largeAt, uint32_t& smallAt);
    void fillLayer_(ZelDlpRecord& motion, ZelDlpRecord& definition, int k) const;
    bool cancelled_() const { return cancel_ && *cancel_; }
    void reportProgress_(int k);

    const ZelDlpOpenFile& source_;
    PrintSummary summary_;
    ZelDlpSecrets secrets_;
    const std::atomic<bool>* cancel_;
    Progress progress_;
    bool subRange_ = false;
    double bottomRatio_ = 0.0;
    double topRatio_ = 1.0;

    QFile in_;
    ZelDlpRecords records_;
    int layerCount_ = 0;
    int setCount_ = 1;
    Range range_;
};
