#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QVector3D>
#include <QVector>

#include <vector>

#include "io/FaceSetRecord.h"
#include "jobs/Job.h"
#include "jobs/OperationRecord.h"

// The mesh-edit job and the holder of the per-model face sets. Requests of
// the mesh-edit mode and its panel are queued on the job queue; the render
// pass reads the face set of the hovered model to show the picked face.
class MeshFaceSet : public Job
{
    Q_OBJECT
public:
    static MeshFaceSet* getInstance();

    void init();
    // Drops every face set (mesh-edit mode left).
    void clear();
    // Keeps a copy of the edit record and queues the request.
    void doOperation(const OperationRecord& record);
    Q_INVOKABLE void reverseVertexNormal();
    Q_INVOKABLE void adjustMeshGrid();

    // The requests change no model yet.
    void exec() override;

    // Line vertices (x, y, z, r, g, b) of the picked-face overlay for the
    // hovered model: the corner normals and the nearest edge through its
    // welded midpoint. Empty when nothing is hovered or no set matches.
    QVector<float> paintPickedFace();

    // The overlay of one triangle of a record, its z raised by dz: five
    // lines of two vertices, six floats each. Empty for a face outside the set.
    static QVector<float> pickedFaceLines(FaceSetRecord& record, int faceIndex, float dz,
                                          const QVector3D& pickPoint);
    // The edge (0: corners 0-1, 1: 1-2, 2: 2-0) nearest to the point; ties
    // go to the lower edge.
    static int nearestEdge(const QVector3D corners[3], const QVector3D& point);

    // Guards faceSets: emptied on the GUI thread, read by the render pass.
    QMutex faceSetMutex;
    std::vector<FaceSetRecord> faceSets;
    // Only touched on the GUI thread.
    QList<OperationRecord> requestRecords;
    QString requestName;

public slots:
    void runDone_Slot(void* dat);

private:
    MeshFaceSet();
    void submit_(const QString& name);
};
