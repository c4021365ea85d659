#pragma once

#include "dental/DentalMeshEditOp.h"

// "toothStuffFull": closes the target models at their flat bottoms (Job:
// StuffFullJob). Undo takes the fill back from exactly the models the run
// filled.
class StuffFullOp : public DentalMeshEditOp
{
public:
    static constexpr op_type_t operationType = 29;

    static StuffFullOp* getInstance();

    bool gatherOperation(OperationRecord& record, QString type, QString value) override;

protected:
    DentalMeshEditJob* makeJob(const OperationRecord& record, qint64 runKey) override;

private:
    StuffFullOp();
};
