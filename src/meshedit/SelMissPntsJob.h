#pragma once

#include <QVector3D>

#include <functional>
#include <unordered_set>
#include <vector>

#include "meshedit/MeshEditJob.h"
#include "meshedit/SelMissTrisJob.h"

class DetermineSupPnt;
struct DetermineSupPntData;
class SelMissPntsOp;

// The walk from the points of the last selection step to the hidden ones,
// on the worker thread; the done slot writes them into the selection.
class SelMissPntsJob : public MeshEditJob
{
    Q_OBJECT
public:
    // The view is copied into `screen` (its face fields stay empty); the
    // two point sets are the selection's current one and the one before
    // the step.
    SelMissPntsJob(SelMissPntsOp* op, const OperationRecord& record, DetermineSupPnt* determination,
                   SelectionStep screen, std::unordered_set<int> current, std::unordered_set<int> earlier);

    void exec() override;

    // The numbers of the determined points reached from the seeds across
    // neighbour links that pass the test, seeds excluded. Links to grid
    // records that are not determined points are not followed.
    static std::vector<int> reachPoints(const DetermineSupPntData& d, const std::vector<int>& seeds,
                                        const std::function<bool(const QVector3D&)>& inside);
    // The model of the determination, its support group's.
    static DetermineSupPnt* determinationOf(int modelId);

protected:
    void finish(SceneEdit& edit) override;

private:
    DetermineSupPnt* determination_;
    SelectionStep screen_;
    std::unordered_set<int> current_, earlier_;
    std::vector<int> reached_;
    bool added_ = false;
};
