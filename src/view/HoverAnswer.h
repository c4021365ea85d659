#pragma once

#include <QMetaType>
#include <QPointF>
#include <QVector3D>
#include <QtGlobal>

// What the render pass's hover pick found, as the GUI thread receives it:
// posted queued after the frame's pick, so that the GUI thread's readers (the
// hover flag QML binds, the text beside the cursor, the context menu, a press
// checking where the last pick looked) read it without the render mutex.
// Stamped with the pointer move it answers: an answer for an older move never
// replaces one for a newer move.
struct HoverAnswer
{
    // The count of pointer moves (WindowOpPara::Pointer::moves) at the
    // synchronisation that gave the pick its position; 0 before any pick.
    quint64 pointerMoves = 0;
    // Where the pick looked, in the item's logical pixels.
    QPointF position;
    bool hovered = false;
    // The hovered model by its serial (0: none); the GUI thread looks it up.
    quint64 modelSerial = 0;
    int faceIndex = -1;
    int supportIndex = -1;
    QVector3D point;
    QVector3D normal;

    // True when this answer may replace `held`, the one the GUI thread has:
    // it answers the same move again (a new frame under a resting pointer)
    // or a later one.
    bool supersedes(const HoverAnswer& held) const { return pointerMoves >= held.pointerMoves; }
};

Q_DECLARE_METATYPE(HoverAnswer)
