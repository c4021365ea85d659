#pragma once

#include <memory>

#include "dental/DentalMeshEditJob.h"

class StuffFullOp;
class ToothStuffFull;

// One run of the tooth fill on the job worker, over the record's targets.
class StuffFullJob : public DentalMeshEditJob
{
    Q_OBJECT
public:
    StuffFullJob(StuffFullOp* op, const OperationRecord& record, qint64 runKey);
    ~StuffFullJob() override;

    void exec() override;

protected:
    QString editText() const override;
    bool editLocked(Model* model) override;

private:
    void fillModels_();

    std::unique_ptr<ToothStuffFull> filler;
};
