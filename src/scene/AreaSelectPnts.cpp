#include "scene/AreaSelectPnts.h"

#include <QMutexLocker>
#include <QOpenGLBuffer>

#include "core/GlReleaseQueue.h"
#include "core/Model.h"
#include "core/RenderFeatures.h"
#include "core/SupportSetPort.h"
#include "scene/AreaSelectData.h"
#include "scene/SupportPointsPort.h"

AreaSelectPnts* AreaSelectPnts::getInstance()
{
    static AreaSelectPnts* instance = new AreaSelectPnts();
    return instance;
}

void AreaSelectPnts::clear()
{
    {
        QMutexLocker lock(&mutex);
        // May run off the render thread: the buffer goes where it can be freed.
        GlReleaseQueue::release(buffer);
        buffer = nullptr;
        bufferCount = 0;
        points.clear();
        model = nullptr;
    }
    AreaSelectData* selection = AreaSelectData::getInstance();
    selection->pointSets[0].clear();
    selection->pointSets[1].clear();
    selection->pointBuffer = 0;
}

void AreaSelectPnts::rebuild()
{
    Model* shown;
    {
        QMutexLocker lock(&mutex);
        shown = model;
    }
    if (!shown)
        return;
    if (!SupportSetPort::instance()->findSupportGroup(shown->_m_id)) {
        clear();
        return;
    }
    const QVector<float> coordinates = SupportPointsPort::instance()->pointCoordinates(shown);
    const AreaSelectData* selection = AreaSelectData::getInstance();
    const std::unordered_set<int>& selected = selection->pointSets[selection->pointBuffer];
    QMutexLocker lock(&mutex);
    // A selection that swaps points but keeps their number keeps the cloud.
    if (points.size() / 3 == int(selected.size()))
        return;
    // The finder is rebuilding its points: try again with the next change.
    if (coordinates.isEmpty() && !selected.empty())
        return;
    points.clear();
    for (int c : selected) {
        if (c < 0 || 3 * c + 2 >= coordinates.size())
            continue;
        points << coordinates[3 * c] << coordinates[3 * c + 1] << coordinates[3 * c + 2];
    }
    dirty = true;
}
