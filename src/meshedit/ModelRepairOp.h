#pragma once

#include <memory>

#include "meshedit/MeshEditOperation.h"
#include "meshedit/RepairFindings.h"

class Model;
class ModelStruct;

// "modelRepair": checks the current model for duplicated faces, bad edges
// and redundant shells and lists them in the repair tree. The findings stay
// here for the tree's clicks. Changes no triangle; nothing to undo.
class ModelRepairOp : public MeshEditOperation
{
    Q_OBJECT
public:
    static ModelRepairOp* getInstance();
    ~ModelRepairOp() override;

    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;
    void undo(OperationRecord&) override {}

    void clearFindings();
    // Done slot: the check of model is over; takes its structure and findings.
    void adoptFindings(Model* checked, std::unique_ptr<ModelStruct> structure, RepairFindings found);

    Model* model = nullptr;
    bool autoRepairMode = false;
    std::unique_ptr<ModelStruct> modelStruct;
    RepairFindings findings;
    int selectedBranch = -1;

private:
    ModelRepairOp();
};
