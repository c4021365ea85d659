#pragma once

class QVector3D;

// A sphere template drawn as a ball: the mesh-edit brush under the mouse and
// the point markers of the debug and measuring passes. Render thread.
class ModelEditBall
{
public:
    // size 0: the edit brush (the brush size the synchronisation copied)
    // at the hover point; otherwise that size at centre, raised by zOffset.
    // colour 0 is cyan. supportSphere picks the coarse template.
    static void build(float size, const QVector3D* centre, float zOffset, int colour, bool supportSphere);
};
