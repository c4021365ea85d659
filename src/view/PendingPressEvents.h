#pragma once

#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>

class QInputEvent;
class QQuickItem;

// The mouse input of the 3D view while a press waits for the pick of its own
// position. The render pass picks under the mouse once a frame and the press
// handlers act on that pick: a press where the last completed pick did not
// look is held until the pick of its position has come back, so that on a
// slow machine a click selects what was under the pointer when it happened.
// What the window gets after a held press waits with it: the clicks, wheel
// turns and keys for any item, so that a click into a field and the typing
// that follows it do not overtake the press (which takes the keyboard focus
// and changes the selection). Once the pick is in they go back through the
// window in their order, so that an overlay the press opened, or a new mouse
// grabber, gets what it would have got.
// GUI thread.
class PendingPressEvents : public QObject
{
public:
    explicit PendingPressEvents(QQuickItem* item);

    // True when the event was held: the item leaves it (accepted).
    bool hold(QInputEvent* event);
    // The render pass completed a pick it was asked for: what waits goes.
    void pickArrived();
    bool holding() const { return waiting_ || !held_.empty(); }
    // Runs `action` now, or after the input held before it. Keyboard
    // shortcuts act outside the window's own event delivery and come
    // through here to keep their place behind a held press.
    void runInOrder(std::function<void()> action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One event as the window got it, in window coordinates.
    struct Input
    {
        QEvent::Type type = QEvent::None;
        QPointF windowPos;
        QPointF screenPos;
        Qt::MouseButton button = Qt::NoButton;
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers modifiers;
        QPoint pixelDelta;
        QPoint angleDelta;
        Qt::ScrollPhase phase = Qt::NoScrollPhase;
        bool inverted = false;
        ulong timestamp = 0;
        int key = 0;
        QString text;
        bool autoRepeat = false;
        ushort count = 1;
        // Set for work queued by runInOrder: no event of its own.
        std::function<void()> action;
    };

    bool needsPick_(const QInputEvent* event) const;
    bool copy_(const QInputEvent* event, Input& out) const;
    void watchWindow_();
    void askPickAt_(const QPointF& position);
    // Hands the held events to the window until one waits for a pick again.
    void release_();
    void deliver_(const Input& input);

    QQuickItem* item_;
    std::deque<Input> held_;
    bool waiting_ = false;
    // Set while the events go on without their pick, which did not come.
    bool givingUp_ = false;
    // Set while held events go back through the window.
    bool replaying_ = false;
    QObject* watchedWindow_ = nullptr;
    // A press never waits longer than this for its pick (a window that
    // draws no frame).
    QTimer giveUp_;
};
