#pragma once

#include <QMatrix4x4>
#include <QMutex>
#include <QString>
#include <QVector>
#include <QVector3D>

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/Box3f.h"
#include "core/ElementMesh.h"
#include "core/Vec3d.h"

class QOpenGLBuffer;
class SupportGroup;
struct SimpleVertexBackup;
struct SliceTri;

// One pending turn of a model: type 0, 1, 2 about the plate X, Y, Z axis by
// a degrees; type 6 by the Euler angles pitch a, yaw b, roll c.
struct RotationStep
{
    int32_t type = 0;
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
};

// Buffers of one slot of the per-model section preview.
struct PreviewSlot
{
    QVector<float> vertices[2];
    QOpenGLBuffer* buffers[2] = {nullptr, nullptr};
    bool needUpload = false;
};

// One object on the build plate: its triangle mesh in model-local
// coordinates, names and id, placement (position, lift, rotation steps, own
// axis scale), bounding box, display state and the undo stacks that mesh
// edits keep on it. ModelSet owns the models of the scene; other holders keep
// raw pointers and check them with ModelSet::contains before use.
//
// Created with new outside ModelSet's lock (the constructor asks it for an
// id and a name). Destroyed only where the view's GL context can be current.
class Model
{
public:
    explicit Model(const QString& name);
    // A copy in the scene's naming; the main mesh only when copyMainMesh.
    Model(const Model& source, bool copyMainMesh);
    ~Model();
    Model& operator=(const Model&) = delete;

    // Marks the model (and its support group) deleted; returns the group.
    SupportGroup* markDeleted();

    // --- mesh and box maintenance --------------------------------------------
    void setBufferDirty(bool dirty);
    void resetSlicePreprocess(bool axisTables);
    void clearMesh();
    void reverseNormals();
    void updateBoundingBox();
    void recenterMesh(bool keepPlacement);
    // Centres the mesh on z about its box and stands the model on the plate.
    void recenterMeshZ();
    // The mesh and box part of recenterMeshZ(): a job whose model is on show
    // leaves the placement to the GUI thread (standingHeight() there).
    void centreMeshZ();
    // The height over the plate at which the z-centred mesh stands on it.
    float standingHeight() const { return _m_boxSize.z() / 2.0f; }
    void finishMeshUpdate(bool cleanSupports, bool keepPlacement);
    void saveLoadedSize();
    void clearPreviewSlot(int axis, int side);

    // --- queries in mesh-local coordinates (need the mesh's XY grid) --------
    bool nearestSurfacePoint(const QVector3D& p, float radius, QVector3D* point,
                             QVector3D* normal);
    void segmentHits(const QVector3D& a, const QVector3D& b,
                     std::vector<std::pair<QVector3D, QVector3D>>* hits, double tolerance);

    // --- support parameters of the last automatic support run ----------------
    void rememberSupportParams();
    bool supportParamsChanged() const;

    // --- placement ------------------------------------------------------------
    void getModelMatrix(QMatrix4x4& m) const;
    // Rotation times scale, without the translation.
    void getLinearMatrix(QMatrix4x4& m) const;
    void mapPoints(QVector3D* points, int count) const;
    void scaleAlongOwnAxes(QMatrix4x4& out) const;

    void rebuildRotationMatrix();
    void addRotationStep(int type, float a, float b = 0.0f, float c = 0.0f);
    void setRotationXY(float x, float y);
    void setBottomRotation(float x, float y);
    void commitRotationSteps();
    void restoreRotationSteps();
    void rotateAroundZ(double radians);

    // Bakes rotation and scale into the vertices (into targetMesh and
    // targetGroup when intoOther); false when there was nothing to do.
    bool applyTransform(bool intoOther, ElementMesh* targetMesh, SupportGroup* targetGroup);
    void transformMesh(const QMatrix4x4& m);
    void updateTransformedBox();
    void dropToPlatform();
    void mirror(unsigned axis);
    void resetAxesAndScale();
    void boundsWithSupports(Box3f& out) const;
    // The main mesh's triangles that reach the height (ElementMesh::getTrisAtHeight).
    void getTrisAtHeight(float height, int axis, std::vector<SliceTri*>& out);

    void saveCurrentStatus();
    // The placement of the status saved last (axes, loaded size, position,
    // scale), leaving the mesh as it is: for an undo that writes the mesh
    // back itself. False, with an error line, where none is saved.
    bool takeLastStatus();
    // takeLastStatus, then the mesh recentred and set down on the plate.
    void backToLastStatus();

    // --- fields -----------------------------------------------------------------
    // Set on the GUI thread, read by jobs that check whether their model is gone.
    std::atomic<bool> _m_deleted{false};
    QVector3D _m_position;
    QString _m_name = QStringLiteral("unknown");
    QString _m_displayName;
    QVector3D _m_boxMax, _m_boxMin, _m_boxSize, _m_boxCentre;
    ElementMesh _m_mesh;
    ElementMesh _m_auxMesh1, _m_auxMesh2;
    int8_t _m_hollowCount = 0;

    // Undo state of the mesh-edit operations; the model owns and frees it.
    QVector<SimpleVertexBackup*> _m_stuffFullBackups;
    QVector<SimpleVertexBackup*> _m_bridgeLabelBackups;
    QVector<SimpleVertexBackup*> _m_digEmptyBackups;
    QVector<SimpleVertexBackup*> _m_digHoleBackups;
    QVector<SimpleVertexBackup*> _m_cutBackups;
    QVector<SimpleVertexBackup*> _m_boolBackups;
    QVector<SimpleVertexBackup*> _m_areaDeleteBackups;
    QVector<SimpleVertexBackup*> _m_selTrisTessBackups;
    QVector<SimpleVertexBackup*> _m_selTrisDigOutBackups;
    QVector<SimpleVertexBackup*> _m_autoRepairBackups;
    QVector<SimpleVertexBackup*> _m_extractConnBackups;
    QVector<SimpleVertexBackup*> _m_surfaceBlurBackups;
    // The area selection's move of the selected triangles into their own
    // highlighted element (undone before every new selection).
    QVector<SimpleVertexBackup*> _m_areaSelectBackups;
    // Models kept for undo (borrowed; their owners free them).
    QVector<Model*> _m_digHolePlugs;
    QVector<Model*> _m_extractedModels;
    QVector<Model*> _m_boolResults;
    QVector<QVector<Model*>> _m_cutOutGroups;

    bool _m_hollowed = false;
    int32_t _m_innerShellFirst = -1;
    int32_t _m_innerShellLast = -1;
    bool _m_buffersDirty = false;
    bool _m_plainScale = false;
    int32_t _m_id = -1;
    // Never reused within a run, unlike _m_id and the model's address: lets
    // long-lived holders tell their model from a newer one.
    quint64 _m_serial = 0;
    Vec3d _m_scale{1, 1, 1};
    Vec3d _m_referenceScale{1, 1, 1};
    mutable QMutex _m_mutex;
    std::vector<float> _m_liftStack;
    QMatrix4x4 _m_rotationMatrix;
    std::vector<RotationStep> _m_rotationSteps;
    std::vector<RotationStep> _m_previousRotationSteps;
    // Changed on the GUI thread (the list, collision marks) while the render
    // pass colours the model by it.
    std::atomic<uint32_t> _m_colour{0};
    uint32_t _m_baseColour = 0;
    bool _m_colliding = false;
    bool _m_visible = true;
    // The list (GUI thread) and the area selection's pick (render thread)
    // write it; the render pass and jobs read it meanwhile.
    std::atomic<bool> _m_selected{false};
    bool _m_listSelected = false;
    float _m_supportDensity = -1.0f;
    float _m_supportTipUpDiameter = -1.0f;
    float _m_supportMiddleDiameter = -1.0f;
    bool _m_replacePending = false;
    // Marked by any edit, on whichever thread makes it; cleared by the
    // preview job once it took the model.
    std::atomic<bool> _m_previewDirty{true};
    bool _m_forceDrop = true;
    PreviewSlot _m_previewSlots[6];
    Vec3d _m_localXAxis{1, 0, 0};
    Vec3d _m_localZAxis{0, 0, 1};
    Vec3d _m_loadedSize{0, 0, 0};

    std::vector<Vec3d> _m_historyXAxis;
    std::vector<Vec3d> _m_historyZAxis;
    std::vector<Vec3d> _m_historyLoadedSize;
    std::vector<QVector3D> _m_historyPosition;
    std::vector<Vec3d> _m_historyScale;

    QMatrix4x4 _m_dropRotation;
    float _m_dropLift = 0.0f;
    float _m_dropSizeZ = 0.0f;
    Vec3d _m_dropScale{1, 1, 1};
    float _m_lift = 0.0f;

private:
    bool scaleDiffers_() const { return _m_scale != _m_referenceScale; }
    // R, times the own-axis scale when the scale differs from the last bake.
    QMatrix4x4 bakeMatrix_() const;
    void setBox_(const QVector3D& min, const QVector3D& max);
    void cleanSupportParts_();
    void bakeSupports_(SupportGroup* group, const QMatrix4x4& m);
    void shiftSupports_(SupportGroup* group, const QVector3D& offset);
    void mirrorSupports_(unsigned axis);
    void freeUndoState_();
};
