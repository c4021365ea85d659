#include "formats/CxdlpLayerRing.h"

#include "platform/PcInfo.h"
#include "formats/SliceLayerSource.h"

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

CxdlpLayerRing::Outcome CxdlpLayerRing::run(int layerCount, const std::vector<int>& flips, const Encode& encode,
                                            const Store& store)
{
    const int wanted = std::min(std::clamp(PcInfo::computeWorkerCount(), 2, 4), std::max(layerCount, 1));
    const int workers = source_.beginRender(wanted, flips);
    if (workers <= 0) {
        source_.endRender();
        error_ = QCoreApplication::translate("CxDlp", "The layers could not be rendered.");
        return Outcome::LayerMissing;
    }
    std::vector<Slot> ring(static_cast<size_t>(workers));
    Outcome outcome = Outcome::Done;
    for (int first = 0; first < layerCount && outcome == Outcome::Done; first += workers) {
        const int batch = std::min(workers, layerCount - first);
        if (progress_)
            progress_(float(first) / float(layerCount));
        if (cancel_ && *cancel_) {
            outcome = Outcome::Cancelled;
            break;
        }
        for (int k = 0; k < batch; ++k) {
            Slot& slot = ring[size_t(k)];
            slot.layer = first + k;
            slot.rendered = false;
            slot.task = QtConcurrent::run(QThreadPool::globalInstance(), [this, &slot, &encode, k] {
                const uint16_t* image = source_.renderLayer(k, slot.layer, width_, height_);
                if (!image) {
                    slot.failure = source_.renderError(k);
                    return;
                }
                slot.encoded.clear();
                encode(slot.layer, image, slot.encoded);
                slot.rendered = true;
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
