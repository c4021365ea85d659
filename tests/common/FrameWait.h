#pragma once

#include <QObject>
#include <QQuickWindow>
#include <QTest>

namespace FrameWait {

// Asks the window for a frame and waits until one has been swapped.
// frameSwapped is emitted on the render thread: it is counted here through a
// queued connection, so the render thread never touches this function's
// state (a QSignalSpy appends on the emitting thread, into a spy that may
// already be gone when the wait timed out or ended).
inline bool nextFrame(QQuickWindow* window, int timeoutMs)
{
    int swapped = 0;
    QObject receiver;
    QObject::connect(window, &QQuickWindow::frameSwapped, &receiver, [&swapped] { ++swapped; },
                     Qt::QueuedConnection);
    window->update();
    return QTest::qWaitFor([&swapped] { return swapped > 0; }, timeoutMs);
}

} // namespace FrameWait
