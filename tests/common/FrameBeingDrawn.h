#pragma once

#include <QMutexLocker>
#include <QSemaphore>
#include <QThread>

#include <atomic>

#include "common/PatientWaits.h"
#include "core/ViewStatePort.h"

// A frame being drawn: another thread holds the render mutex, as the render
// pass does, until the test lets it go. It gives up after the patient bound,
// so that GUI-thread work which waits for the frame fails the test instead of
// hanging it.
class FrameBeingDrawn : public QThread
{
public:
    FrameBeingDrawn()
    {
        start();
        held_.acquire();
    }
    ~FrameBeingDrawn() override { finish(); }
    // False when the frame had to give up: this thread waited for it.
    bool finish()
    {
        done_.release();
        wait();
        return !gaveUp_;
    }

protected:
    void run() override
    {
        QMutexLocker frame(&ViewStatePort::renderMutex());
        held_.release();
        gaveUp_ = !done_.tryAcquire(1, kPatientWaitMs);
    }

private:
    QSemaphore held_;
    QSemaphore done_;
    std::atomic<bool> gaveUp_{false};
};
