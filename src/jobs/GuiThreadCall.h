#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

// Runs the call on the GUI thread: at once when called there (or before an
// application exists), otherwise handed to that thread by `crossing`.
template <typename Call>
void runOnGuiThread(Call call, Qt::ConnectionType crossing)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        call();
    else
        QMetaObject::invokeMethod(app, call, crossing);
}

// Returns once the call ran on the GUI thread. For job threads that need
// values only the GUI thread may read; the GUI thread must not be waiting
// for the caller meanwhile.
template <typename Call>
void callOnGuiThread(Call call)
{
    runOnGuiThread(call, Qt::BlockingQueuedConnection);
}

// Hands the call to the GUI thread without waiting for it: for results a job
// posts back to what the GUI thread shows.
template <typename Call>
void postToGuiThread(Call call)
{
    runOnGuiThread(call, Qt::QueuedConnection);
}
