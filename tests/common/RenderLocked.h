#pragma once

#include <QMutexLocker>

#include "core/ViewStatePort.h"

// Runs a read of what the render pass writes (the hover pick, the camera)
// under the render mutex, as the program's own GUI-thread code does, and
// returns its result.
template <typename Read>
auto renderLocked(Read read)
{
    QMutexLocker lock(&ViewStatePort::renderMutex());
    return read();
}
