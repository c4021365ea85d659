#pragma once

#include "slicer/LayerParaContext.h"
#include "formats/LayerAreaInfo.h"
#include "formats/SliceSaveInputs.h"
#include "formats/ZipArchiveStream.h"

#include <QImage>
#include <QMatrix4x4>
#include <QString>
#include <QVector>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

class LayerRunImage;
class SliceLayerSource;
template <typename Result>
class OrderedWorkQueue;

// Writes the layers of a slicing result as one PNG picture each into a
// folder, or hands them to the caller packed for an archive. Layers are
// rendered, masked, overlaid with the island pixels, encoded (and packed) on
// several workers at once, each taking the next layer as soon as it is free;
// the caller hears of every layer in layer order on its own thread, so the
// G-code and the archive it writes stay in order.
class ZipImagePictureWriter
{
public:
    // How far the workers may run ahead of the caller, per worker: far
    // enough that one worker held up for some milliseconds (its core lent
    // to another program, a slow layer) does not stop the others once they
    // have finished the few layers after its own; near enough that the
    // finished pictures waiting for it stay a few megabytes.
    static constexpr int layersAheadPerWorker = 16;

    struct Layer
    {
        LayerParaContext walk;
        // False when the slicer could not render the layer: no picture.
        bool rendered = false;
        QString fileName;
        LayerAreaInfo area;
        // The picture packed for the archive, when the writer packs them.
        ZipArchiveStream::Packed picture;
    };

    // The PNG file of a layer's samples (width x height, low 8 bits used),
    // every sample outside `lit` being dark. `worker` is the worker coding
    // it, so that each can keep buffers of its own.
    using Encode =
        std::function<QByteArray(int worker, const uint16_t* samples, int width, int height, const QRect& lit)>;
    // The PNG file of a layer given as runs.
    using EncodeRuns = std::function<QByteArray(int worker, const LayerRunImage& runs)>;
    using FileName = std::function<QString(int index)>;
    // Job thread, in layer order; false stops the save.
    using Done = std::function<bool(const Layer& layer)>;
    using Progress = std::function<void(float)>;

    ZipImagePictureWriter(SliceLayerSource& source, const SliceSaveInputs& inputs, std::vector<int> flips,
                          const std::atomic<bool>* cancelFlag, Progress progress);

    // Measures the lit areas of every layer (for the per-area profiles).
    void setMeasureAreas(bool on) { measureAreas_ = on; }
    // Off: no layer is rendered and no picture written; every layer still
    // reaches the caller, named by the file name, as if it had been.
    void setRenderPictures(bool on) { renderPictures_ = on; }
    // The printer's display correction for every rendered layer; none when
    // null.
    void setDisplayCorrection(const QMatrix4x4* correction);
    // Codes layers from their runs where the source gives runs and nothing
    // (mask, island pixels, area figures) needs the samples.
    void setRunEncoder(EncodeRuns encode) { encodeRuns_ = std::move(encode); }
    // Pictures are packed at this deflate level (0 stores them) by the
    // worker that made them and reach the caller in Layer::picture instead
    // of being written into the folder, so packing overlaps the rendering.
    void setArchiveLevel(int level) { archiveLevel_ = level; }

    // 0, or -2 when a picture could not be written (error set). A cancel
    // stops after the layers under way and returns 0. Layers a source is
    // still slicing are taken as they are cut; a slicing that ends without
    // one stops the workers there (0, the source tells why).
    int run(const QString& folder, int workers, const FileName& fileName, const Encode& encode, const Done& done);
    QString errorText() const { return error_; }

    // A picture made some other way, as a PNG file; empty when it cannot be coded.
    static QByteArray pngFile(const QImage& picture);

private:
    struct Finished
    {
        Layer layer;
        bool saved = false;
    };
    using Queue = OrderedWorkQueue<Finished>;
    bool takeNext_(Queue& queue, Layer& layer, int& place);
    void work_(Queue& queue, int worker, const QString& folder, const FileName& fileName, const Encode& encode);
    bool writeLayer_(Layer& layer, int worker, const QString& folder, const Encode& encode);
    bool keepPicture_(Layer& layer, const QString& folder, const QByteArray& picture) const;

    SliceLayerSource& source_;
    SliceSaveInputs in_;
    std::vector<int> flips_;
    const std::atomic<bool>* cancel_;
    Progress progress_;
    bool measureAreas_ = false;
    bool renderPictures_ = true;
    std::optional<QMatrix4x4> correction_;
    EncodeRuns encodeRuns_;
    std::optional<int> archiveLevel_;
    // The walk the workers take layers from in turn, advanced only under the
    // queue's lock.
    LayerParaContext walk_;
    int layerCount_ = 0;
    // A source still slicing ended without a layer a worker waited for.
    std::atomic<bool> slicingEnded_{false};
    QVector<int> mask_;
    bool hasMask_ = false;
    QString error_;
};
