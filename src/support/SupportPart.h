#pragma once

#include <QMutex>
#include <QString>
#include <QVector>
#include <QVector3D>

#include "core/Box2f.h"
#include "core/Box3f.h"
#include "core/ElementMesh.h"

class MeshElement;

// One solid element of a model's support structure (tip, pillar, base,
// ball, joint, bar or raft piece) between two points in model-local
// coordinates, with its own small triangle mesh.
class SupportPart
{
public:
    SupportPart() = default;
    SupportPart(const SupportPart&) = delete;
    SupportPart& operator=(const SupportPart&) = delete;

    // Sets the part's dirty flag and the needs-upload flag of every element.
    void setDirty(bool dirty);
    // Rendering thread, GL context current: uploads the dirty elements (all
    // buffers rebuilt when the part is dirty) and returns the element list.
    const QVector<MeshElement*>& updateBuffers();

    bool dirty = false;
    float reserveColor[3] = {-1.0f, -1.0f, -1.0f};
    float color[3] = {0.0f, 0.0f, 0.0f};
    QString name;
    int type = 0;
    QVector3D start;
    QVector3D end;
    float sizeStart = 0.0f;
    float sizeEnd = 0.0f;
    float touchDepthStart = 0.0f;
    float touchDepthEnd = 0.0f;
    float tiltAngle = 0.0f;
    bool highlighted = false;
    QMutex mutex;
    // The cached boxes below hold current values.
    bool box2DValid = false;
    bool box3DValid = false;
    ElementMesh mesh;
    Box2f box2D;
    Box3f box3D;
};
