#pragma once

#include <memory>
#include <vector>

#include "jobs/Job.h"
#include "jobs/OperationRecord.h"
#include "layout/LayoutTarget.h"

class AddBridgeLabelOp;
class ToothAddBridgeLabel;

// One run of the bridge label on the job worker, over the record's targets.
class AddBridgeLabelJob : public Job
{
    Q_OBJECT
public:
    AddBridgeLabelJob(AddBridgeLabelOp* op, const OperationRecord& record, qint64 runKey);
    ~AddBridgeLabelJob() override;

    void exec() override;

public slots:
    void jobDone_Slot(void* dat);

private:
    AddBridgeLabelOp* op_;
    OperationRecord record;
    qint64 runKey_;
    std::unique_ptr<ToothAddBridgeLabel> labeler;
    std::vector<LayoutTarget> labelled_;
};
