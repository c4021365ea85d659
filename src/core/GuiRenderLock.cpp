#include "core/GuiRenderLock.h"

#include <QMutex>

#include "core/ViewStatePort.h"

namespace {
// Only the thread that holds the mutex through a GuiRenderLock sees true.
thread_local bool heldHere = false;
} // namespace

GuiRenderLock::GuiRenderLock()
{
    if (heldHere)
        return;
    ViewStatePort::renderMutex().lock();
    heldHere = true;
    took_ = true;
}

GuiRenderLock::~GuiRenderLock()
{
    if (!took_)
        return;
    heldHere = false;
    ViewStatePort::renderMutex().unlock();
}
