#include "view/PendingPressEvents.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QQuickItem>
#include <QQuickWindow>

#include <cmath>

#include "view/WindowOpPara.h"

namespace {

// A press waits at most this long for the pick of its position: only a
// window that draws no frame at all keeps it that long.
constexpr int kPickWaitMs = 10000;

bool isPress(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
}

// The window maps a replayed event back onto the item: equal up to rounding.
bool samePoint(const QPointF& a, const QPointF& b)
{
    return std::abs(a.x() - b.x()) < 1.0 / 64 && std::abs(a.y() - b.y()) < 1.0 / 64;
}

// Input the window holds back while a press waits. Moves, and the release
// that ends the item's own grab, still go through the window: the item
// holds them itself, and the window's pointer handlers see the whole raw
// press-to-release sequence they have seen the start of.
bool isHeldAtTheWindow(const QEvent* event, const QQuickWindow* window, const QQuickItem* item)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        return window->mouseGrabberItem() != item;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return true;
    default:
        return false;
    }
}

} // namespace

PendingPressEvents::PendingPressEvents(QQuickItem* item)
    : item_(item)
{
    giveUp_.setSingleShot(true);
    giveUp_.setInterval(kPickWaitMs);
    QObject::connect(&giveUp_, &QTimer::timeout, &giveUp_, [this] {
        givingUp_ = true;
        release_();
        givingUp_ = false;
    });
}

bool PendingPressEvents::hold(QInputEvent* event)
{
    Input input;
    if (!waiting_) {
        if (!needsPick_(event) || !copy_(event, input))
            return false;
        held_.push_back(input);
        askPickAt_(static_cast<const QMouseEvent*>(event)->localPos());
        return true;
    }
    if (!copy_(event, input))
        return false;
    held_.push_back(input);
    return true;
}

void PendingPressEvents::pickArrived()
{
    if (waiting_)
        release_();
}

void PendingPressEvents::runInOrder(std::function<void()> action)
{
    if (!holding()) {
        action();
        return;
    }
    Input input;
    input.action = std::move(action);
    held_.push_back(std::move(input));
}

bool PendingPressEvents::eventFilter(QObject* watched, QEvent* event)
{
    if (!waiting_ || replaying_ || watched != watchedWindow_ ||
        !isHeldAtTheWindow(event, static_cast<QQuickWindow*>(watched), item_))
        return false;
    Input input;
    if (!copy_(static_cast<QInputEvent*>(event), input))
        return false;
    held_.push_back(std::move(input));
    return true;
}

bool PendingPressEvents::needsPick_(const QInputEvent* event) const
{
    if (givingUp_ || !isPress(event->type()))
        return false;
    const QPointF position = static_cast<const QMouseEvent*>(event)->localPos();
    const WindowOpPara* view = WindowOpPara::getInstance();
    // The support editor picks again for its queued presses in the render
    // pass.
    if (!view->hoverPickRunning || view->isSupportMode)
        return false;
    // The press acts on the pick the last frame left, under the render
    // mutex; the answer handed to this thread may not have come in yet.
    QMutexLocker lock(&ViewStatePort::renderMutex());
    return !samePoint(view->hoverPickedAt, position);
}

bool PendingPressEvents::copy_(const QInputEvent* event, Input& out) const
{
    out.type = event->type();
    out.modifiers = event->modifiers();
    out.timestamp = event->timestamp();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        out.windowPos = mouse->windowPos();
        out.screenPos = mouse->screenPos();
        out.button = mouse->button();
        out.buttons = mouse->buttons();
        return true;
    }
    case QEvent::HoverMove: {
        // The window makes hover events from plain moves.
        const QPointF local = static_cast<const QHoverEvent*>(event)->posF();
        out.type = QEvent::MouseMove;
        out.windowPos = item_->mapToScene(local);
        out.screenPos = item_->mapToGlobal(local);
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* key = static_cast<const QKeyEvent*>(event);
        out.key = key->key();
        out.text = key->text();
        out.autoRepeat = key->isAutoRepeat();
        out.count = key->count();
        return true;
    }
    case QEvent::Wheel: {
        const auto* wheel = static_cast<const QWheelEvent*>(event);
        out.windowPos = item_->mapToScene(wheel->position());
        out.screenPos = wheel->globalPosition();
        out.buttons = wheel->buttons();
        out.pixelDelta = wheel->pixelDelta();
        out.angleDelta = wheel->angleDelta();
        out.phase = wheel->phase();
        out.inverted = wheel->inverted();
        return true;
    }
    default:
        return false;
    }
}

// The window's input for other items waits too while a press is held.
void PendingPressEvents::watchWindow_()
{
    QQuickWindow* window = item_->window();
    if (window == watchedWindow_)
        return;
    if (watchedWindow_)
        watchedWindow_->removeEventFilter(this);
    watchedWindow_ = window;
    if (window)
        window->installEventFilter(this);
}

void PendingPressEvents::askPickAt_(const QPointF& position)
{
    watchWindow_();
    WindowOpPara* view = WindowOpPara::getInstance();
    // The next synchronisation hands the place to the frames; the frame
    // drawn after it tells the item that its pick is done.
    view->movePointer(position, position.toPoint());
    view->pressPickAwaited = true;
    waiting_ = true;
    giveUp_.start();
    emit view->updateRequestSig();
}

void PendingPressEvents::release_()
{
    waiting_ = false;
    giveUp_.stop();
    std::deque<Input> pending;
    pending.swap(held_);
    while (!pending.empty()) {
        const Input input = pending.front();
        pending.pop_front();
        replaying_ = true;
        deliver_(input);
        replaying_ = false;
        if (waiting_) {
            // A later press waits for its own pick: the rest stays behind it.
            held_.insert(held_.end(), pending.begin(), pending.end());
            return;
        }
    }
}

void PendingPressEvents::deliver_(const Input& input)
{
    if (input.action) {
        input.action();
        return;
    }
    QQuickWindow* window = item_->window();
    if (!window)
        return;
    if (input.type == QEvent::KeyPress || input.type == QEvent::KeyRelease) {
        QKeyEvent key(input.type, input.key, input.modifiers, input.text, input.autoRepeat, input.count);
        key.setTimestamp(input.timestamp);
        QCoreApplication::sendEvent(window, &key);
        return;
    }
    if (input.type == QEvent::Wheel) {
        QWheelEvent wheel(input.windowPos, input.screenPos, input.pixelDelta, input.angleDelta, input.buttons,
                          input.modifiers, input.phase, input.inverted);
        wheel.setTimestamp(input.timestamp);
        QCoreApplication::sendEvent(window, &wheel);
        return;
    }
    QMouseEvent mouse(input.type, input.windowPos, input.windowPos, input.screenPos, input.button, input.buttons,
                      input.modifiers);
    mouse.setTimestamp(input.timestamp);
    QCoreApplication::sendEvent(window, &mouse);
}
