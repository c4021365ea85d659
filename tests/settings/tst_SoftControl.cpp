#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "settings/SoftControl.h"

// Stands in for the main window controller: counts close requests.
class FakeWindow : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void tryToClose() { ++closeRequests; }
    int closeRequests = 0;
signals:
    void requestClose();
};

// The control is one per process and is never bound to the application
// here, so its destructor (which would start the program again) never runs.
class TestSoftControl : public QObject
{
    Q_OBJECT
private slots:
    void flagSetFromOutsideDoesNotRestart();
    void closeAsksTheWindowOnce();
    void windowCloseEndsTheEventLoop();

private:
    FakeWindow window;
};

void TestSoftControl::flagSetFromOutsideDoesNotRestart()
{
    SoftControl* control = SoftControl::getInstance();
    control->setWindow(&window);
    control->setIsSoftwareClose(true);
    control->close();
    QVERIFY(!control->getRestartOnExit());
    QCOMPARE(window.closeRequests, 0);
    control->setIsSoftwareClose(false);
}

void TestSoftControl::closeAsksTheWindowOnce()
{
    SoftControl* control = SoftControl::getInstance();
    QSignalSpy notified(control, &SoftControl::isSoftwareClose_Notify);
    control->close();
    control->close();
    QCOMPARE(notified.count(), 1);
    QCOMPARE(window.closeRequests, 1);
    QVERIFY(control->getIsSoftwareClose());
    QVERIFY(control->getRestartOnExit());
}

void TestSoftControl::windowCloseEndsTheEventLoop()
{
    QEventLoop loop;
    bool timedOut = false;
    QTimer::singleShot(0, &window, &FakeWindow::requestClose);
    QTimer::singleShot(5000, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    loop.exec();
    QVERIFY(!timedOut);
}

QTEST_GUILESS_MAIN(TestSoftControl)
#include "tst_SoftControl.moc"
