#include <QTest>

#include "supportmode/SupportSet.h"
#include "view/WindowOpPara.h"

// The window's mouse signals only queue event codes for the render pass.
class TestSupportMouseQueue : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void repeatedEventsCollapse_data();
    void repeatedEventsCollapse();
    void pressKeepsButtonAndModifiers();
    void drainEmptiesTheQueue();
};

void TestSupportMouseQueue::cleanup()
{
    SupportSet::getInstance()->mouseQueue.clear();
}

void TestSupportMouseQueue::repeatedEventsCollapse_data()
{
    QTest::addColumn<QString>("events");
    QTest::addColumn<QByteArray>("queued");
    QTest::newRow("drag") << "press move move release" << QByteArray("\x02\x03\x05");
    QTest::newRow("two presses") << "press press" << QByteArray("\x02");
    QTest::newRow("hover between clicks") << "hover hover press release hover" << QByteArray("\x04\x02\x05\x04");
    QTest::newRow("double click") << "press release double" << QByteArray("\x02\x05\x01");
}

void TestSupportMouseQueue::repeatedEventsCollapse()
{
    QFETCH(QString, events);
    QFETCH(QByteArray, queued);
    WindowOpPara* view = WindowOpPara::getInstance();
    SupportSet::getInstance(); // connected to the window's signals
    for (const QString& event : events.split(' ')) {
        if (event == "press")
            emit view->mouseLeftPress_Sig(Qt::LeftButton, Qt::NoModifier);
        else if (event == "move")
            emit view->mouseLeftPressMove_Sig(Qt::LeftButton, Qt::ShiftModifier);
        else if (event == "release")
            emit view->mouseLeftRelease_Sig(Qt::LeftButton, Qt::NoModifier);
        else if (event == "hover")
            emit view->mouseLeftReleaseMove_Sig();
        else
            emit view->mouseDoubleClick_Sig();
    }
    const std::vector<uint8_t>& queue = SupportSet::getInstance()->mouseQueue;
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(queue.data()), int(queue.size())), queued);
}

void TestSupportMouseQueue::pressKeepsButtonAndModifiers()
{
    SupportSet* editor = SupportSet::getInstance();
    editor->OnLeftMousePress(Qt::LeftButton, Qt::ControlModifier);
    QCOMPARE(editor->pressButton, int(Qt::LeftButton));
    QCOMPARE(editor->mouseModifiers, int(Qt::ControlModifier));
    QVERIFY(!editor->OnWheelEvent(120));
}

void TestSupportMouseQueue::drainEmptiesTheQueue()
{
    SupportSet* editor = SupportSet::getInstance();
    editor->OnLeftMousePress(Qt::LeftButton, Qt::NoModifier);
    editor->OnLeftMouseRelease(Qt::LeftButton, Qt::NoModifier);
    // Outside support mode a press adds nothing; the release ends it.
    editor->processQueuedMouseEvents();
    QVERIFY(editor->mouseQueue.empty());
    QVERIFY(!editor->pressActive);
}

QTEST_MAIN(TestSupportMouseQueue)
#include "tst_SupportMouseQueue.moc"
