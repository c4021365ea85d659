/*
 * Numbers the faces and edges of a welded mesh and links each edge to the faces that use it. build
 * needs the mesh welded first, since it looks up vertices in the weld index.
 */
#include "io/FaceTopology.h"

#include "io/FaceSetMesh.h"
#include "io/IoLog.h"

#include <algorithm>
#include <cmath>

// For 303 corners, or 101 triangles, this gives room for 212 index entries, 154 edges and 103
// faces.
FaceTopology::Reserve FaceTopology::reserveFor(int cornerCount)
{
    Reserve r;
    r.edgeIndex = std::max(1, int(std::floor(0.7 * cornerCount)));
    r.edges = int(std::floor(0.51 * cornerCount));
    r.faces = int(std::floor(0.343 * cornerCount));
    return r;
}

quint64 FaceTopology::edgeKey(qint32 a, qint32 b)
{
    const quint64 low = quint32(std::min(a, b));
    const quint64 high = quint32(std::max(a, b));
    // Both directions share a key: (7, 3) and (3, 7) give 7 in the high half and 3 in the low.
    return (high << 32) | low;
}

void FaceTopology::clear()
{
    edges.clear();
    edgeIndex.clear();
    faces.clear();
    mesh = nullptr;
}

void FaceTopology::build(FaceSetMesh& source)
{
    clear();
    mesh = &source;
    const Reserve room = reserveFor(source.cornerCount);
    edgeIndex.reserve(room.edgeIndex);
    edges.reserve(size_t(room.edges));
    faces.reserve(size_t(room.faces));

    for (qint32 f = 0; f + 2 < source.cornerCount; f += 3) {
        const qint32 a = source.weldedIndexOf(source.cornerPosition(f));
        const qint32 b = source.weldedIndexOf(source.cornerPosition(f + 1));
        const qint32 c = source.weldedIndexOf(source.cornerPosition(f + 2));
        if (a == b || b == c || c == a)
            continue;
        // Skipped triangles get no number, so a face's corners are found through firstCorner, not
        // as three times its index.
        const qint32 face = qint32(faces.size());
        faces.push_back(FaceRecord{a, b, c, f});
        addEdge_(a, b, face, kTagFirstEdge);
        addEdge_(b, c, face, kTagSecondEdge);
        addEdge_(c, a, face, kTagThirdEdge);
    }

    const double corners = std::max(1, source.cornerCount);
    qCDebug(ioLog) << "edges/face:" << edges.size() << faces.size();
    qCDebug(ioLog) << "e/v-f/v" << double(edges.size()) / corners << double(faces.size()) / corners;
}

void FaceTopology::addEdge_(qint32 from, qint32 to, qint32 face, quint32 tag)
{
    const quint64 key = edgeKey(from, to);
    auto found = edgeIndex.find(key);
    if (found == edgeIndex.end()) {
        found = edgeIndex.insert(key, qint32(edges.size()));
        edges.push_back(EdgeRecord{from, to, {}});
    }
    // Face 5 by its second edge is stored as 0x40000005; a third edge makes the ref negative, so
    // mask with kFaceMask before indexing. Face numbers must stay below 2^30.
    edges[size_t(found.value())].faceRefs.append(qint32(quint32(face) | tag));
}
