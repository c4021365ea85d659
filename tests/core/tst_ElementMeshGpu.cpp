/*
 * Uploads small meshes through ElementMesh::updateGLBuffers on a live context and checks which
 * buffers an element gets, how big they are, and when they are rebuilt or queued for release. The
 * context made current in initTestCase stays current until cleanupTestCase, because creating,
 * binding and deleting buffers depend on it. The vertex layout comes from flags on the shared
 * OpenGLEnv instance, which outlive a case, so each case calls useLayout before it touches a mesh.
 */
#include <QOffscreenSurface>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QTest>

#include "core/ElementMesh.h"
#include "core/GlReleaseQueue.h"
#include "core/MeshElement.h"
#include "core/support/BoxMesh.h"
#include "view/OpenGLEnv.h"

// Runs on a real OpenGL context (the tests run under a virtual display).
class TestElementMeshGpu : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void indexedLayout();
    void interleavedLayout();
    void clientArraysKeptForLegacyShaders();
    void emptyElementGetsNoBuffers();
    void cleanElementsStayUntouched();
    void forcedUpdateReleasesQueue();
    void clearQueuesBuffersIndexFirst();

private:
    // Sets both flags each time; the default for legacy also undoes what an earlier case left
    // switched on.
    void useLayout(bool indexed, bool legacy = false);

    // Declared before the context so that it is destroyed after it.
    QOffscreenSurface m_surface;
    QOpenGLContext m_context;
};

void TestElementMeshGpu::initTestCase()
{
    m_surface.create();
    QVERIFY(m_context.create());
    QVERIFY(m_context.makeCurrent(&m_surface));
}

void TestElementMeshGpu::cleanupTestCase()
{
    // No view draws here: free what the meshes left for its next frame.
    GlReleaseQueue::drain();
    // Comes after the drain, since buffers can only be deleted while the context is current.
    m_context.doneCurrent();
}

void TestElementMeshGpu::useLayout(bool indexed, bool legacy)
{
    OpenGLEnv* env = OpenGLEnv::getInstance();
    env->useGeometryShaders = indexed;
    env->legacyGlsl = legacy;
}

// A unit box, marked for upload and uploaded.
static void uploadBox(ElementMesh& mesh)
{
    addBoxTriangles(mesh, {0, 0, 0}, {1, 1, 1});
    // Without this mark an unforced update creates no buffers, as cleanElementsStayUntouched
    // shows.
    mesh.setElementsDirty(true);
    // A named variable is needed: updateGLBuffers takes the flag by reference and clears it after
    // a forced update.
    bool force = false;
    mesh.updateGLBuffers(force);
}

// The size is asked of the bound buffer, so the bind must come first; the context has to be
// current.
static int bufferBytes(QOpenGLBuffer* buffer)
{
    buffer->bind();
    const int size = buffer->size();
    buffer->release();
    return size;
}

void TestElementMeshGpu::indexedLayout()
{
    useLayout(true);
    ElementMesh mesh;
    uploadBox(mesh);
    MeshElement* element = mesh.elements[0];
    QVERIFY(!element->_m_needUpload);
    QVERIFY(element->_m_vertexBuffer && element->_m_indexBuffer);
    QCOMPARE(element->_m_vertexBuffer->type(), QOpenGLBuffer::VertexBuffer);
    QCOMPARE(element->_m_indexBuffer->type(), QOpenGLBuffer::IndexBuffer);
    // 12 bytes are three 4-byte floats, so a vertex carries its position and no normal.
    QCOMPARE(bufferBytes(element->_m_vertexBuffer), element->vertexCount() * 12);
    // Six faces of two triangles give 12 * 3 = 36 indices of 4 bytes, 144 bytes in all.
    QCOMPARE(bufferBytes(element->_m_indexBuffer), 36 * 4);
    QVERIFY(element->_m_renderDat.isEmpty());
}

void TestElementMeshGpu::interleavedLayout()
{
    useLayout(false);
    ElementMesh mesh;
    uploadBox(mesh);
    MeshElement* element = mesh.elements[0];
    QVERIFY(element->_m_vertexBuffer);
    QVERIFY(!element->_m_indexBuffer);
    // Without indices each of the 36 corners is written out as a position and a normal: 72 vectors
    // of 12 bytes, 864 bytes.
    QCOMPARE(bufferBytes(element->_m_vertexBuffer), 72 * 12);
    QVERIFY(element->_m_renderDat.isEmpty());
}

void TestElementMeshGpu::clientArraysKeptForLegacyShaders()
{
    useLayout(false, true);
    ElementMesh mesh;
    mesh.addTriangle({0, 0, 0}, {2, 0, 0}, {0, 2, 0});
    mesh.setElementsDirty(true);
    bool force = false;
    mesh.updateGLBuffers(force);
    const QVector<float>& staging = mesh.elements[0]->_m_renderDat;
    // Three corners of six floats, position then normal. The edges (2,0,0) and (0,2,0) span a
    // plane facing +z, hence the normal (0,0,1) in both slices below.
    QCOMPARE(staging.size(), 18);
    QCOMPARE(staging.mid(0, 6), (QVector<float>{0, 0, 0, 0, 0, 1}));
    QCOMPARE(staging.mid(6, 6), (QVector<float>{2, 0, 0, 0, 0, 1}));
}

void TestElementMeshGpu::emptyElementGetsNoBuffers()
{
    for (bool indexed : {true, false}) {
        useLayout(indexed);
        ElementMesh mesh;
        // Called for its side effect: it gives the mesh an element that has no triangles.
        mesh.currentElement();
        mesh.setElementsDirty(true);
        // Dirty and forced together, so a missing buffer can only come from the element being
        // empty. The flag must be cleared even though nothing was uploaded.
        bool force = true;
        mesh.updateGLBuffers(force);
        QVERIFY(!mesh.elements[0]->_m_vertexBuffer);
        QVERIFY(!mesh.elements[0]->_m_indexBuffer);
        QVERIFY(!force);
    }
}

void TestElementMeshGpu::cleanElementsStayUntouched()
{
    useLayout(true);
    ElementMesh mesh;
    addBoxTriangles(mesh, {0, 0, 0}, {1, 1, 1});
    bool force = false;
    // Adding triangles does not mark the element for upload, so this update passes it by.
    mesh.updateGLBuffers(force);
    QVERIFY(!mesh.elements[0]->_m_vertexBuffer);

    mesh.setElementsDirty(true);
    mesh.updateGLBuffers(force);
    QOpenGLBuffer* first = mesh.elements[0]->_m_vertexBuffer;
    // Dirty again with buffers present: only a forced update rebuilds.
    mesh.setElementsDirty(true);
    mesh.updateGLBuffers(force);
    QCOMPARE(mesh.elements[0]->_m_vertexBuffer, first);
    // The skipped update keeps the mark, so the change is still waiting for the forced one.
    QVERIFY(mesh.elements[0]->_m_needUpload);
    force = true;
    mesh.updateGLBuffers(force);
    // Only presence is checked, because a new buffer may be given the address of the old one.
    QVERIFY(mesh.elements[0]->_m_vertexBuffer);
    QVERIFY(!mesh.elements[0]->_m_needUpload);
}

void TestElementMeshGpu::forcedUpdateReleasesQueue()
{
    useLayout(true);
    ElementMesh mesh;
    uploadBox(mesh);
    bool force = false;
    mesh.clear();
    // One vertex and one index buffer from the single element of the indexed layout.
    QCOMPARE(mesh.pendingGLBuffers.size(), 2);
    force = true;
    mesh.updateGLBuffers(force);
    QVERIFY(mesh.pendingGLBuffers.isEmpty());
    QVERIFY(!force);
}

void TestElementMeshGpu::clearQueuesBuffersIndexFirst()
{
    useLayout(true);
    ElementMesh mesh;
    uploadBox(mesh);
    // Both pointers are fetched before clear, which takes the buffers away from the elements.
    QOpenGLBuffer* vertices = mesh.elements[0]->_m_vertexBuffer;
    QOpenGLBuffer* indices = mesh.elements[0]->_m_indexBuffer;
    mesh.clear();
    QCOMPARE(mesh.pendingGLBuffers, (QVector<QOpenGLBuffer*>{indices, vertices}));
    // Clearing only queues: the GL buffers still exist until releaseGLBuffers, and the pointers
    // are not read after that call.
    QVERIFY(vertices->isCreated() && indices->isCreated());
    mesh.releaseGLBuffers();
    QVERIFY(mesh.pendingGLBuffers.isEmpty());
}

QTEST_MAIN(TestElementMeshGpu)
#include "tst_ElementMeshGpu.moc"
