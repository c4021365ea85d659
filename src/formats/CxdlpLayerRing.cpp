#include "formats/CxdlpLayerRing.h"

#include "platform/PcInfo.h"
#include "formats/SliceLayerSource.h"
#include "slicer/LayerRunImage.h"

#include <QCoreApplication>
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

struct Slot
{
    int layer = -1;
    bool rendered = false;
    QString failure;
    CxdlpLayerRing::Bytes encoded;
    QFuture<void> task;
};

} // namespace

CxdlpLayerRing::CxdlpLayerRing(SliceLayerSource& source, int width, int height, const std::atomic<bool>* cancelFlag,
                               Progress progress)
    : source_(source), width_(width), height_(height), cancel_(cancelFlag), progress_(std::move(progress))
{
}

bool CxdlpLayerRing::codesRuns_() const
{
    return encodeRuns_ && source_.rendersRuns();
}

int CxdlpLayerRing::workersWanted_(int layerCount) const
{
    // A worker rendering pixels holds a whole picture of them.
    const int workers = codesRuns_() ? std::max(PcInfo::threadWorkerCount(), 2)
                                     : std::clamp(PcInfo::computeWorkerCount(), 2, 4);
    return std::min(workers, std::max(layerCount, 1));
}

bool CxdlpLayerRing::renderAndEncode_(int worker, int layer, const Encode& encode, Bytes& out)
{
    if (codesRuns_()) {
        const LayerRunImage* runs = source_.renderLayerRuns(worker, layer, width_, height_);
        if (!runs)
            return false;
        encodeRuns_(layer, *runs, out);
        return true;
    }
    const uint16_t* image = source_.renderLayer(worker, layer, width_, height_);
    if (!image)
        return false;
    encode(layer, image, out);
    return true;
}

CxdlpLayerRing::Outcome CxdlpLayerRing::run(int layerCount, const std::vector<int>& flips, const Encode& encode,
                                            const Store& store)
{
    const int workers = source_.beginRender(workersWanted_(layerCount), flips);
    if (workers <= 0) {
        source_.endRender();
        error_ = QCoreApplication::translate("CxDlp", "The layers could not be rendered.");
        return Outcome::LayerMissing;
    }
    std::vector<Slot> ring(static_cast<size_t>(workers));
    Outcome outcome = Outcome::Done;
    for (int first = 0; first < layerCount && outcome == Outcome::Done; first += workers) {
        const int batch = std::min(workers, layerCount - first);
        if (cancel_ && *cancel_) {
            outcome = Outcome::Cancelled;
            break;
        }
        for (int k = 0; k < batch; ++k) {
            Slot& slot = ring[size_t(k)];
            slot.layer = first + k;
            // Each layer taken moves the bar: with as many workers as a
            // small print has layers, a report per batch would leave it
            // standing until the end.
            if (progress_)
                progress_(float(slot.layer) / float(layerCount));
            slot.rendered = false;
            slot.task = QtConcurrent::run(QThreadPool::globalInstance(), [this, &slot, &encode, k] {
                slot.encoded.clear();
                slot.rendered = renderAndEncode_(k, slot.layer, encode, slot.encoded);
                if (!slot.rendered)
                    slot.failure = source_.renderError(k);
            });
        }
        for (int k = 0; k < batch; ++k)
            ring[size_t(k)].task.waitForFinished();
        for (int k = 0; k < batch && outcome == Outcome::Done; ++k) {
            Slot& slot = ring[size_t(k)];
            if (!slot.rendered) {
                // A missing layer would print as nothing at its height: refuse.
                error_ = QCoreApplication::translate("CxDlp", "Layer %1 could not be rendered, nothing was saved. %2")
                             .arg(slot.layer + 1)
                             .arg(slot.failure);
                outcome = Outcome::LayerMissing;
            } else if (!store(slot.layer, slot.encoded)) {
                outcome = Outcome::StoreFailed;
            }
            slot.encoded = Bytes();
        }
    }
    source_.endRender();
    return outcome;
}
