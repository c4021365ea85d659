#pragma once

#include <QImage>
#include <QMutex>
#include <QVector3D>
#include <QVector>

#include <atomic>

// The three-axis move gizmo of the support editor: up to three arrows (X
// red, Y green, Z blue) from a point, drawn every frame into a pick picture
// and on screen, so that a press can tell which arrow it hit. One per
// process, created on first use.
class MoveGizmoShow
{
public:
    static MoveGizmoShow* getInstance();

    // Axis mask bits of show.
    static constexpr int axisX = 4;
    static constexpr int axisY = 1;
    static constexpr int axisZ = 2;

    // Shows the arrows of the mask at the point.
    void show(const QVector3D& at, int axisMask);
    void hide() { visible = false; }
    // The arrow under the view's mouse position: 0 X, 1 Y, 2 Z, -1 none.
    int axisUnderMouse();
    // The arrow at that pixel of the last pick picture (device pixels).
    int axisAt(float x, float y);

    // Guards everything but visible, which the GUI thread sets and clears
    // while the render thread reads it.
    QMutex mutex;
    QVector3D centre;
    std::atomic<bool> visible{false};
    // One arrow along +X, three floats per corner.
    QVector<float> arrowMesh;
    QImage pickImage;
    // A zero colour hides that arrow.
    QVector3D colourZ;
    QVector3D colourX;
    QVector3D colourY;

private:
    MoveGizmoShow();
};
