#pragma once

#include "geometry/PointKeyTable.h"

#include <QVector2D>
#include <QVector3D>

#include <cstdint>
#include <utility>
#include <vector>

// Points of one object's section, merged on a 1/300 mm grid, with the face
// normal of every edge. A job keeps one graph for all its layers: clear()
// keeps the memory of the point and edge lists for the next section.
class SectionGraph
{
public:
    using Edge = std::pair<int, QVector3D>;

    // z of the cross product of an edge direction and a face normal: which
    // side of the edge the face's outside lies on.
    static float crossZ(const QVector2D& d, const QVector3D& n) { return d.x() * n.y() - d.y() * n.x(); }

    void clear();
    int add(const QVector2D& p);
    void addEdge(int a, int b, const QVector3D& normal);
    // Indices of the triangle's cut points, each index kept at its last occurrence.
    void addTriangle(const QVector2D* cut, int count, const QVector3D& normal);
    // The same for a whole section: the triangles queued are added by
    // addQueuedTriangles() as addTriangle would add them one after another.
    // Into an empty graph the points of a large section are merged by
    // sorting their keys, which reads memory in order where the table's
    // look-ups would jump.
    // At most `triangles` are queued before the next addQueuedTriangles():
    // when too few to be sorted, each is added as it is queued, in the same
    // order, without the copy.
    void beginQueue(size_t triangles);
    void queueTriangle(const QVector2D* cut, int count, const QVector3D& normal)
    {
        if (addAsQueued_)
            addTriangle(cut, count, normal);
        else
            queued_.push_back({{cut[0], cut[1], count > 2 ? cut[2] : QVector2D()}, count, normal});
    }
    void addQueuedTriangles();

    std::vector<QVector2D> points;
    // One list per point; entries past points.size() are spare.
    std::vector<std::vector<Edge>> adjacency;

private:
    struct QueuedTriangle
    {
        QVector2D cut[3];
        int count;
        QVector3D normal;
    };

    static int32_t gridOf_(float v);
    static uint64_t keyOf_(const QVector2D& p);
    int addKeyed_(uint64_t key, const QVector2D& p);
    int addPoint_(const QVector2D& p);
    bool mergeQueuedBySort_();
    bool sortUnmatchedKeys_();
    void indexPoints_();
    void linkCutPoints_(const int* raw, int count, const QVector3D& normal);
    static Edge* find_(std::vector<Edge>& list, int n);
    void linkPair_(int a, int b, const QVector3D& normal);
    void meetEdge_(int a, int b, Edge& ab, const QVector3D& normal);
    static void remove_(std::vector<Edge>& list, int n);

    PointKeyTable<int> index_;
    // Points merged by sorting are not in the table until add() needs them.
    bool indexBehind_ = false;
    bool addAsQueued_ = false;
    std::vector<QueuedTriangle> queued_;
    // How many points back the sort's merge looks for a point's key.
    static constexpr uint32_t lookBack = 6;
    // The sort entries (key, then queue number) of the points the look
    // back did not match, with their queue numbers until the keys are made.
    std::vector<uint64_t> entries_, sorted_;
    std::vector<uint32_t> entryAt_;
    // Per queued point: the earlier point with its key (itself when first)
    // and its index in the graph.
    std::vector<uint32_t> sameAs_;
    std::vector<int> ids_;
};
