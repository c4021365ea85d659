/*
 * Checks the registry of renderers in a real GL context: which names exist and in what order, how
 * a lookup treats near misses, and how a shader that does not compile is reported. For the last
 * case a deliberately broken renderer is built with the base class's own helpers, added to the
 * registry for a moment and then asked to draw. The context is created before the registry is
 * first used, because the renderers build their shaders in it. The registry is a singleton, so
 * whatever a test adds to it must be taken out again.
 */
#include <QGuiApplication>
#include <QOpenGLFunctions>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "support/GlScene.h"
#include "view/OpenGLEnv.h"
#include "view/render/RenderBase.h"
#include "view/render/RenderProxy.h"

namespace {

// A renderer whose vertex shader does not compile, built with the same
// helpers as the real ones.
class BrokenRender : public RenderBase
{
public:
    // The build errors are expected to carry this name, so that a message can be traced to its
    // renderer.
    BrokenRender() { name = "brokenForTest"; }
    void init() override
    {
        program = newProgram_();
        // The one mistake is the undeclared undefinedScale. Compilers name the unknown identifier
        // in their log, which gives the test a word to look for; the fragment shader is valid, so
        // the failure comes from here alone.
        addShader_(program, QOpenGLShader::Vertex,
                   "#version 130\nin vec4 vertex;\nvoid main()\n{\n    gl_Position = vertex * undefinedScale;\n}\n",
                   "=====error addCacheableShader:");
        addShader_(program, QOpenGLShader::Fragment,
                   "#version 130\nout vec4 fragColor;\nvoid main()\n{\n    fragColor = vec4(1.0);\n}\n",
                   "=====error addCacheableShader:");
        // Attribute locations take effect when the program is linked, so this has to stand before
        // link_().
        program->bindAttributeLocation("vertex", 0);
        link_(program, "=====error link:");
    }
    void bind(const void*) override
    {
        // When the program cannot be bound, no attribute is enabled, so the later calls find no GL
        // state changed by this one.
        if (bindProgram_())
            enableAttributes(1);
    }
    void setDat(int type, const void* data, int count) override { setDatCommon(type, data, count); }
    void draw() override { drawCommon(); }
    void release() override { releaseCommon(); }
};

// A global because a Qt message handler is a plain function pointer and cannot carry a capture.
QStringList capturedCriticals;

// Keeps critical messages and swallows all others: the previous handler is not called while this
// one is installed.
void captureCriticals(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtCriticalMsg)
        capturedCriticals << text;
}

} // namespace

// The registry: every renderer by its exact name, in creation order, and
// what a renderer that cannot build says and does.
class TestRenderProxy : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyRendererIsRegisteredInOrder();
    void lookupIsExact_data();
    void lookupIsExact();
    void failedCompileIsAClearError();

private:
    GlScene gl;
};

void TestRenderProxy::initTestCase()
{
    // Must succeed before any test asks for the registry, since the renderers need a current
    // context to build in.
    QVERIFY(gl.create());
}

void TestRenderProxy::everyRendererIsRegisteredInOrder()
{
    RenderProxy* proxy = RenderProxy::getInstance();
    const QStringList expected = {"model", "model2", "line", "line_0", "line_1", "line_2", "badEdge",
                                  "badTri", "pointsSimple", "platform", "linePick", "modelPick",
                                  "areaSelectPnts", "shadow", "supportPnt", "supportPntPick", "modelHint",
                                  "face", "triangleLine", "modelPlatform", "SlicerData"};
    // Compares the whole list, so a renderer added, dropped, renamed or moved fails here until the
    // expected list is changed with it.
    QCOMPARE(proxy->rendererNames(), expected);
    for (const QString& name : expected) {
        RenderBase* render = proxy->getRenderByName(name.toLatin1().constData());
        QVERIFY2(render && render->isReady(), qPrintable(name));
    }
    QCOMPARE(RenderProxy::getInstance(), proxy);
    QVERIFY2(proxy->shaderErrors().isEmpty(), qPrintable(proxy->shaderErrors().join('\n')));
}

void TestRenderProxy::lookupIsExact_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("found");
    QTest::newRow("exact") << QByteArray("model") << QByteArray("model");
    // "model" is registered before "model2", so a lookup that compared just the beginning of a
    // name would return the wrong renderer.
    QTest::newRow("longer name after a shorter one") << QByteArray("model2") << QByteArray("model2");
    // An empty second column means that no renderer may be found.
    QTest::newRow("wrong case") << QByteArray("Model") << QByteArray();
    QTest::newRow("trailing blank") << QByteArray("model ") << QByteArray();
    QTest::newRow("prefix") << QByteArray("mod") << QByteArray();
    QTest::newRow("unknown") << QByteArray("nothing") << QByteArray();
}

// A name that is not registered gives null and a logged error, never an
// exception through the render thread.
void TestRenderProxy::lookupIsExact()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, found);
    // The expected warning has to be declared before the lookup that logs it, and the test fails
    // if it does not appear.
    if (found.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("RenderProxy::getRenderByName"));
    RenderBase* render = RenderProxy::getInstance()->getRenderByName(name.constData());
    if (found.isEmpty())
        QVERIFY(!render);
    else
        QCOMPARE(QByteArray(render->name), found);
}

// The driver's complaint reaches the log with the renderer's name, the
// renderer says it cannot draw, draws nothing and leaves no GL error; the
// others keep drawing.
void TestRenderProxy::failedCompileIsAClearError()
{
    BrokenRender broken;
    capturedCriticals.clear();
    QtMessageHandler previous = qInstallMessageHandler(captureCriticals);
    broken.init();
    // Restored before the first check. A failing check returns from the function at once and would
    // otherwise leave the capturing handler installed for the tests that follow.
    qInstallMessageHandler(previous);

    QVERIFY(!broken.isReady());
    QVERIFY(!broken.buildErrors().isEmpty());
    const QString first = broken.buildErrors().first();
    QVERIFY2(first.contains("brokenForTest") && first.contains("undefinedScale"), qPrintable(first));
    QVERIFY(!capturedCriticals.isEmpty());
    QVERIFY2(capturedCriticals.first().contains("undefinedScale"), qPrintable(capturedCriticals.first()));

    RenderProxy* proxy = RenderProxy::getInstance();
    // The registry gets a pointer to a local object, so it is taken out right after the errors are
    // collected and before a check can return early.
    proxy->renders.push_back(&broken);
    const QStringList errors = proxy->shaderErrors();
    proxy->renders.pop_back();
    // Exactly one error also shows that the other renderers report none.
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.first().contains("brokenForTest"));

    scene::topCamera(50);
    gl.bindTarget();
    proxy->getRenderByName("model")->prepareTarget();
    // The reference picture, taken before the broken renderer touches anything.
    const QImage before = gl.grab();
    QOpenGLFunctions* f = gl.context.functions();
    // glGetError() reports one error at a time and clears it, so the loop empties what earlier
    // calls left. Otherwise an old error would be blamed on the broken renderer.
    while (f->glGetError() != GL_NO_ERROR) {
    }
    const float triangle[9] = {-20, -20, 0, 20, -20, 0, 0, 20, 0};
    broken.bind(nullptr);
    broken.setDat(0, triangle, 9);
    broken.draw();
    broken.release();
    QCOMPARE(f->glGetError(), GLenum(GL_NO_ERROR));
    QCOMPARE(gl.grab(), before);

    RenderBase* model = proxy->getRenderByName("model");
    model->bind(nullptr);
    // The same triangle in the layout for type 1: each corner is its position followed by 0, 0, 1,
    // which makes 18 floats in place of 9.
    const float lit[18] = {-20, -20, 0, 0, 0, 1, 20, -20, 0, 0, 0, 1, 0, 20, 0, 0, 0, 1};
    model->setDat(1, lit, 18);
    model->draw();
    model->release();
    // Shows that the triangle lies in view. Without this, the unchanged picture above could just
    // mean that nothing was visible there.
    QVERIFY(gl.grab() != before);
}

VOLMIRAX_GL_TEST_MAIN(TestRenderProxy)
#include "tst_RenderProxy.moc"
