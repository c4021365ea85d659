#pragma once

#include <QHash>
#include <QVector>
#include <QtGlobal>

#include <vector>

class FaceSetMesh;

// Edge and face adjacency over the welded vertices of one FaceSetMesh.
class FaceTopology
{
public:
    // Which side of its triangle an edge is, kept in the top two bits of a face ref.
    static constexpr quint32 kTagFirstEdge = 0;           // corner 0 to corner 1
    static constexpr quint32 kTagSecondEdge = 1u << 30;   // corner 1 to corner 2
    static constexpr quint32 kTagThirdEdge = 1u << 31;    // corner 2 to corner 0
    static constexpr quint32 kFaceMask = (1u << 30) - 1;

    struct EdgeRecord
    {
        // In the corner order of the first triangle that used the edge.
        qint32 first = 0;
        qint32 second = 0;
        // Face index OR edge tag, one per triangle using the edge.
        QVector<qint32> faceRefs;
    };

    struct FaceRecord
    {
        qint32 a = 0;
        qint32 b = 0;
        qint32 c = 0;
        qint32 firstCorner = 0;
    };

    // Room reserved ahead of a build, sized by the corner count.
    struct Reserve
    {
        int edgeIndex = 0;
        int edges = 0;
        int faces = 0;
    };
    static Reserve reserveFor(int cornerCount);

    // Smaller welded vertex in the low 32 bits, larger in the high.
    static quint64 edgeKey(qint32 a, qint32 b);

    bool isBuilt() const { return mesh != nullptr; }
    // Rebuilds the adjacency; triangles with two corners on one vertex are skipped.
    void build(FaceSetMesh& source);
    void clear();

    std::vector<EdgeRecord> edges;
    QHash<quint64, qint32> edgeIndex;
    std::vector<FaceRecord> faces;
    FaceSetMesh* mesh = nullptr;

private:
    void addEdge_(qint32 from, qint32 to, qint32 face, quint32 tag);
};
