#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "settings/ConfigSet.h"
#include "support/GlScene.h"
#include "support/RendererChecks.h"
#include "view/OpenGLEnv.h"
#include "view/render/OpenGlHelper.h"
#include "view/render/RenderProxy.h"

// Every GLSL dialect the environment can choose, on a context of the
// version that leads to it: the probe's choice, every renderer compiled,
// and every renderer drawing and picking right. The environment probes once
// per process, so each path runs in a child process of this test, on a
// context whose version the driver is told to report.
class TestGlslPaths : public QObject
{
    Q_OBJECT
private slots:
    void everyPathCompilesAndDraws_data();
    void everyPathCompilesAndDraws();
    // The child's part: skipped unless started by the test above.
    void runOnThisContext();
};

void TestGlslPaths::everyPathCompilesAndDraws_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("driverVersion");
    QTest::addColumn<QString>("driverExtensions");
    QTest::addColumn<bool>("forceCompatibility");
    // Expected: GLSL version text, 1.30 keywords kept, GL_EXT_gpu_shader4,
    // vertex ids as an attribute, geometry shaders.
    QTest::addColumn<QString>("expected");

    QTest::newRow("4.5 core: GLSL 4.50, geometry shaders")
        << "xcb" << "core:4.5" << QString() << QString() << false << "450 core - - geometry";
    QTest::newRow("4.5 core, compatibility setting: no geometry shaders")
        << "xcb" << "core:4.5" << QString() << QString() << true << "450 core - - -";
    QTest::newRow("4.0 core: GLSL 4.00 keeps the precision block")
        << "xcb" << "core:4.0" << "4.0" << QString() << false << "400 core - - geometry";
    QTest::newRow("3.3 core: too early for geometry shaders")
        << "xcb" << "core:3.3" << "3.3" << QString() << false << "330 core - - -";
    QTest::newRow("3.0 compatibility: GLSL 1.30 as written")
        << "xcb" << "compat:3.0" << "3.0COMPAT" << QString() << false << "130 core - - -";
    QTest::newRow("2.1 with GL_EXT_gpu_shader4: GLSL 1.20 with the extension")
        << "offscreen" << "compat:2.1" << "2.1" << QString() << false << "120 - ext - -";
    QTest::newRow("2.1 without the extension: vertex ids as an attribute")
        << "offscreen" << "compat:2.1" << "2.1" << "-GL_EXT_gpu_shader4" << false << "120 - - legacy -";
    QTest::newRow("1.5: no version compiles, shaders go without a version line")
        << "offscreen" << "compat:1.5" << "1.5" << "-GL_EXT_gpu_shader4" << false << "none - - legacy -";
}

void TestGlslPaths::everyPathCompilesAndDraws()
{
    QFETCH(QString, platform);
    QFETCH(QString, context);
    QFETCH(QString, driverVersion);
    QFETCH(QString, driverExtensions);
    QFETCH(bool, forceCompatibility);
    QFETCH(QString, expected);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VOLMIRAX_GLSL_PATH_CHILD", expected);
    environment.insert("VOLMIRAX_TEST_GL", context);
    environment.insert("QT_QPA_PLATFORM", platform);
    environment.insert("VOLMIRAX_FORCE_COMPATIBILITY", forceCompatibility ? "1" : "0");
    environment.remove("MESA_GL_VERSION_OVERRIDE");
    environment.remove("MESA_EXTENSION_OVERRIDE");
    if (!driverVersion.isEmpty())
        environment.insert("MESA_GL_VERSION_OVERRIDE", driverVersion);
    if (!driverExtensions.isEmpty())
        environment.insert("MESA_EXTENSION_OVERRIDE", driverExtensions);
    if (platform == QLatin1String("offscreen")) {
        // Qt's offscreen platform never frees its screen, and its allocation
        // stacks are too short for a suppression to name the plugin (full
        // stacks make the software GL driver far too slow). The rows on the
        // xcb platform run the same code with the leak check on; other
        // builds ignore the option.
        const QString options = environment.value("ASAN_OPTIONS");
        environment.insert("ASAN_OPTIONS", options + (options.isEmpty() ? "" : ":") + "detect_leaks=0");
    }
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"runOnThisContext"});
    QVERIFY(child.waitForStarted());
    const bool finished = child.waitForFinished(300000);
    if (!finished)
        child.kill();
    const QByteArray output = child.readAll();
    QVERIFY2(finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             output.constData());
    QVERIFY2(output.contains("PASS   : TestGlslPaths::runOnThisContext()"), output.constData());
}

void TestGlslPaths::runOnThisContext()
{
    const QStringList expected = qEnvironmentVariable("VOLMIRAX_GLSL_PATH_CHILD").split(' ');
    if (expected.size() != 5)
        QSKIP("runs in the child processes of everyPathCompilesAndDraws");
    if (qEnvironmentVariable("VOLMIRAX_FORCE_COMPATIBILITY") == "1")
        ConfigSet::getInstance()->setGlobalConfParaF("bForceGraphicsCompatibility", 1);

    GlScene gl;
    QVERIFY(gl.create());
    OpenGLEnv* env = OpenGLEnv::getInstance();
    const OpenGlHelper* versions = env->shaderVersions;
    QVERIFY(env->isUsable());
    QCOMPARE(versions->glslVersion(), expected[0] == "none" ? QString() : expected[0]);
    QCOMPARE(versions->glslCore(), expected[1] == "core");
    QCOMPARE(versions->extGpuShader4(), expected[2] == "ext");
    QCOMPARE(env->legacyGlsl, expected[3] == "legacy");
    QCOMPARE(env->useGeometryShaders, expected[4] == "geometry");

    const QStringList errors = RenderProxy::getInstance()->shaderErrors();
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    // A geometry program that failed would have switched the path off.
    QCOMPARE(env->useGeometryShaders, expected[4] == "geometry");

    QStringList failures;
    for (const checks::NamedCheck& check : checks::all()) {
        const QString failure = check.run(gl);
        if (!failure.isEmpty())
            failures << QString("%1: %2").arg(check.name, failure);
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
}

VOLMIRAX_GL_TEST_MAIN(TestGlslPaths)
#include "tst_GlslPaths.moc"
