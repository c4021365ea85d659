/*
 * Releases buffers from the thread that holds the current context and from a plain thread that has
 * none, and checks whether GlReleaseQueue frees them at once or keeps them for a drain.
 * initTestCase registers the context's share group as the render group, which the immediate path
 * relies on. The queue is static, so its count carries over from one case to the next unless
 * drained.
 */
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QTest>

#include <thread>

#include "core/ElementMesh.h"
#include "core/GlReleaseQueue.h"
#include "core/RenderFeatures.h"

// GPU buffers of meshes dropped where the view's context is not current
// wait for the view's next frame.
class TestGlReleaseQueue : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void freedAtOnceWhereTheContextIsCurrent();
    void otherThreadsLeaveBuffersForTheFrame();
    void meshDroppedOffTheRenderThreadWaits();

private:
    QOffscreenSurface surface;
    QOpenGLContext context;
};

void TestGlReleaseQueue::initTestCase()
{
    surface.create();
    QVERIFY(context.create());
    QVERIFY(context.makeCurrent(&surface));
    // The share group exists only once the context has been created.
    GlReleaseQueue::setRenderGroup(context.shareGroup());
    // Starts from an empty queue, since a later case expects a count of exactly one.
    GlReleaseQueue::drain();
}

void TestGlReleaseQueue::cleanupTestCase()
{
    // The share group goes away with the context, so it is unregistered first.
    GlReleaseQueue::setRenderGroup(nullptr);
}

void TestGlReleaseQueue::freedAtOnceWhereTheContextIsCurrent()
{
    const int before = GlReleaseQueue::pendingCount();
    const float data[3] = {1, 2, 3};
    GlReleaseQueue::release(createVertexBuffer(data, sizeof data, QOpenGLBuffer::VertexBuffer));
    QCOMPARE(GlReleaseQueue::pendingCount(), before);
}

void TestGlReleaseQueue::otherThreadsLeaveBuffersForTheFrame()
{
    const float data[3] = {1, 2, 3};
    // Created on this thread because the new one has no context.
    QOpenGLBuffer* buffer = createVertexBuffer(data, sizeof data, QOpenGLBuffer::VertexBuffer);
    std::thread job([buffer] { GlReleaseQueue::release(buffer); });
    // Joining first makes sure the release has finished before the count is read.
    job.join();
    QCOMPARE(GlReleaseQueue::pendingCount(), 1);
    QCOMPARE(GlReleaseQueue::drain(), 1);
    QCOMPARE(GlReleaseQueue::pendingCount(), 0);
}

void TestGlReleaseQueue::meshDroppedOffTheRenderThreadWaits()
{
    auto* mesh = new ElementMesh;
    mesh->addTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    // Without the mark no buffer would be uploaded and nothing would be left waiting.
    mesh->setElementsDirty(true);
    bool force = false;
    mesh->updateGLBuffers(force);
    std::thread job([mesh] { delete mesh; });
    job.join();
    // Not an exact count: an element owns one or two buffers depending on the layout in use.
    QVERIFY(GlReleaseQueue::pendingCount() > 0);
    GlReleaseQueue::drain();
    QCOMPARE(GlReleaseQueue::pendingCount(), 0);
}

QTEST_MAIN(TestGlReleaseQueue)
#include "tst_GlReleaseQueue.moc"
