/*
 * Finds the support-point finder of a model through finderOf() and passes on its points, or null,
 * 0 or an empty list when there is no finder.
 */
#include "meshedit/SuggestedPointsSource.h"

#include "autosupport/AddSupportCtx.h"
#include "autosupport/DetermineSupPnt.h"
#include "autosupport/DetermineSupPntData.h"
#include "autosupport/zqAddSupport.h"
#include <QThread>

#include "core/Model.h"
#include "core/SupportSetPort.h"
#include "support/SupportGroup.h"

SuggestedPointsSource* SuggestedPointsSource::getInstance()
{
    static SuggestedPointsSource* instance = new SuggestedPointsSource();
    return instance;
}

DetermineSupPnt* SuggestedPointsSource::finderOf(const Model* model)
{
    if (!model)
        return nullptr;
    // The render thread asks too: find the group, never make one.
    SupportGroup* group = SupportSetPort::instance()->findSupportGroup(model->_m_id);
    // A group without an engine, or with an engine of another type, gives null here and so counts
    // as having no finder.
    auto* engine = group ? dynamic_cast<zqAddSupport*>(group->engine) : nullptr;
    return engine ? engine->context().determination.get() : nullptr;
}

QOpenGLBuffer* SuggestedPointsSource::pointsVertexBuffer(Model* model)
{
    DetermineSupPnt* finder = finderOf(model);
    return finder ? finder->pointsVertexBuffer() : nullptr;
}

int SuggestedPointsSource::pointCount(Model* model)
{
    DetermineSupPnt* finder = finderOf(model);
    return finder ? finder->pointCount() : 0;
}

QVector<float> SuggestedPointsSource::pointCoordinates(Model* model)
{
    DetermineSupPnt* finder = finderOf(model);
    if (!finder)
        return {};
    DetermineSupPntData& d = finder->data();
    // The thread marked as writer reads the points directly: if it holds gridLock for writing, its
    // own tryLockForRead() would fail and leave it with an empty list.
    if (d.gridWriter.load() == QThread::currentThreadId())
        return d.pointVertices;
    // The render thread asks too: while the finder rebuilds, it gets
    // nothing rather than waiting for the rebuild.
    if (!d.gridLock.tryLockForRead())
        return {};
    // Copied while the read lock is held, so that a rebuild starting after unlock() cannot change
    // what the caller receives.
    const QVector<float> coordinates = d.pointVertices;
    d.gridLock.unlock();
    return coordinates;
}
