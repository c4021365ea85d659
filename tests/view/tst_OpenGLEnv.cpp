#include <QRegularExpression>
#include <QTest>

#include "view/OpenGLEnv.h"
#include "view/render/RenderProxy.h"

namespace {
QStringList fatalMessages;
void captureFatal(const QString& text)
{
    fatalMessages << text;
}
} // namespace

// An environment made where no context is current cannot draw: it says so
// through the fatal-message handler, and the registry then holds nothing,
// so every pass finds no renderer instead of calling into a missing driver.
class TestOpenGLEnv : public QObject
{
    Q_OBJECT
private slots:
    void withoutAContextNothingDraws();
};

void TestOpenGLEnv::withoutAContextNothingDraws()
{
    OpenGLEnv::setFatalMessageHandler(captureFatal);
    OpenGLEnv* env = OpenGLEnv::getInstance();
    QVERIFY(!env->isUsable());
    QCOMPARE(fatalMessages.size(), 1);
    QVERIFY(fatalMessages.first().contains("OpenGL 2.0 or higher is needed"));
    QVERIFY(RenderProxy::getInstance()->renders.empty());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("RenderProxy::getRenderByName"));
    QVERIFY(!RenderProxy::getInstance()->getRenderByName("model"));
}

QTEST_GUILESS_MAIN(TestOpenGLEnv)
#include "tst_OpenGLEnv.moc"
