#include "jobs/GuiThreadAnchor.h"

#include <QCoreApplication>
#include <QObject>

#include <atomic>

namespace {

std::atomic<QObject*> anchor{nullptr};

// Run by every application object's constructor, so on the GUI thread. The
// object is never freed: posts that reach it after the application has gone
// are simply never delivered.
void makeAnchor()
{
    if (!anchor.load(std::memory_order_acquire))
        anchor.store(new QObject(), std::memory_order_release);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(makeAnchor)

QObject* GuiThreadAnchor::get()
{
    return anchor.load(std::memory_order_acquire);
}
