#pragma once

#include <QVector2D>
#include <QVector3D>

#include <list>
#include <memory>
#include <utility>
#include <vector>

#include "core/Box2f.h"
#include "geometry/SlicerPntTree.h"

class ElementMesh;

// Edge of a triangle against a plane across z (points (x, y)) or across y
// (points (x, z)): nothing, one end or both ends lying on the plane, or the
// crossing point.
void edgePlaneCrossingZ(const QVector3D& p, const QVector3D& q, float h, std::vector<QVector2D>& out);
void edgePlaneCrossingY(const QVector3D& p, const QVector3D& q, float h, std::vector<QVector2D>& out);

// Section of a closed mesh by one plane as closed polylines, built for
// marking the cells a surface passes through: the crossing points of the
// triangles are merged into a graph, walked into chains that keep to one
// side of the surface, and the chains left open are joined by their ends.
class ShellSection
{
public:
    using Polyline = std::vector<QVector2D>;
    enum Plane { acrossY = 1, acrossZ = 2 };

    // Points closer than this on both axes are one point.
    static constexpr float mergeDistance = 0.002f;
    static constexpr int treeDepth = 7;
    // Joining by tolerance passes runs only while more open chains remain.
    static constexpr int manyChains = 100;

    explicit ShellSection(Plane plane);
    ~ShellSection();

    // The mesh must have been pre-processed along the plane's axis.
    void sectionPolylines(ElementMesh* mesh, float position, const Box2f& window, std::vector<Polyline>& out);

    // Graph building: start a plane, then add the triangles meeting it.
    void beginGraph(const Box2f& window, float position);
    void addTriangle(const QVector3D* corners, const QVector3D& normal);
    void traceSectionGraph(const Box2f& window, std::vector<Polyline>& out);
    void joinChains(std::list<Polyline>& open, const Box2f& window, std::vector<Polyline>& out);
    void joinChainsWithin(std::list<Polyline>& open, double tolerance, const Box2f& window,
                          std::vector<Polyline>& out);

    struct Neighbour
    {
        int point;
        QVector3D normal;
    };
    std::vector<QVector2D> points;
    std::vector<std::vector<Neighbour>> adjacency;

private:
    using Chain = std::vector<int>;
    struct Walk;

    int pointIndex_(const QVector2D& p);
    void link_(int i, int j, const QVector3D& normal);
    double side_(int from, int to, const QVector3D& normal) const;
    const QVector3D& normalOf_(int i, int j) const;
    bool acceptsFirstSide_(double side) const;
    int chooseNext_(const Walk& walk, int current, int previous) const;
    void walk_(Chain& chain, bool backward, std::vector<bool>& visited) const;
    bool chainIsReversed_(const Chain& chain) const;
    void splitChain_(const Chain& chain, std::list<Polyline>& open, std::vector<Polyline>& out) const;
    Polyline polylineOf_(const Chain& chain, size_t from, size_t to, bool reversed) const;

    Plane plane_;
    float position_ = 0.0f;
    std::unique_ptr<SlicerPntTree> tree_;
};
