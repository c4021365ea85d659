/*
 * Groups triangle corners into welded vertices by hashing their grid cell, then snaps the vertices
 * to that grid. weldCorners comes first, once corners, cornerCount, cornerStride and tolerance are
 * set; the positions follow from its groups, and edgeMidpoint builds them when they are missing.
 * Changing the tolerance afterwards makes new keys miss the old index, so the weld has to be run
 * again.
 */
#include "io/FaceSetMesh.h"

#include <algorithm>
#include <cmath>

namespace {

// Through a signed integer so that cells left of the offset wrap instead of
// invoking an undefined float-to-unsigned conversion.
quint64 cellNumber(float v)
{
    return quint64(qint64(v));
}

} // namespace

quint64 FaceSetMesh::weldKey(float x, float y, float z, float tolerance)
{
    float kx, ky, kz;
    if (tolerance != 0.0f) {
        // With tolerance 0.5, x = 1.2 gives floor(1001.2 / 0.5) = 2002, and so does 1.4; 1.5
        // starts cell 2003.
        kx = std::floor((x + kKeyOffset) / tolerance);
        ky = std::floor((y + kKeyOffset) / tolerance);
        kz = std::floor((z + kKeyOffset) / tolerance);
    } else {
        kx = (x + kKeyOffset) * kFixedGridScale;
        ky = (y + kKeyOffset) * kFixedGridScale;
        kz = (z + kKeyOffset) * kFixedGridScale;
    }
    // The fields are not masked: they stay apart while each is below 2^21.
    return (((cellNumber(kx) << kKeyFieldBits) | cellNumber(ky)) << kKeyFieldBits) | cellNumber(kz);
}

QVector3D FaceSetMesh::cornerPosition(int corner) const
{
    const float* p = corners + qint64(corner) * cornerStride;
    return QVector3D(p[0], p[1], p[2]);
}

void FaceSetMesh::weldCorners()
{
    weldIndex.clear();
    weldGroups.clear();
    // Emptied so that edgeMidpoint does not go on using positions of the former groups.
    weldedPositions.clear();
    for (qint32 k = 0; k < cornerCount; ++k) {
        const quint64 key = weldKeyOf(cornerPosition(k));
        const auto found = weldIndex.constFind(key);
        if (found != weldIndex.constEnd()) {
            weldGroups[size_t(found.value())].append(k);
            continue;
        }
        weldIndex.insert(key, qint32(weldGroups.size()));
        weldGroups.push_back(QVector<qint32>{k});
    }
}

void FaceSetMesh::buildWeldedPositions()
{
    weldedPositions.resize(weldGroups.size());
    // The bounds start inside out, so an empty mesh keeps a minimum above its maximum.
    boundsMin = QVector3D(1000.0f, 1000.0f, 1000.0f);
    boundsMax = QVector3D(-1000.0f, -1000.0f, -1000.0f);
    for (size_t i = 0; i < weldGroups.size(); ++i) {
        QVector3D p = cornerPosition(weldGroups[i].first());
        if (tolerance != 0.0f) {
            // Rounds down, without the key's offset: at tolerance 0.5, 1.3 becomes 1.0 and -0.2
            // becomes -0.5.
            for (int axis = 0; axis < 3; ++axis)
                p[axis] = std::floor(p[axis] / tolerance) * tolerance;
        }
        weldedPositions[i] = p;
        for (int axis = 0; axis < 3; ++axis) {
            boundsMin[axis] = std::min(boundsMin[axis], p[axis]);
            boundsMax[axis] = std::max(boundsMax[axis], p[axis]);
        }
    }
}

QVector3D FaceSetMesh::edgeMidpoint(const QVector3D& p, const QVector3D& q)
{
    if (weldedPositions.empty())
        buildWeldedPositions();
    const size_t i = size_t(weldedIndexOf(p));
    const size_t j = size_t(weldedIndexOf(q));
    // A mesh without welded vertices has nothing to snap to.
    if (i >= weldedPositions.size() || j >= weldedPositions.size())
        return (p + q) * 0.5f;
    return (weldedPositions[i] + weldedPositions[j]) * 0.5f;
}
