#pragma once

#include "formats/LumorasLayout.h"
#include "formats/SliceSaveInputs.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <atomic>
#include <functional>

class QIODevice;
class SliceLayerSource;

// Writes a slicing result as a ".lumoras" file: version block, head, preview
// picture, layer count, then every layer as a run-coded 1-bit image. Layers
// are rendered one after another on the calling thread.
class LumorasWriter
{
public:
    using Progress = std::function<void(float)>;

    LumorasWriter(SliceLayerSource& source, const SliceSaveInputs& inputs, const std::atomic<bool>* cancelFlag,
                  Progress progress);

    // 0 (also after a cancel, which leaves the target alone), -1 without a
    // print summary, -2 when the file cannot be written, or INT_MIN with
    // errorText() set when a layer cannot be rendered.
    [[nodiscard]] int write(const QString& path);
    QString errorText() const { return error_; }

    // The head of a save: the summary's print values on top of `base`.
    static LumorasHead headFromSummary(const LumorasHead& base, const PrintSummary& summary);
    static LumorasHead headFor(const SliceSaveInputs& inputs);
    // The preview bytes: the objects that `outline` shows, cut from
    // `picture` and centred in 224 x 168 pixels on white.
    static QByteArray writeLumorasPreview(const QImage& outline, const QImage& picture);
    static LumorasLayerHead layerHeadFor(int32_t litPixels, int width, int height, int runBytes);

private:
    SliceLayerSource& source_;
    SliceSaveInputs in_;
    const std::atomic<bool>* cancel_;
    Progress progress_;
    QString error_;
};
