#pragma once

#include "formats/SliceSaveInputs.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <vector>

class SliceLayerSource;

// Writes the current slicing result as a ".goo" or ".prz" file: the
// 195477-byte head with two previews, then per layer a 66-byte parameter
// record and the run-coded image, then the fixed ending.
class GooWriter
{
public:
    static constexpr int kHeadSize = 195477;
    static constexpr int kLayerRecordSize = 66;
    static constexpr int kPreviewSmall = 116;
    static constexpr int kPreviewLarge = 290;
    static constexpr uint8_t kStartByte = 0x55;
    static const QByteArray& ending();
    static const QByteArray& magic();

    struct Inputs
    {
        SliceSaveInputs save;
        QString printerName;
        QString profileName;
        QString writtenAt;
    };
    using Progress = std::function<void(float)>;
    using Bytes = std::vector<uint8_t>;

    GooWriter(SliceLayerSource& source, Inputs inputs, const std::atomic<bool>* cancelFlag, Progress progress);

    // 0 (also after a cancel, which leaves no file), -2 when the file
    // cannot be written, INT_MIN with errorText() when a layer is missing.
    [[nodiscard]] int write(const QString& path);
    QString errorText() const { return error_; }

    static bool isGooPath(const QString& path);
    // The flips the writer applies before coding (0 X, 1 Y, 2 both).
    static std::vector<int> flipsFor(const QString& printerType, bool goo, bool mirrorX);
    static QByteArray head(const Inputs& in, int layerCount, const QImage& small, const QImage& large);
    static QByteArray layerRecord(const SliceSaveInputs& in, int layer);
    // RGB565 big-endian, column after column.
    static QByteArray previewPixels(const QImage& picture);
    // Appends the framing of a layer's coded bytes: their size + 2, the start
    // byte, the bytes, their checksum and the delimiter.
    static void appendLayerData(QByteArray& out, const uint8_t* bytes, uint32_t size);
    // Bytes a layer's framing puts before its codes: their size + 2 and the
    // start byte.
    static constexpr int kCodesLead = 5;
    // Frames the codes at out[codesAt ..], with kCodesLead bytes of room
    // before them, as appendLayerData does.
    static void frameCodes(Bytes& out, size_t codesAt);
    // A layer as the file stores it: its record, then the framing of the
    // codes `code` appends.
    static void storedLayer(const SliceSaveInputs& in, int layer, Bytes& out, const std::function<void(Bytes&)>& code);
    static void appendText(QByteArray& out, const QString& text, int width);
    static void appendBeF32(QByteArray& out, float value);

private:
    SliceLayerSource& source_;
    Inputs in_;
    const std::atomic<bool>* cancel_;
    Progress progress_;
    QString error_;
};
