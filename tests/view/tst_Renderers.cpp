#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include "support/GlScene.h"
#include "support/RendererChecks.h"
#include "view/render/RenderProxy.h"

// Every renderer draws what it is given (judged by pixels and pick ids) on
// the default context; the shader-path test repeats these checks on every
// GLSL dialect the environment can choose.
class TestRenderers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void drawsWhatItIsGiven_data();
    void drawsWhatItIsGiven();

private:
    GlScene gl;
};

void TestRenderers::initTestCase()
{
    QVERIFY(gl.create());
    const QStringList errors = RenderProxy::getInstance()->shaderErrors();
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
}

void TestRenderers::drawsWhatItIsGiven_data()
{
    QTest::addColumn<int>("check");
    for (size_t i = 0; i < checks::all().size(); ++i)
        QTest::newRow(checks::all()[i].name) << int(i);
}

void TestRenderers::drawsWhatItIsGiven()
{
    QFETCH(int, check);
    const QString failure = checks::all()[size_t(check)].run(gl);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

VOLMIRAX_GL_TEST_MAIN(TestRenderers)
#include "tst_Renderers.moc"
