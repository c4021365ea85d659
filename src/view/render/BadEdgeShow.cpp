/*
 * Keeps lists of edge end points and draws them with the "badEdge" renderer. setEdges and clear
 * change only the lists and raise dirty under the mutex; the next paint turns the lists into
 * vertex buffers, so GL work stays in paint, where a context must be current.
 */
#include "view/render/BadEdgeShow.h"

#include <QMutexLocker>
#include <QOpenGLBuffer>

#include "core/RenderFeatures.h"
#include "view/render/RenderBase.h"
#include "view/render/RenderProxy.h"

BadEdgeShow* BadEdgeShow::getInstance()
{
    static BadEdgeShow* instance = new BadEdgeShow();
    return instance;
}

void BadEdgeShow::setEdges(const std::vector<QVector3D>& endPoints)
{
    QVector<float> list;
    list.reserve(int(endPoints.size()) * 3);
    for (const QVector3D& p : endPoints)
        list << p.x() << p.y() << p.z();
    QMutexLocker lock(&mutex);
    // Lists add up until clear; each call gets its own buffer, so two edges make one list of 12
    // floats.
    lineLists.append(list);
    // A paint between the clear and this call has already taken the flag.
    dirty = true;
}

void BadEdgeShow::clear()
{
    QMutexLocker lock(&mutex);
    lineLists.clear();
    dirty = true;
}

namespace {

void rebuildBuffers(QVector<QOpenGLBuffer*>& buffers, QVector<int>& counts, const QVector<QVector<float>>& lists)
{
    for (QOpenGLBuffer* buffer : qAsConst(buffers)) {
        buffer->destroy();
        delete buffer;
    }
    buffers.clear();
    counts.clear();
    for (const QVector<float>& list : lists) {
        buffers.append(createVertexBuffer(list.constData(), list.size() * int(sizeof(float)),
                                          QOpenGLBuffer::VertexBuffer));
        counts.append(list.size());
    }
}

} // namespace

void BadEdgeShow::paint()
{
    QMutexLocker lock(&mutex);
    if (dirty) {
        dirty = false;
        rebuildBuffers(buffers, floatCounts, lineLists);
    }
    // After clear, the rebuild above has freed the old buffers and left none, so nothing is drawn.
    if (buffers.isEmpty())
        return;
    RenderBase* render = RenderProxy::getInstance()->getRenderByName("badEdge");
    if (!render)
        return;
    render->bind(model);
    for (int i = 0; i < buffers.size(); ++i) {
        render->setDat(6, buffers[i], floatCounts[i]);
        render->draw();
    }
    render->release();
}
