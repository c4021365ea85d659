#pragma once

#include "formats/SliceLayerSource.h"

#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

class QIODevice;
struct Box3f;

// Writes the layers of a slicing result as SLC contour records. The job
// thread cuts one layer after the other and queues its sections (at most a
// few layers at once, which bounds memory); workers on the global thread
// pool unite the sections of a layer and append its record in layer order.
class SlcWriter
{
public:
    using Progress = std::function<void(float)>;

    static constexpr int maxQueuedLayers = 4;

    // layerHeight: the printer's layer height (mm); layer i starts at i x it.
    SlcWriter(SliceLayerSource& source, double layerHeight, const std::atomic<bool>* cancelFlag, Progress progress);
    ~SlcWriter();

    // Lead-in, every layer record and the end marker. False when a write
    // failed or a layer could not be cut (errorText says why); a cancelled
    // save returns true with cancelled() set.
    [[nodiscard]] bool write(QIODevice& out, const QString& producer, const Box3f& sceneBox);
    bool cancelled() const { return cancelled_; }
    QString errorText() const { return error_; }

    // hardwareThreads below 6: the memory-based count clamped to 2..4;
    // otherwise half the hardware threads.
    static int workerCount(int hardwareThreads, int memoryWorkers);

private:
    struct Work;

    bool isCancelRequested_() const { return cancel_ && *cancel_; }
    bool produce_();
    void enqueue_(std::unique_ptr<Work> work);
    std::unique_ptr<Work> take_();
    void workerLoop_();
    void writeInTurn_(int index, const QByteArray& record);

    SliceLayerSource& source_;
    double layerHeight_;
    const std::atomic<bool>* cancel_;
    Progress progress_;
    QIODevice* out_ = nullptr;
    QString error_;
    bool cancelled_ = false;

    QMutex queueMutex_;
    QWaitCondition queueChanged_;
    std::deque<std::unique_ptr<Work>> queue_;
    bool producerDone_ = false;

    QMutex writeMutex_;
    QWaitCondition turnChanged_;
    int nextToWrite_ = 0;
    std::atomic<bool> writeFailed_{false};
};
