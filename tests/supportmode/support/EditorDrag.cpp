/*
 * Plays the drag into the window as separate mouse events and reads the editor's pressActive under
 * the render lock, so that no move is sent before the press has registered.
 */
#include "EditorDrag.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QTest>

#include "common/ProgramUnderTest.h"
#include "common/RenderLocked.h"
#include "supportmode/SupportSet.h"

void shiftDragInEditor(ProgramUnderTest& program, const QPoint& from, const QPoint& to, int steps)
{
    const SupportSet* editor = SupportSet::getInstance();
    QQuickWindow* window = program.window();
    QTest::mousePress(window, Qt::LeftButton, Qt::ShiftModifier, from);
    QTRY_VERIFY(renderLocked([editor] { return editor->pressActive; }));
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing makes the last step land exactly on `to`: 80 pixels in 8
        // steps go 10, 20, up to 80.
        const QPoint at = from + (to - from) * i / steps;
        QMouseEvent move(QEvent::MouseMove, at, window->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::ShiftModifier);
        QCoreApplication::sendEvent(window, &move);
        QVERIFY(program.waitHoverPickAt(at));
    }
    QTest::mouseRelease(window, Qt::LeftButton, Qt::ShiftModifier, to);
    QTRY_VERIFY(renderLocked([editor] { return !editor->pressActive; }));
}
