#pragma once

#include <QHash>
#include <QMatrix4x4>
#include <QMutex>
#include <QVector>
#include <QVector2D>
#include <QVector3D>

#include <memory>
#include <vector>

#include "core/Vec2i.h"

class Model;

// Keeps the applied design's outlines and builds the closed slab of a tag
// placed on the surface of the hovered model: the design's shape, reaching
// the current layer's height into the model and as far out of it.
class TagMeshBuilder
{
public:
    using Outline = std::vector<QVector2D>;

    // The hover state a tag is built from, in world coordinates.
    struct Placement
    {
        Model* model = nullptr;
        QVector3D point;
        QVector3D normal;
        QMatrix4x4* viewRotation = nullptr;
        float height = 0.0f;
    };

    static TagMeshBuilder* getInstance();
    TagMeshBuilder();
    ~TagMeshBuilder();

    // Outlines in millimetres, as the designer's apply hands them over.
    void setOutlines(const QVector<QVector<QVector2D>>& designOutlines);
    // The tag at the current hover state, three corners per triangle in the
    // hovered model's frame; empty when no tag can be placed.
    void buildTagMesh(QVector<QVector3D>& corners);
    void buildTagMesh(const Placement& placement, QVector<QVector3D>& corners);

    std::vector<Outline> outlines;
    std::vector<std::vector<Vec2i>> outlinesInt;
    // Triangulation point index -> (outline, point).
    QHash<int, QPair<int, int>> pointOwner;
    std::vector<int> outlineTriangles;
    float cx = 0.0f;
    float cy = 0.0f;
    double halfWidth = 0.0;

    // The hovered model's section at a height, kept while neither changes.
    struct Section
    {
        quint64 model = 0;
        float height = 0.0f;
        qint64 triangles = -1;
        QVector3D boxMin, boxMax;
        QMatrix4x4 linear;
        std::vector<Outline> contours;
    };
    // A walk along the section from the point nearest to the mouse.
    struct Walk
    {
        std::vector<QVector3D> points;
        std::vector<double> lengths;
        std::vector<QVector3D> normals;
        std::vector<QVector3D> ups;
    };

    const std::vector<Outline>& sectionAt_(Model* model, float height);
    bool wrapCorners_(const Placement& placement, const QVector3D& local, std::vector<std::vector<QVector3D>>& lower,
                      std::vector<std::vector<QVector3D>>& upper);
    bool flatCorners_(const Placement& placement, const QVector3D& local, std::vector<std::vector<QVector3D>>& lower,
                      std::vector<std::vector<QVector3D>>& upper) const;
    void assemble_(const std::vector<std::vector<QVector3D>>& lower, const std::vector<std::vector<QVector3D>>& upper,
                   QVector<QVector3D>& corners) const;

    // How often a model was cut for wrap placement: a preview redrawn over
    // the same model and height cuts it once.
    int sectionCuts = 0;

private:
    Section section_;
    // A render-thread preview must never see a half-replaced outline set.
    mutable QMutex mutex_;
};
