#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTest>

#include <memory>

#include "view/PendingPressEvents.h"
#include "view/WindowOpPara.h"

namespace {

// An item that takes the keyboard on a press, as the 3D view and a field do,
// and writes down what reaches it. The first holds its presses for their pick.
class RecordingItem : public QQuickItem
{
public:
    RecordingItem(const QString& name, QStringList& log, bool waitsForPick, QQuickItem* parent)
        : QQuickItem(parent)
        , name_(name)
        , log_(log)
    {
        setAcceptedMouseButtons(Qt::LeftButton);
        if (waitsForPick)
            pending.reset(new PendingPressEvents(this));
    }
    std::unique_ptr<PendingPressEvents> pending;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (pending && pending->hold(event))
            return;
        forceActiveFocus();
        log_ << name_ + QStringLiteral(" press");
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (pending && pending->hold(event))
            return;
    }
    void keyPressEvent(QKeyEvent* event) override { log_ << name_ + QStringLiteral(" key ") + event->text(); }

private:
    QString name_;
    QStringList& log_;
};

} // namespace

// A click on the 3D view waits for the pick of its own place. What the user
// did after it, anywhere in the window, waits behind it and then happens in
// the order it was done.
class TestPendingPressEvents : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void laterInputWaitsBehindAHeldPress();
    void nothingWaitsWithoutAHeldPress();

private:
    void clickOn_(const QQuickItem* item);

    std::unique_ptr<QQuickWindow> window;
    QStringList log;
    RecordingItem* view = nullptr;
    RecordingItem* field = nullptr;
};

void TestPendingPressEvents::init()
{
    log.clear();
    window.reset(new QQuickWindow);
    window->resize(200, 100);
    view = new RecordingItem(QStringLiteral("view"), log, true, window->contentItem());
    view->setSize(QSizeF(100, 100));
    field = new RecordingItem(QStringLiteral("field"), log, false, window->contentItem());
    field->setPosition(QPointF(100, 0));
    field->setSize(QSizeF(100, 100));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    WindowOpPara* state = WindowOpPara::getInstance();
    state->isSupportMode = false;
    // The frames pick somewhere else than where the click lands.
    state->hoverPickRunning = true;
    state->hoverPickedAt = QPointF(-1, -1);
}

void TestPendingPressEvents::cleanup()
{
    WindowOpPara::getInstance()->hoverPickRunning = false;
    window.reset();
}

void TestPendingPressEvents::clickOn_(const QQuickItem* item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void TestPendingPressEvents::laterInputWaitsBehindAHeldPress()
{
    clickOn_(view);
    clickOn_(field);
    QTest::keyClick(window.get(), Qt::Key_7, Qt::NoModifier);
    view->pending->runInOrder([this] { log << QStringLiteral("shortcut"); });
    QVERIFY(view->pending->holding());
    QCOMPARE(log, QStringList());
    // The frame picked where the click landed.
    WindowOpPara::getInstance()->hoverPickedAt = QPointF(view->width() / 2, view->height() / 2);
    view->pending->pickArrived();
    QCOMPARE(log, (QStringList{"view press", "field press", "field key 7", "shortcut"}));
    QVERIFY(field->hasActiveFocus());
    QVERIFY(!view->pending->holding());
}

void TestPendingPressEvents::nothingWaitsWithoutAHeldPress()
{
    clickOn_(field);
    QTest::keyClick(window.get(), Qt::Key_7, Qt::NoModifier);
    view->pending->runInOrder([this] { log << QStringLiteral("shortcut"); });
    QCOMPARE(log, (QStringList{"field press", "field key 7", "shortcut"}));
}

QTEST_MAIN(TestPendingPressEvents)
#include "tst_PendingPressEvents.moc"
