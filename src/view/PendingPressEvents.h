#pragma once

#include <QEvent>
#include <QPoint>
#include <QPointF>
#include <QTimer>

#include <deque>

class QInputEvent;
class QQuickItem;

// The mouse input of the 3D view while a press waits for the pick of its own
// position. The render pass picks under the mouse once a frame and the press
// handlers act on that pick: a press where the last completed pick did not
// look is held until the pick of its position has come back, so that on a
// slow machine a click selects what was under the pointer when it happened.
// The events the item gets after a held press wait with it. Once the pick is
// in they go back through the window in their order, so that an overlay the
// press opened, or a new mouse grabber, gets what it would have got.
// GUI thread.
class PendingPressEvents
{
public:
    explicit PendingPressEvents(QQuickItem* item);

    // True when the event was held: the item leaves it (accepted).
    bool hold(QInputEvent* event);
    // The render pass completed a pick it was asked for: what waits goes.
    void pickArrived();
    bool holding() const { return waiting_ || !held_.empty(); }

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
    };

    bool needsPick_(const QInputEvent* event) const;
    bool copy_(const QInputEvent* event, Input& out) const;
    void askPickAt_(const QPointF& position);
    // Hands the held events to the window until one waits for a pick again.
    void release_();
    void deliver_(const Input& input);

    QQuickItem* item_;
    std::deque<Input> held_;
    bool waiting_ = false;
    // Set while the events go on without their pick, which did not come.
    bool givingUp_ = false;
    // A press never waits longer than this for its pick (a window that
    // draws no frame).
    QTimer giveUp_;
};
