#include <QTest>

#include "app/IconContainerManage.h"
#include "common/IsolatedHome.h"
#include "core/ViewStatePort.h"
#include "scene/AreaSelectData.h"
#include "scene/WindowOpHub.h"
#include "ui/CommandContainerPort.h"
#include "view/WindowOpPara.h"
#include "view/render/AreaSelectPick.h"

// The feature layers reach the window's objects only through the hub and the
// ports that start-up installs: each must be the window's own object, so that
// what a tool sends or asks arrives where the window shows it.
class TestPortWiring : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void lowerLayersReachTheWindowsObjects();
    void progressOfAToolReachesTheWindowsProperties_data();
    void progressOfAToolReachesTheWindowsProperties();

private:
    IsolatedHome home;
};

void TestPortWiring::initTestCase()
{
    QVERIFY(home.isValid());
}

void TestPortWiring::lowerLayersReachTheWindowsObjects()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    QCOMPARE(WindowOpHub::getInstance(), static_cast<WindowOpHub*>(view));
    QCOMPARE(ViewStatePort::instance(), static_cast<ViewStatePort*>(view));
    // The area selection has the view's pick pass, or no shape would select.
    QVERIFY(AreaSelectPick::getInstance());
    QCOMPARE(static_cast<AreaSelectData*>(AreaSelectPick::getInstance()), AreaSelectData::getInstance());
    QCOMPARE(CommandContainerPort::instance(), static_cast<CommandContainerPort*>(IconContainerManage::getInstance()));
}

void TestPortWiring::progressOfAToolReachesTheWindowsProperties_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("value");
    QTest::addColumn<double>("shownValue");
    QTest::newRow("fraction") << "Slicing" << 0.25f << 0.25;
    QTest::newRow("percent") << "Sending" << 40.0f << 0.4;
}

// QML reads the progress line from the window's view state under the names
// it always had.
void TestPortWiring::progressOfAToolReachesTheWindowsProperties()
{
    QFETCH(QString, text);
    QFETCH(float, value);
    QFETCH(double, shownValue);
    WindowOpHub* hub = WindowOpHub::getInstance();
    hub->setProgressText(text);
    hub->setProgressValue(value);
    const QObject* view = WindowOpPara::getInstance();
    QCOMPARE(view->property("progressText").toString(), text);
    QVERIFY(qAbs(view->property("progressVal").toDouble() - shownValue) < 1e-6);
    hub->clearProgress();
    QCOMPARE(view->property("progressText").toString(), QString());
}

QTEST_MAIN(TestPortWiring)
#include "tst_PortWiring.moc"
