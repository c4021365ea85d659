/*
 * Counts the holds that are out, process-wide and under one mutex, and lets models be unlisted
 * only while that count is zero. unlessHeld notes each refusal, and the release that brings the
 * count to zero picks the note up and, on the GUI thread, runs the deletion.
 */
#include "core/ModelSetHold.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <utility>

#include "core/ModelSet.h"

namespace {

struct Holds {
    QMutex mutex;
    int count = 0;
    bool deletionDeferred = false;
};

Holds& holdRegistry()
{
    // Never destroyed, so that a hold let go during static destruction still finds the mutex.
    static Holds* instance = new Holds;
    return *instance;
}

bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

ModelSetHold::ModelSetHold() : holding_(true)
{
    QMutexLocker lock(&holdRegistry().mutex);
    ++holdRegistry().count;
}

ModelSetHold::~ModelSetHold()
{
    release();
}

ModelSetHold::ModelSetHold(ModelSetHold&& other) noexcept : holding_(std::exchange(other.holding_, false)) {}

ModelSetHold& ModelSetHold::operator=(ModelSetHold&& other) noexcept
{
    if (this != &other) {
        release();
        holding_ = std::exchange(other.holding_, false);
    }
    return *this;
}

void ModelSetHold::release()
{
    if (!std::exchange(holding_, false))
        return;
    {
        // Scoped so that the mutex is free before deleteMarkedModels, which checks for holds
        // itself.
        QMutexLocker lock(&holdRegistry().mutex);
        if (--holdRegistry().count > 0 || !holdRegistry().deletionDeferred)
            return;
        holdRegistry().deletionDeferred = false;
    }
    // After the first frame the render pass deletes them, in its thread.
    if (onGuiThread())
        ModelSet::getInstance()->deleteMarkedModels();
}

bool ModelSetHold::unlessHeld(const std::function<void()>& unlist)
{
    QMutexLocker lock(&holdRegistry().mutex);
    if (holdRegistry().count > 0) {
        holdRegistry().deletionDeferred = true;
        return false;
    }
    // Runs with the mutex held, so unlist must not make, release or query a hold.
    unlist();
    return true;
}

bool ModelSetHold::held()
{
    QMutexLocker lock(&holdRegistry().mutex);
    return holdRegistry().count > 0;
}
