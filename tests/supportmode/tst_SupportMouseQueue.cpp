/*
 * Feeds the support editor's queue of mouse events by emitting the view's signals or calling the
 * editor directly, with no window shown, then reads back the queued codes, the picks asked for
 * while the queue is drained, and the area points that a press drops or keeps. The editor and the
 * view are singletons, so what one case sets is still there in the next. cleanup() empties only
 * the queue; cases that set the mode, the state or the hover flags reset them before their last
 * comparison, because a failing QCOMPARE returns at once.
 */
#include <QTest>

#include "scene/AreaSelectData.h"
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
    void eachEventIsPickedWhereItHappened();
    void pressIsOnAModelByThePickWhereItLanded_data();
    void pressIsOnAModelByThePickWhereItLanded();
    void areaPointsGoOnAPressBesideTheModels_data();
    void areaPointsGoOnAPressBesideTheModels();
    void areaPointsGoWhenPointsCannotBePicked_data();
    void areaPointsGoWhenPointsCannotBePicked();
};

namespace {
// The buffer index is read on each call, so this gives the set that is current at that moment.
// Call it again after code that may switch pointBuffer instead of keeping the reference.
std::unordered_set<int>& areaPoints()
{
    AreaSelectData* selection = AreaSelectData::getInstance();
    return selection->pointSets[selection->pointBuffer];
}
} // namespace

void TestSupportMouseQueue::cleanup()
{
    SupportSet::getInstance()->mouseQueue.clear();
}

void TestSupportMouseQueue::repeatedEventsCollapse_data()
{
    // Each row gives the events in words and the codes left in the queue. None of the codes is 0,
    // which QByteArray would take as the end of the literal.
    QTest::addColumn<QString>("events");
    QTest::addColumn<QByteArray>("queued");
    QTest::newRow("drag") << "press move move release" << QByteArray("\x02\x03\x05");
    QTest::newRow("two presses") << "press press" << QByteArray("\x02");
    // Only neighbours of the same kind merge: the first two hovers leave one 4, but the hover
    // after the release is queued again because a 5 stands before it.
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
    // The entries also carry more than a code, but the rows speak of kind and order alone, so only
    // the codes are gathered.
    QByteArray codes;
    for (const SupportSet::QueuedMouseEvent& entry : SupportSet::getInstance()->mouseQueue)
        codes.append(char(entry.code));
    QCOMPARE(codes, queued);
}

void TestSupportMouseQueue::pressKeepsButtonAndModifiers()
{
    SupportSet* editor = SupportSet::getInstance();
    editor->OnLeftMousePress(Qt::LeftButton, Qt::ControlModifier);
    // The press stores both values when it is queued, before any drain, so they can be read here
    // without processing the queue.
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

// The mouse moved on before the frame: the press acts on a pick made where
// it happened, and the frame ends with the pick under the mouse.
void TestSupportMouseQueue::eachEventIsPickedWhereItHappened()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    SupportSet* editor = SupportSet::getInstance();
    const QPointF pressedAt(10, 20), movedTo(30, 40);
    // The signals carry no position. An entry takes its place from mousePos at the time of the
    // emit, so mousePos has to be set first.
    view->mousePos = pressedAt;
    emit view->mouseLeftPress_Sig(Qt::LeftButton, Qt::NoModifier);
    emit view->mouseLeftRelease_Sig(Qt::LeftButton, Qt::NoModifier);
    view->mousePos = movedTo;
    emit view->mouseLeftReleaseMove_Sig();
    view->hoverPickedAt = movedTo;
    QVector<QPointF> picks;
    // Stands in for the render pass's pick and notes each place it is asked to look at. It moves
    // mousePos and hoverPickedAt as a real pick there would.
    editor->processQueuedMouseEvents([&](const QPointF& at) {
        picks << at;
        view->mousePos = at;
        view->hoverPickedAt = at;
    });
    // Three entries give four picks: press and release at (10, 20), the hover at (30, 40), then
    // the closing pick at (30, 40) for the mouse itself.
    QCOMPARE(picks, (QVector<QPointF>{pressedAt, pressedAt, movedTo, movedTo}));
    QCOMPARE(view->mousePos, movedTo);
    QVERIFY(editor->mouseQueue.empty());
}

void TestSupportMouseQueue::pressIsOnAModelByThePickWhereItLanded_data()
{
    QTest::addColumn<bool>("pickedThereAlready");
    QTest::addColumn<bool>("overModel");
    // The mouse moved and pressed between two frames: the window's press
    // saw the pick of the mouse's earlier place, and the frame's hover pick
    // has since looked where the press landed.
    QTest::newRow("onto a model, hover pick there") << true << true;
    QTest::newRow("off a model, hover pick there") << true << false;
    QTest::newRow("onto a model, picked again for the press") << false << true;
    QTest::newRow("off a model, picked again for the press") << false << false;
}

void TestSupportMouseQueue::pressIsOnAModelByThePickWhereItLanded()
{
    QFETCH(bool, pickedThereAlready);
    QFETCH(bool, overModel);
    WindowOpPara* view = WindowOpPara::getInstance();
    SupportSet* editor = SupportSet::getInstance();
    const QPointF earlier(5, 5), pressedAt(60, 70);
    // What the window's press decided from the earlier pick.
    view->dragOnModel = !overModel;
    view->hoverPickedAt = pickedThereAlready ? pressedAt : earlier;
    view->isHoverModel = pickedThereAlready ? overModel : !overModel;
    view->mousePos = pressedAt;
    emit view->mouseLeftPress_Sig(Qt::LeftButton, Qt::NoModifier);
    // As the render pass: no new pick where the last one looked.
    editor->processQueuedMouseEvents([&](const QPointF& at) {
        if (view->hoverPickedAt == at)
            return;
        view->hoverPickedAt = at;
        view->isHoverModel = overModel;
    });
    // Copied out first, since the flags are reset before the comparison can leave the function.
    const bool onModel = view->dragOnModel;
    view->dragOnModel = false;
    view->isHoverModel = false;
    editor->pressActive = false;
    QCOMPARE(onModel, overModel);
}

void TestSupportMouseQueue::areaPointsGoOnAPressBesideTheModels_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("supportMode");
    QTest::addColumn<bool>("hovered");
    // True when the press must empty the area points. The rows differ from a plain left press
    // beside the models in one respect at a time: state, button, Ctrl, hover or mode.
    QTest::addColumn<bool>("dropped");
    QTest::newRow("add, plain press beside") << "add" << int(Qt::LeftButton) << 0 << true << false << true;
    QTest::newRow("delete, plain press beside") << "delete" << int(Qt::LeftButton) << 0 << true << false << true;
    QTest::newRow("edit, plain press beside") << "edit" << int(Qt::LeftButton) << 0 << true << false << true;
    QTest::newRow("right press beside") << "add" << int(Qt::RightButton) << 0 << true << false << true;
    QTest::newRow("Ctrl press beside starts a shape")
        << "add" << int(Qt::LeftButton) << int(Qt::ControlModifier) << true << false << false;
    QTest::newRow("press on a model") << "add" << int(Qt::LeftButton) << 0 << true << true << false;
    QTest::newRow("outside support mode") << "add" << int(Qt::LeftButton) << 0 << false << false << false;
}

void TestSupportMouseQueue::areaPointsGoOnAPressBesideTheModels()
{
    QFETCH(QString, state);
    QFETCH(int, button);
    QFETCH(int, modifiers);
    QFETCH(bool, supportMode);
    QFETCH(bool, hovered);
    QFETCH(bool, dropped);
    SupportSet* editor = SupportSet::getInstance();
    WindowOpPara* view = WindowOpPara::getInstance();
    editor->state = state;
    view->isSupportMode = supportMode;
    view->isHoverModel = hovered;
    // Over a model but not pressed on it: the press itself adds nothing.
    view->dragOnModel = false;
    areaPoints() = {1, 2, 3};
    // OnLeftMousePress() is not called here, so the button and modifiers it would store are filled
    // in by hand for the delayed half of the press.
    editor->pressButton = button;
    editor->mouseModifiers = modifiers;
    editor->OnLeftMousePress_delay();
    const bool empty = areaPoints().empty();
    editor->state = QStringLiteral("add");
    view->isSupportMode = false;
    view->isHoverModel = false;
    areaPoints().clear();
    QCOMPARE(empty, dropped);
}

void TestSupportMouseQueue::areaPointsGoWhenPointsCannotBePicked_data()
{
    // Switching to "delete" or "edit" must empty the points, while switching to "add" must keep
    // them.
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("dropped");
    QTest::newRow("to delete") << "delete" << true;
    QTest::newRow("to edit") << "edit" << true;
    QTest::newRow("back to add") << "add" << false;
}

void TestSupportMouseQueue::areaPointsGoWhenPointsCannotBePicked()
{
    QFETCH(QString, state);
    QFETCH(bool, dropped);
    SupportSet* editor = SupportSet::getInstance();
    areaPoints() = {4, 5};
    editor->setCurrentSupportStatus(state);
    // Read before the switch back to "add" and the clear below, which would hide what the tested
    // switch did.
    const bool empty = areaPoints().empty();
    editor->setCurrentSupportStatus(QStringLiteral("add"));
    areaPoints().clear();
    QCOMPARE(empty, dropped);
}

QTEST_MAIN(TestSupportMouseQueue)
#include "tst_SupportMouseQueue.moc"
