#pragma once

#include <QVector3D>

#include <memory>

#include "meshedit/MeshEditJob.h"

class BoolOperationOp;
class BoolResultPlacement;
class InnerShellKeeper;
class MeshSnapshot;
class Model;
class TrisBoolOp;

// One boolean between two models on the worker thread. The mesh work edits
// the result model under its lock; the done slot places the result, puts a
// new result model in the scene or takes the consumed second model out.
class BoolOperationJob : public MeshEditJob
{
    Q_OBJECT
public:
    BoolOperationJob(BoolOperationOp* op, const OperationRecord& record);
    ~BoolOperationJob() override;

    void exec() override;

protected:
    void finish(SceneEdit& edit) override;

private:
    // A refused run sets the job's error text and leaves the models as they were.
    bool inputsAreSolid_();
    // False when the kernel could not finish the result.
    bool combine_();
    // The cavities the inputs mark, which the result's own marks must name
    // again: the boolean writes what it cuts into a new element.
    void noteCavities_(InnerShellKeeper& cavity);
    void markCavities_(const InnerShellKeeper& cavity, const BoolResultPlacement& placement,
                       const QVector3D& notedAt);
    bool resultHolds_();
    static QString notClosedText_();
    bool volumeFits_(double volume) const;
    void takeBack_();
    // On the GUI thread: the result stands where the run found it belongs.
    void settlePlacement_();

    std::unique_ptr<TrisBoolOp> boolOp_;
    uint8_t kind_;
    int srcIndex_, destIndex_;
    bool keepSources_, keepPosition_;
    bool ran_ = false;
    Model* first_ = nullptr;
    Model* second_ = nullptr;
    Model* result_ = nullptr;
    std::shared_ptr<MeshSnapshot> firstBefore_, secondBefore_;
    double firstVolume_ = 0.0, secondVolume_ = 0.0;
    // Where the result goes over the plate, found by the run.
    QVector3D settledPosition_;
};
