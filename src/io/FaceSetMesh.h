#pragma once

#include <QHash>
#include <QVector3D>
#include <QVector>
#include <QtGlobal>

#include <vector>

// One model's triangle corners with their welded vertices: corners whose
// positions fall into the same weld cell share one vertex. The corner array
// belongs to the model; this only points at it.
class FaceSetMesh
{
public:
    // Fixed weld grid (1/1000 of a model unit) used when the tolerance is 0.
    static constexpr float kFixedGridScale = 1000.0f;
    // Coordinates are shifted by this so that plate positions stay positive.
    static constexpr float kKeyOffset = 1000.0f;
    // Each cell number owns 21 bits of the key.
    static constexpr int kKeyFieldBits = 21;

    // One 64-bit key per weld cell, so welding needs only an integer hash.
    static quint64 weldKey(float x, float y, float z, float tolerance);
    quint64 weldKeyOf(const QVector3D& p) const { return weldKey(p.x(), p.y(), p.z(), tolerance); }

    QVector3D cornerPosition(int corner) const;
    // Welded vertex of a position; 0 when its cell is unknown.
    qint32 weldedIndexOf(const QVector3D& p) const { return weldIndex.value(weldKeyOf(p), 0); }

    // Fills weldIndex and weldGroups from the corners, vertices numbered in
    // order of their first corner.
    void weldCorners();
    // Positions of the welded vertices, snapped to the weld grid, and their bounds.
    void buildWeldedPositions();
    // The midpoint of the welded vertices of two corner positions.
    QVector3D edgeMidpoint(const QVector3D& p, const QVector3D& q);

    QHash<quint64, qint32> weldIndex;
    std::vector<QVector<qint32>> weldGroups;
    std::vector<QVector3D> weldedPositions;
    QVector3D boundsMin;
    QVector3D boundsMax;
    const float* corners = nullptr;
    qint32 cornerCount = 0;
    qint32 cornerStride = 6;
    float tolerance = 0.0f;
};
