/*
 * Saves the layers through a bounded queue between the calling thread and a group of pool workers.
 * The calling thread cuts the sections in layer order and queues them; each worker takes one
 * layer, unites its outlines, and waits for its turn to append the record. One mutex and condition
 * guard the queue, a second pair guards the output order. The lead-in is written before the
 * workers start and the end record after they have finished, so the device has one user at a time.
 */
#include "formats/SlcWriter.h"

#include "platform/PcInfo.h"
#include "formats/SlcLayout.h"
#include "formats/SlcSectionUnion.h"

#include <QCoreApplication>
#include <QFuture>
#include <QIODevice>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <vector>

struct SlcWriter::Work
{
    int index = 0;
    float z = 0.0f;
    SliceLayerSource::LayerSections sections;
};

SlcWriter::SlcWriter(SliceLayerSource& source, double layerHeight, const std::atomic<bool>* cancelFlag,
                     Progress progress)
    : source_(source), layerHeight_(layerHeight), cancel_(cancelFlag), progress_(std::move(progress))
{
}

SlcWriter::~SlcWriter() = default;

// With 4 threads, a memory count of 8 gives 4 workers and a count of 1 gives 2. With 12 threads
// the result is 6, whatever the memory count.
int SlcWriter::workerCount(int hardwareThreads, int memoryWorkers)
{
    if (hardwareThreads < 6)
        return std::clamp(memoryWorkers, 2, 4);
    return hardwareThreads / 2;
}

bool SlcWriter::write(QIODevice& out, const QString& producer, const Box3f& sceneBox)
{
    out_ = &out;
    const QByteArray leadIn = SlcLayout::leadIn(producer, sceneBox, float(layerHeight_));
    if (out.write(leadIn) != leadIn.size())
        return false;

    const int workers = workerCount(QThread::idealThreadCount(), PcInfo::computeWorkerCount());
    std::vector<QFuture<void>> tasks;
    for (int w = 0; w < workers; ++w)
        tasks.push_back(QtConcurrent::run(QThreadPool::globalInstance(), [this] { workerLoop_(); }));
    const bool produced = produce_();
    {
        // Set under the queue's lock, so a worker cannot test the flag, miss the wake-up and then
        // sleep on. This also runs after a failure, as the workers would otherwise wait for more
        // layers.
        QMutexLocker lock(&queueMutex_);
        producerDone_ = true;
        queueChanged_.wakeAll();
    }
    // The tasks use this object and the device, so neither may be left before the last one ends.
    for (QFuture<void>& task : tasks)
        task.waitForFinished();
    if (!produced || writeFailed_)
        return false;
    if (progress_)
        progress_(1.0f);
    const QByteArray end = SlcLayout::endRecord();
    return out.write(end) == end.size();
}

bool SlcWriter::produce_()
{
    const int count = source_.layerCount();
    for (int n = 0; n < count; ++n) {
        if (progress_)
            progress_(float(n) * 0.99f / float(count));
        // A cancel counts as success: the layers queued so far are still written, and write()
        // closes them with the end record.
        if (isCancelRequested_()) {
            cancelled_ = true;
            return true;
        }
        if (writeFailed_)
            return false;
        auto work = std::make_unique<Work>();
        work->index = n;
        // Computed from the index rather than summed up, so rounding errors do not build up over
        // many layers.
        work->z = float(double(n) * layerHeight_);
        if (!source_.layerSections(n, work->sections)) {
            error_ = QCoreApplication::translate("SLCMesh", "Layer %1 could not be sliced.").arg(n + 1);
            return false;
        }
        enqueue_(std::move(work));
    }
    return true;
}

void SlcWriter::enqueue_(std::unique_ptr<Work> work)
{
    QMutexLocker lock(&queueMutex_);
    while (queue_.size() >= size_t(maxQueuedLayers))
        queueChanged_.wait(&queueMutex_);
    queue_.push_back(std::move(work));
    queueChanged_.wakeAll();
}

std::unique_ptr<SlcWriter::Work> SlcWriter::take_()
{
    QMutexLocker lock(&queueMutex_);
    // Tested in a loop, since the condition is shared with the producer and a wake-up may be meant
    // for another thread. The queue is emptied before a worker gets null, even when the producer
    // is done.
    while (queue_.empty() && !producerDone_)
        queueChanged_.wait(&queueMutex_);
    if (queue_.empty())
        return nullptr;
    std::unique_ptr<Work> work = std::move(queue_.front());
    queue_.pop_front();
    queueChanged_.wakeAll();
    return work;
}

void SlcWriter::workerLoop_()
{
    // One per worker, because unite() keeps its working data in members.
    SlcSectionUnion outlines;
    while (std::unique_ptr<Work> work = take_()) {
        std::vector<SlcLayout::Boundary> boundaries = outlines.unite(work->sections);
        // A corrected printer draws the outlines where its images would be.
        for (SlcLayout::Boundary& boundary : boundaries)
            source_.mapCorrected(boundary);
        writeInTurn_(work->index, SlcLayout::layerRecord(work->z, boundaries));
    }
}

void SlcWriter::writeInTurn_(int index, const QByteArray& record)
{
    QMutexLocker lock(&writeMutex_);
    // Layers are queued in order and taken in order, so the one due next is
    // always held by some worker.
    while (nextToWrite_ != index)
        turnChanged_.wait(&writeMutex_);
    if (!writeFailed_ && out_->write(record) != record.size())
        writeFailed_ = true;
    // The turn moves on even after a failed write; otherwise the workers holding later layers
    // would wait forever and write() would not return.
    ++nextToWrite_;
    turnChanged_.wakeAll();
}
