#pragma once

#include <QVector3D>

#include <memory>
#include <vector>

#include "meshedit/MeshEditOperation.h"
#include "meshedit/RepairFindings.h"
#include "ui/RepairFindingsPort.h"

class Model;
class ModelStruct;

// "modelRepair": checks the current model for duplicated faces, bad edges,
// holes and redundant shells and lists them in the repair tree. The findings stay
// here for the tree's clicks. Changes no triangle; nothing to undo.
class ModelRepairOp : public MeshEditOperation, public RepairFindingsPort
{
    Q_OBJECT
public:
    static ModelRepairOp* getInstance();
    ~ModelRepairOp() override;

    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;
    void undo(OperationRecord&) override {}

    void clearFindings();
    // A click on the repair tree: highlights the finding while the shown
    // highlight belongs to the checked model.
    void showFinding(int branch, int entry) override;
    // Done slot: the check of model is over; takes its structure and findings.
    void adoptFindings(Model* checked, std::unique_ptr<ModelStruct> structure, RepairFindings found);

    Model* model = nullptr;
    bool autoRepairMode = false;
    std::unique_ptr<ModelStruct> modelStruct;
    RepairFindings findings;
    int selectedBranch = -1;

private:
    ModelRepairOp();
    void frameFinding_(const std::vector<QVector3D>& modelPoints) const;
};
