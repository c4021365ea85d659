/*
 * Stores settings as text in the ConfigSet singleton, then checks that the WindowOpPara singleton
 * took its starting values from them. Qt Test runs initTestCase before the other slots, so the
 * settings are in place by the time a test calls getInstance. The tests share that one instance,
 * so what one of them changes is still changed for the next.
 */
#include <QTemporaryDir>
#include <QTest>

#include "settings/ConfigSet.h"
#include "view/WindowOpPara.h"

// The view state reads the camera, the window size, the preview colours and
// the last file from the settings when it is made.
class TestWindowOpParaSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void storedCameraIsRead();
    void zeroPerspectiveMeansOrthographic();
    void storedColoursAreReadAsHex();
    void lastFileGivesTheFolder();

private:
    QTemporaryDir folder;
};

// Written before anything makes the view state.
void TestWindowOpParaSettings::initTestCase()
{
    QVERIFY(folder.isValid());
    ConfigSet* settings = ConfigSet::getInstance();
    settings->setGlobalConfParaS("m_xRot", "-45.5");
    settings->setGlobalConfParaS("m_yRot", "10");
    settings->setGlobalConfParaS("m_zRot", "200");
    settings->setGlobalConfParaS("m_x_distance", "7");
    settings->setGlobalConfParaS("m_y_distance", "-8");
    settings->setGlobalConfParaS("m_z_distance", "-512");
    settings->setGlobalConfParaS("perspective", "0.0");
    settings->setGlobalConfParaS("applicationWidth", "1600");
    settings->setGlobalConfParaS("applicationHeight", "1000");
    // Neither colour has a prefix or leading zeros. In base 16, ff is 255, or 0x0000ff, so only
    // the blue channel is set; as a decimal it would not be a number at all.
    settings->setGlobalConfParaS("previewBgColor", "0");
    settings->setGlobalConfParaS("previewFgColor", "ff");
    settings->setGlobalConfParaS("lastFileName", folder.filePath("part.stl"));
}

void TestWindowOpParaSettings::storedCameraIsRead()
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    QCOMPARE(view->xRot, -45.5f);
    QCOMPARE(view->yRot, 10.0f);
    QCOMPARE(view->zRot, 200.0f);
    QCOMPARE(view->panX, 7.0f);
    QCOMPARE(view->panY, -8.0f);
    QCOMPARE(view->viewDistance, -512.0f);
    QCOMPARE(view->applicationWidth, 1600);
    QCOMPARE(view->applicationHeight, 1000);
}

void TestWindowOpParaSettings::zeroPerspectiveMeansOrthographic()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    QVERIFY(!view->get_perspective());
    // The viewport is set before the matrix is updated because the expected corner depends on its
    // shape: 1000 by 500 is a ratio of 2, so a half-width of 512 goes with a half-height of 512 /
    // 2 = 256.
    view->setViewport(QSize(1000, 500), QSize(1000, 500));
    view->updateViewMatrix(false);
    // The distance is the half-width: x from -512 to 512, y from -256 to 256.
    QCOMPARE(view->projectionMatrix.map(QVector3D(512, 256, 0)).toVector2D(), QVector2D(1, 1));
}

void TestWindowOpParaSettings::storedColoursAreReadAsHex()
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    QCOMPARE(view->bgColor, QColor(0, 0, 0));
    QCOMPARE(view->fgColor, QColor(0, 0, 255));
}

void TestWindowOpParaSettings::lastFileGivesTheFolder()
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    QCOMPARE(view->lastFilePath, folder.filePath("part.stl"));
    // The expected folder goes through QFileInfo so that an absolute path is compared.
    QCOMPARE(view->lastFileFolder(), QFileInfo(folder.path()).absoluteFilePath());
}

QTEST_MAIN(TestWindowOpParaSettings)
#include "tst_WindowOpParaSettings.moc"
