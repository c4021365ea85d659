#pragma once

#include <QVector>
#include <QVector3D>

#include <memory>
#include <utility>
#include <vector>

#include "core/Quatd.h"

class CutModelSnapshot;
class Model;
class PlaneCutModelEdgePoints;
class Triangulate;

// Cuts models in two by a plane through three points. The side holding a
// model's own origin stays in the model; the other side becomes a new model
// named after it with "_Part" appended. Both cut faces get triangulated
// caps, so closed input gives closed parts. GUI thread.
class PlaneCutModel
{
public:
    PlaneCutModel();
    ~PlaneCutModel();
    PlaneCutModel(const PlaneCutModel&) = delete;
    PlaneCutModel& operator=(const PlaneCutModel&) = delete;

    // With keepInput each model stays as it is and a cut copy of it is
    // split instead; the copy and the part join the scene.
    void cut(const QVector<Model*>& models, const QVector3D& p0, const QVector3D& p1,
             const QVector3D& p2, bool keepInput);

    // The model as the last cut found it, for its undo; null for a model
    // kept whole or not cut. Handed over once.
    std::unique_ptr<CutModelSnapshot> takeUncut(const Model* model);

    std::unique_ptr<Triangulate> triangulator;
    QVector3D planePnts[3];

private:
    // The rotated frame in which the plane is horizontal.
    struct Frame
    {
        Quatd q;
        Quatd qInverse;
        Vec3d normal;
    };
    struct Plan;

    void cutModel_(Model* model, const Frame& frame, bool keepInput);
    Model* makeCutCopy_(Model* source);
    void noteEdgePoints_(Model* k, const Frame& frame, float height, PlaneCutModelEdgePoints& points);
    void planCut_(Model* k, const Frame& frame, float height, bool partGetsBelow, Plan& plan);
    void addCaps_(Plan& plan, const Frame& frame, float height, Model* above, Model* below);
    void addGridCaps_(Plan& plan, const Frame& frame, float height, Model* above, Model* below);

    std::vector<std::pair<const Model*, std::unique_ptr<CutModelSnapshot>>> uncut_;
};
