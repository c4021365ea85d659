/*
 * Frees GPU buffers at once when the calling thread's context shares with the registered group,
 * and otherwise parks them in a mutex-guarded list that drain empties. The group is atomic because
 * release reads it without the mutex.
 */
#include "core/GlReleaseQueue.h"

#include <QMutex>
#include <QMutexLocker>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QVector>

#include <atomic>

namespace {

QMutex queueMutex;
QVector<QOpenGLBuffer*> waiting;
std::atomic<QOpenGLContextGroup*> renderGroup{nullptr};

void destroy(QOpenGLBuffer* buffer)
{
    buffer->destroy();
    delete buffer;
}

bool renderContextCurrent()
{
    const QOpenGLContext* current = QOpenGLContext::currentContext();
    return current && renderGroup.load() && current->shareGroup() == renderGroup.load();
}

} // namespace

void GlReleaseQueue::setRenderGroup(QOpenGLContextGroup* group)
{
    renderGroup = group;
}

void GlReleaseQueue::release(QOpenGLBuffer* buffer)
{
    if (!buffer)
        return;
    // Tested before locking, so an immediate free never touches the queue.
    if (renderContextCurrent()) {
        destroy(buffer);
        return;
    }
    QMutexLocker lock(&queueMutex);
    waiting.append(buffer);
}

int GlReleaseQueue::drain()
{
    QVector<QOpenGLBuffer*> taken;
    {
        QMutexLocker lock(&queueMutex);
        // Swapping under the lock and destroying after it keeps other threads' release calls from
        // waiting on GL work.
        taken.swap(waiting);
    }
    for (QOpenGLBuffer* buffer : qAsConst(taken))
        destroy(buffer);
    return taken.size();
}

int GlReleaseQueue::pendingCount()
{
    QMutexLocker lock(&queueMutex);
    return waiting.size();
}
