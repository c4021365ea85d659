#pragma once

#include <QMutex>
#include <QString>
#include <QVector>
#include <QVector3D>

#include "core/Box2f.h"
#include "core/Box3f.h"
#include "core/ElementMesh.h"
#include "support/ModelContact.h"

class MeshElement;
class Model;

// One solid element of a model's support structure (tip, pillar, base,
// ball, joint, bar or raft piece; SupportPartType) between two points in
// model-local coordinates, with a radius at each end and its own small
// triangle mesh. Parts never change shape in place: an edit makes new parts.
// Owned by the parts list of its SupportGroup.
class SupportPart
{
public:
    SupportPart() = default;
    SupportPart(int type, const QVector3D& start, const QVector3D& end, float sizeStart, float sizeEnd);
    ~SupportPart();
    SupportPart(const SupportPart&) = delete;
    SupportPart& operator=(const SupportPart&) = delete;

    // Shows the part in a highlight colour (0xRRGGBB); -1 takes the colour
    // of the editor's state (green while editing, red otherwise).
    void setHighlighted(int rgb = -1);
    // Back to the normal support colour; nothing when not highlighted.
    void clearHighlight();
    bool isHighlighted() const { return highlighted; }
    // Sets the part's dirty flag and the needs-upload flag of every element.
    void setDirty(bool dirty);
    // Rendering thread, GL context current: uploads the dirty elements (all
    // buffers rebuilt when the part is dirty) and returns the element list.
    const QVector<MeshElement*>& updateBuffers();

    // Boxes of the mesh, cached until a transform of the group drops them.
    const Box2f& boundingBox2D();
    const Box3f& boundingBox();

    QVector3D faceNormalAt(int position) const;
    QVector3D vertexAtIndexPosition(int position) const;
    bool triangleVertices(int face, QVector3D out[3]) const;

    // Where a top tip or small pillar meets the model: first the engine's
    // crossing grid (cell and record say where it was found, else -1), then
    // the model's triangles near the start. A stored contact is returned as
    // it is; a failed triangle search is not repeated.
    bool contactPoint(ModelContact& out, Model* model, int& cell, int& record);
    // Stores the contact for good (contactPoint returns it from now on).
    void setModelContact(const ModelContact& value);

    // The normal support colour from the 0xRRGGBB the editor holds.
    void takeSupportColour();

    bool dirty = false;
    float reserveColor[3] = {-1.0f, -1.0f, -1.0f};
    float color[3] = {0.0f, 0.0f, 0.0f};
    QString name;
    int type = 0;
    QVector3D start;
    QVector3D end;
    // Radii at start and at end.
    float sizeStart = 0.0f;
    float sizeEnd = 0.0f;
    // How deep the part reaches into the model at start and at end.
    float touchDepthStart = 0.0f;
    float touchDepthEnd = 0.0f;
    // Angle of the axis from vertical, degrees.
    float tiltAngle = 0.0f;
    ModelContact contact;
    bool contactValid = false;
    bool contactFailed = false;
    bool highlighted = false;
    QMutex mutex;
    // The cached boxes below hold current values.
    bool box2DValid = false;
    bool box3DValid = false;
    ElementMesh mesh;
    Box2f box2D;
    Box3f box3D;

private:
    bool searchCrossingGrid_(ModelContact& out, Model* model, int& cell, int& record, bool& useMesh);
    bool searchMesh_(ModelContact& out, Model* model);
};
