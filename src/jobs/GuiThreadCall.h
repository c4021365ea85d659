#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

#include "jobs/GuiThreadAnchor.h"

// Runs the call on the GUI thread: at once when called there (or before an
// application exists), otherwise handed to that thread by `crossing`.
template <typename Call>
void runOnGuiThread(Call call, Qt::ConnectionType crossing)
{
    QObject* gui = GuiThreadAnchor::get();
    if (!gui || QThread::currentThread() == gui->thread()) {
        call();
        return;
    }
    const GuiThreadAnchor::PostWindow window;
    if (window.open())
        QMetaObject::invokeMethod(gui, call, crossing);
}

// Returns once the call ran on the GUI thread. For job threads that need
// values only the GUI thread may read; the GUI thread must not be waiting
// for the caller meanwhile.
//
// The caller waits on a plain mutex and condition rather than on Qt's blocking
// connection, whose hand-over happens inside Qt where ThreadSanitizer cannot
// see it. The call's functor signals when it is destroyed, so the caller is
// released even if the event is dropped unrun.
template <typename Call>
void callOnGuiThread(Call call)
{
    QObject* gui = GuiThreadAnchor::get();
    if (!gui || QThread::currentThread() == gui->thread()) {
        call();
        return;
    }
    struct Done
    {
        std::mutex mutex;
        std::condition_variable woken;
        bool finished = false;
    };
    struct Signal
    {
        std::shared_ptr<Done> done;
        ~Signal()
        {
            std::lock_guard<std::mutex> lock(done->mutex);
            done->finished = true;
            done->woken.notify_all();
        }
    };
    auto done = std::make_shared<Done>();
    {
        auto signal = std::make_shared<Signal>();
        signal->done = done;
        // Once the application is ending the call is not posted, and the
        // signal going out of scope releases the caller at once.
        const GuiThreadAnchor::PostWindow window;
        if (window.open())
            QMetaObject::invokeMethod(gui, [call, signal]() mutable { call(); }, Qt::QueuedConnection);
    }
    std::unique_lock<std::mutex> lock(done->mutex);
    done->woken.wait(lock, [&done] { return done->finished; });
}

// Hands the call to the GUI thread without waiting for it: for results a job
// posts back to what the GUI thread shows.
template <typename Call>
void postToGuiThread(Call call)
{
    runOnGuiThread(call, Qt::QueuedConnection);
}
