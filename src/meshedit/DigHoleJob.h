#pragma once

#include <array>
#include <memory>
#include <set>
#include <utility>

#include "geometry/DigHoleCutter.h"
#include "geometry/DigHoleSurfaceCut.h"
#include "meshedit/MeshEditJob.h"

class DigHoleOp;
class MeshTopology;
class MeshSnapshot;
class Model;

// One drilling on the worker thread: builds the cutter at the record's hole
// point, checks that it passes through the outer surface into the inner
// cavity, cuts both surfaces along it, replaces the cut triangles of the
// model's mesh and, when the plug is kept, makes the drilled-out material a
// model of its own.
// The hole parameters are copied when the job is made, so that a panel
// change while it waits cannot mix two sets of values.
class DigHoleJob : public MeshEditJob
{
    Q_OBJECT
public:
    DigHoleJob(DigHoleOp* op, const OperationRecord& record);
    ~DigHoleJob() override;

    void exec() override;

    static QString failureText();
    // No triangle of the model near the hole point.
    static QString missedText();

protected:
    void finish(SceneEdit& edit) override;

private:
    bool drill_();
    void applyToModel_(const DigHoleSurfaceCut& cut, const MeshTopology& topology);
    void makePlugModel_(const DigHoleSurfaceCut& cut);
    // Where the surface cut would leave a seam open: the kernel boolean cuts
    // the cutter's solid out of the model (and keeps the overlap as the plug).
    bool drillWithBoolean_(const std::vector<DigHoleTriTreeData*>& nearby);
    // A boolean that could not close its result: the job says it failed.
    bool refuseDrilling_();
    // A copy of the model, out of the scene, at the placement the bake left.
    std::unique_ptr<Model> workingCopy_() const;
    // The copy's drilled corners into the model's mesh, in its own frame.
    void takeResult_(Model& work);
    // GUI thread: a model baked for a drilling that changed nothing.
    void putBackUndrilled_();
    // The model's mesh welded where corners are equal: the edges not on
    // exactly two faces, by their ends, and how many edge-connected shells
    // it has.
    struct WeldedShape
    {
        std::set<std::pair<std::array<float, 3>, std::array<float, 3>>> unsharedEdges;
        int shells = 0;
    };
    static WeldedShape weldedShape_(Model* model);
    void refineNearHole_(Model* work) const;
    static QVector3D positiveShift_(const Model& work);
    std::unique_ptr<Model> makeCutterModel_(const Model& work, double depth) const;
    // GUI thread: takes the support parts standing in the hole, and those
    // joined to them, out of the model's group, noted in edit for undo.
    void removeHitSupports_(SceneEdit& edit) const;

    DigHoleCutter::Params params_;
    bool keepHole_ = false;
    DigHoleCutter cutter_;
    Model* model_ = nullptr;
    // Where the model stands once baked, read on the GUI thread.
    QVector3D position_;
    float lift_ = 0.0f;
    bool baked_ = false;
    Model* plug_ = nullptr;
    std::shared_ptr<MeshSnapshot> before_;
    bool changed_ = false;
};
