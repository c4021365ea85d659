#pragma once

#include <memory>
#include <vector>

#include "jobs/Job.h"
#include "jobs/OperationRecord.h"
#include "layout/LayoutTarget.h"

class StuffFullOp;
class ToothStuffFull;

// One run of the tooth fill on the job worker, over the record's targets.
class StuffFullJob : public Job
{
    Q_OBJECT
public:
    StuffFullJob(StuffFullOp* op, const OperationRecord& record, qint64 runKey);
    ~StuffFullJob() override;

    void exec() override;

public slots:
    void jobDone_Slot(void* dat);

private:
    void fillModels_();

    StuffFullOp* op_;
    OperationRecord record;
    qint64 runKey_;
    std::unique_ptr<ToothStuffFull> filler;
    std::vector<LayoutTarget> filled_;
};
