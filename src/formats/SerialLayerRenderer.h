#pragma once

#include "formats/SliceSaveInputs.h"

#include <QString>
#include <QVector>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class LayerRunImage;
class SliceLayerSource;

// Renders the layers of a slicing result, mirrored in x, with the island
// pixels and the printer's mask put on each, and hands every finished image
// to the writer of a file in layer order: one after another on the calling
// thread, or rendered and coded on workers and written on the calling
// thread.
class SerialLayerRenderer
{
public:
    using Progress = std::function<void(float)>;
    // Stores one finished layer image; false when it cannot be written.
    using Sink = std::function<bool(int index, std::vector<uint16_t>& image)>;

    // `inputs` must outlive the renderer; `context`: where the translations
    // of the error text live.
    SerialLayerRenderer(SliceLayerSource& source, const SliceSaveInputs& inputs, const std::atomic<bool>* cancelFlag,
                        Progress progress, const char* context);

    // Codes one finished layer image on a worker (several at once).
    using Encode = std::function<QByteArray(int index, std::vector<uint16_t>& image)>;
    // Writes one coded layer; calling thread, in layer order; false when it
    // cannot be written.
    using Write = std::function<bool(int index, const QByteArray& coded)>;
    // Codes a layer from its runs where the source gives them and nothing
    // (island pixels, mask) needs the samples; empty bytes: code the samples.
    using EncodeRuns = std::function<QByteArray(int index, const LayerRunImage& runs)>;

    // False when a layer cannot be rendered (errorText() says which) or the
    // sink fails. A cancel stops the walk and returns true.
    bool run(const Sink& sink);
    // The same with the layers rendered and coded on workers (one per
    // thread the free memory allows); the file is the same whatever their
    // number.
    bool run(const Encode& encode, const Write& write, const EncodeRuns& encodeRuns = EncodeRuns());
    QString errorText() const { return error_; }

private:
    bool renderAll_(const Sink& sink);
    bool renderParallel_(int workers, const Encode& encode, const Write& write, const EncodeRuns& encodeRuns);
    // Layer i coded from its runs, or empty when it needs its samples.
    QByteArray codeFromRuns_(int worker, int i, const EncodeRuns& encodeRuns);
    // Renders layer i into `image` with the island pixels and the mask on;
    // false when the source cannot render it.
    bool renderInto_(int worker, int i, std::vector<uint16_t>& image);
    QString layerError_(int index, int worker) const;

    SliceLayerSource& source_;
    const SliceSaveInputs& in_;
    const std::atomic<bool>* cancel_;
    Progress progress_;
    const char* context_;
    QString error_;
    QVector<int> mask_;
    bool hasMask_ = false;
};
