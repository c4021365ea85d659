#pragma once

#include <QObject>
#include <QQuickWindow>
#include <QTest>

namespace FrameWait {

// Counts the frames a window has swapped. frameSwapped is emitted on the
// render thread: it is counted through a queued connection, so the render
// thread never touches the count (a QSignalSpy appends on the emitting
// thread). The counter is a child of its window and connected once: a
// connection dropped while the render thread emits lets Qt free the call's
// functor on that thread, after the GUI thread last used it, ordered only by
// Qt's own lock.
class SwapCounter : public QObject
{
public:
    static SwapCounter* of(QQuickWindow* window)
    {
        const QString name = QStringLiteral("frameWaitSwapCounter");
        // Found by its name: the class has no meta-object of its own.
        if (QObject* counter = window->findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
            return static_cast<SwapCounter*>(counter);
        return new SwapCounter(window, name);
    }

    int swapped = 0;

private:
    SwapCounter(QQuickWindow* window, const QString& name) : QObject(window)
    {
        setObjectName(name);
        QObject::connect(window, &QQuickWindow::frameSwapped, this, [this] { ++swapped; },
                         Qt::QueuedConnection);
    }
};

// Asks the window for a frame and waits until one has been swapped.
inline bool nextFrame(QQuickWindow* window, int timeoutMs)
{
    SwapCounter* counter = SwapCounter::of(window);
    const int before = counter->swapped;
    window->update();
    return QTest::qWaitFor([counter, before] { return counter->swapped > before; }, timeoutMs);
}

} // namespace FrameWait
