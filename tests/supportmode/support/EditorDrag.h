#pragma once

#include <QPoint>

class ProgramUnderTest;

// A left drag with Shift held, as the support editor takes it in the view:
// pressed at from, moved to `to` in steps, released there. Each step waits
// until the render pass has picked (and handled) the mouse where it went,
// the press and the release until the editor has taken them, so that what
// the drag did can be checked once it returns.
void shiftDragInEditor(ProgramUnderTest& program, const QPoint& from, const QPoint& to, int steps = 8);
