#pragma once

#include <QPointF>

#include <deque>
#include <functional>
#include <memory>

class QInputEvent;

// The mouse events of the 3D view, held back while handling them would use
// a stale hover pick. The render pass picks what lies under the mouse once a
// frame and the press handlers act on that pick, so a press where the last
// completed pick did not look waits until the pick of its own position has
// come back: on a slow machine a click selects what was under the pointer
// when it happened. The events after a held press wait with it and keep
// their order. GUI thread.
class HeldMouseEvents
{
public:
    // dispatch handles an event as if it had just arrived.
    explicit HeldMouseEvents(std::function<void(QInputEvent*)> dispatch);
    ~HeldMouseEvents();

    // True when the event was held: a copy waits, and the caller leaves it.
    bool hold(QInputEvent* event);
    // The render pass completed a hover pick: hands on what may go now.
    void pickArrived();
    bool holding() const { return waiting_ || !held_.empty(); }

private:
    // Whether the render pass picks at all; without it nothing is held.
    static bool picking_();
    // Whether the last completed hover pick looked at the position.
    static bool pickedAt_(const QPointF& position);
    // Moves the view's mouse to the position and asks for a frame, whose
    // pick is reported back.
    void askPickAt_(const QPointF& position);
    void dispatchAll_();

    std::function<void(QInputEvent*)> dispatch_;
    std::deque<std::unique_ptr<QInputEvent>> held_;
    bool waiting_ = false;
};
