/*
 * Queues copies of input events while a press waits for the pick at its own position. hold()
 * starts the wait and asks for a frame; pickArrived() then empties the queue from the front, up to
 * the next press that needs a pick of its own. If picking stops, the next event offered to hold()
 * flushes the queue.
 */
#include "view/HeldMouseEvents.h"

#include <QMouseEvent>
#include <QMutexLocker>

#include "view/WindowOpPara.h"

namespace {

// The events that act on what lies under them.
bool isPress(const QInputEvent* event)
{
    return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
}

QPointF pressPosition(const QInputEvent* event)
{
    // The cast holds only for mouse events, so callers test isPress first.
    return static_cast<const QMouseEvent*>(event)->localPos();
}

// Copies by concrete type, because the caller's event needn't live on after its handler returns.
// Null for types that can't be held.
std::unique_ptr<QInputEvent> copyOf(const QInputEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return std::make_unique<QMouseEvent>(*static_cast<const QMouseEvent*>(event));
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
        return std::make_unique<QHoverEvent>(*static_cast<const QHoverEvent*>(event));
    case QEvent::Wheel:
        return std::make_unique<QWheelEvent>(*static_cast<const QWheelEvent*>(event));
    default:
        return nullptr;
    }
}

} // namespace

HeldMouseEvents::HeldMouseEvents(std::function<void(QInputEvent*)> dispatch)
    : dispatch_(std::move(dispatch))
{
}

HeldMouseEvents::~HeldMouseEvents() = default;

bool HeldMouseEvents::hold(QInputEvent* event)
{
    if (!holding()) {
        // Only a press can start a wait; moves, releases and wheel turns pass straight through
        // until then.
        if (!isPress(event) || !picking_() || pickedAt_(pressPosition(event)))
            return false;
        askPickAt_(pressPosition(event));
    } else if (!picking_()) {
        // The render pass went: nothing will pick, what waits goes now.
        dispatchAll_();
        return false;
    }
    std::unique_ptr<QInputEvent> copy = copyOf(event);
    if (!copy) {
        // The waiting events go first, then the caller handles this one, which keeps the order.
        dispatchAll_();
        return false;
    }
    held_.push_back(std::move(copy));
    return true;
}

void HeldMouseEvents::pickArrived()
{
    if (!waiting_)
        return;
    waiting_ = false;
    while (!held_.empty() && !waiting_) {
        const QInputEvent* next = held_.front().get();
        // Press at A, release, press at B: A's pick lets the first two go, then B asks for its own
        // and the loop stops.
        if (isPress(next) && !pickedAt_(pressPosition(next))) {
            askPickAt_(pressPosition(next));
            return;
        }
        const std::unique_ptr<QInputEvent> event = std::move(held_.front());
        // Taken off the queue before it is handled, as the handler may call hold() again.
        held_.pop_front();
        dispatch_(event.get());
    }
}

bool HeldMouseEvents::picking_()
{
    QMutexLocker lock(&ViewStatePort::renderMutex());
    return WindowOpPara::getInstance()->hoverPickRunning;
}

bool HeldMouseEvents::pickedAt_(const QPointF& position)
{
    QMutexLocker lock(&ViewStatePort::renderMutex());
    const WindowOpPara* view = WindowOpPara::getInstance();
    return view->hoverPickRunning && view->hoverPickedAt == position;
}

void HeldMouseEvents::askPickAt_(const QPointF& position)
{
    WindowOpPara* view = WindowOpPara::getInstance();
    {
        QMutexLocker lock(&ViewStatePort::renderMutex());
        view->mousePos = position;
        view->hoverPickAwaited = true;
    }
    // Set before the signal, or a pick reported during it would be ignored. The lock has ended by
    // then, so a directly connected slot doesn't run under the mutex.
    waiting_ = true;
    emit view->updateRequestSig();
}

void HeldMouseEvents::dispatchAll_()
{
    waiting_ = false;
    while (!held_.empty()) {
        const std::unique_ptr<QInputEvent> event = std::move(held_.front());
        held_.pop_front();
        dispatch_(event.get());
    }
    // A handler may have begun a new wait during the loop; its event has been dispatched too, so
    // nothing is left to wait for.
    waiting_ = false;
}
