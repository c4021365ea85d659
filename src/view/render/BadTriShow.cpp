/*
 * Collects triangle corners and draws them as translucent red fills with the "badTri" renderer.
 * setTriangles and clear only edit the lists and set dirty under the mutex; paint rebuilds the
 * vertex buffers when dirty is set, draws each one, and then emits a signal on the window state.
 */
#include "view/render/BadTriShow.h"

#include <QMutexLocker>
#include <QOpenGLBuffer>
#include <QVector4D>

#include "core/RenderFeatures.h"
#include "view/WindowOpPara.h"
#include "view/render/BadTriRender.h"
#include "view/render/RenderProxy.h"

BadTriShow* BadTriShow::getInstance()
{
    static BadTriShow* instance = new BadTriShow();
    return instance;
}

void BadTriShow::setTriangles(const std::vector<QVector3D>& corners)
{
    QVector<float> list;
    list.reserve(int(corners.size()) * 3);
    for (const QVector3D& p : corners)
        list << p.x() << p.y() << p.z();
    QMutexLocker lock(&mutex);
    triangleLists.append(list);
    // A paint between the clear and this call has already taken the flag.
    dirty = true;
}

void BadTriShow::clear()
{
    QMutexLocker lock(&mutex);
    triangleLists.clear();
    dirty = true;
}

void BadTriShow::paint()
{
    {
        QMutexLocker lock(&mutex);
        if (dirty) {
            dirty = false;
            for (QOpenGLBuffer* buffer : qAsConst(buffers)) {
                buffer->destroy();
                delete buffer;
            }
            buffers.clear();
            floatCounts.clear();
            for (const QVector<float>& list : qAsConst(triangleLists)) {
                buffers.append(createVertexBuffer(list.constData(), list.size() * int(sizeof(float)),
                                                  QOpenGLBuffer::VertexBuffer));
                floatCounts.append(list.size());
            }
        }
        if (buffers.isEmpty())
            return;
        // The cast holds only as long as the name "badTri" belongs to a BadTriRender.
        auto* render = static_cast<BadTriRender*>(RenderProxy::getInstance()->getRenderByName("badTri"));
        if (!render)
            return;
        render->bind(model);
        render->setColor(QVector4D(0.8f, 0.0f, 0.0f, 0.4f));
        for (int i = 0; i < buffers.size(); ++i) {
            render->setDat(6, buffers[i], floatCounts[i]);
            render->draw();
        }
        render->release();
    }
    // The inner block has released the mutex by now, so a slot run directly by this signal can
    // call setTriangles or clear without blocking on it. The early returns skip the signal when
    // nothing was drawn.
    emit WindowOpPara::getInstance()->updateRequestSig();
}
