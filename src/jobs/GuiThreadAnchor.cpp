#include "jobs/GuiThreadAnchor.h"

#include <QCoreApplication>
#include <QObject>

#include <atomic>

namespace {

std::atomic<QObject*> anchor{nullptr};

// Whether the application has begun to end, changed only while no post is
// under way. Posts take turns under it; they are serialised on the GUI
// thread's event queue anyway.
std::mutex postsMutex;
bool ending = false;

// Run first thing by the application object's destructor, on the GUI thread,
// before its event dispatcher goes.
void closeToPosts()
{
    std::lock_guard<std::mutex> lock(postsMutex);
    ending = true;
}

// Run by every application object's constructor, so on the GUI thread. The
// object is never freed: posts that reach it after the application has gone
// are simply never delivered.
void makeAnchor()
{
    if (!anchor.load(std::memory_order_acquire))
        anchor.store(new QObject(), std::memory_order_release);
    {
        std::lock_guard<std::mutex> lock(postsMutex);
        ending = false;
    }
    // The destructor runs the routines once and forgets them.
    qAddPostRoutine(closeToPosts);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(makeAnchor)

QObject* GuiThreadAnchor::get()
{
    return anchor.load(std::memory_order_acquire);
}

GuiThreadAnchor::PostWindow::PostWindow() : lock_(postsMutex), open_(!ending) {}
