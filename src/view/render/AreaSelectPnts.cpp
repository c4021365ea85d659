/*
 * Keeps a list of points and draws it through the "pointsSimple" renderer. The vertex buffer is
 * rebuilt in draw, on the first call after dirty is set, so GL buffers are created only there.
 * clear empties the points together with the area selection's point sets.
 */
#include "view/render/AreaSelectPnts.h"

#include <QMutexLocker>
#include <QOpenGLBuffer>

#include "core/GlReleaseQueue.h"
#include "core/RenderFeatures.h"
#include "view/AreaSelectData.h"
#include "view/render/RenderBase.h"
#include "view/render/RenderProxy.h"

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
    // Both sets go, because the pick pass copies the current one into the other and the two are
    // compared later.
    selection->pointSets[0].clear();
    selection->pointSets[1].clear();
    selection->pointBuffer = 0;
}

void AreaSelectPnts::draw()
{
    QMutexLocker lock(&mutex);
    if (dirty) {
        dirty = false;
        GlReleaseQueue::release(buffer);
        // Counted in floats, three per point. An empty list leaves no buffer, which ends the draw
        // below.
        bufferCount = points.size();
        buffer = points.isEmpty() ? nullptr
                                  : createVertexBuffer(points.constData(), bufferCount * int(sizeof(float)),
                                                       QOpenGLBuffer::VertexBuffer);
    }
    if (!buffer)
        return;
    RenderBase* render = RenderProxy::getInstance()->getRenderByName("pointsSimple");
    if (!render)
        return;
    render->bind(model);
    render->setDat(3, buffer, bufferCount);
    render->draw();
    render->release();
}
