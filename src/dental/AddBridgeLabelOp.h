#pragma once

#include "dental/DentalMeshEditOp.h"

// "addBridgeLabel": the type is the label's height above the model's lowest
// point (mm), the value its text (Job: AddBridgeLabelJob). Undo takes the
// label off exactly the models the run labelled.
class AddBridgeLabelOp : public DentalMeshEditOp
{
public:
    static constexpr op_type_t operationType = 28;
    // Record slot that carries the label's height.
    static constexpr int heightSlot = 1;

    static AddBridgeLabelOp* getInstance();

    bool gatherOperation(OperationRecord& record, QString type, QString value) override;

protected:
    DentalMeshEditJob* makeJob(const OperationRecord& record, qint64 runKey) override;

private:
    AddBridgeLabelOp();
};
