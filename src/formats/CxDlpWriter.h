#pragma once

#include "formats/CxdlpLayerRing.h"
#include "formats/SliceSaveInputs.h"
#include "formats/ZelDlpRecord.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <vector>

class QIODevice;
class SliceFileOutput;
class SliceLayerSource;

// Writes the current slicing result as a cxdlp file in layout version 3
// (big-endian, layers as vertical lines) or 4 (little-endian records,
// layers as grey runs), ending with the CRC-32 trailer.
class CxDlpWriter
{
public:
    struct Inputs
    {
        SliceSaveInputs save;
        QString resin;
        // Largest second per-layer value of the slicer at a height.
        std::function<float(float z)> secondValueAt;
    };
    using Progress = std::function<void(float)>;

    CxDlpWriter(SliceLayerSource& source, Inputs inputs, const std::atomic<bool>* cancelFlag, Progress progress);

    // 0 (also after a cancel, which leaves no file), -2 when the file
    // cannot be written, or INT_MIN with errorText() set when the save is
    // refused.
    [[nodiscard]] int write(const QString& path, int layoutVersion);
    QString errorText() const { return error_; }

    // The eleven big-endian values of the version-3 print block.
    static QByteArray printBlockV3(const SliceSaveInputs& in);
    // The version-4 records from the inputs; layerTop: height of the last layer.
    static void fillHeaderV4(ZelDlpRecord& header, const SliceSaveInputs& in, int layerCount, float lastTop);
    static void fillBlockA(ZelDlpRecord& a, const SliceSaveInputs& in);
    static void fillBlockB(ZelDlpRecord& b, const SliceSaveInputs& in, uint32_t writtenAt);
    static void fillLayerHeader(ZelDlpRecord& header, const SliceSaveInputs& in, bool bottom);

private:
    QByteArray commonStart_(int version) const;
    QImage preview_(int view, int width, int height) const;
    bool writeVersion3_(SliceFileOutput& out);
    bool writeVersion4_(SliceFileOutput& out);
    bool storeFailed_(CxdlpLayerRing::Outcome outcome);

    SliceLayerSource& source_;
    Inputs in_;
    const std::atomic<bool>* cancel_;
    Progress progress_;
    QString error_;
    QList<QImage> views_;
    int layerCount_ = 0;
    bool cancelled_ = false;
    bool refused_ = false;
};
