#pragma once

#include "meshedit/MeshEditOperation.h"

// "reduceFaces": lowers the face count of the current model by vertex
// clustering; the mesh is replaced only when more than a fifth of its faces
// go. The replaced mesh is kept so that undo can put it back.
class ModelReduceFacesOp : public MeshEditOperation
{
    Q_OBJECT
public:
    static constexpr op_type_t operationType = 24;

    static ModelReduceFacesOp* getInstance();

    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;

private:
    ModelReduceFacesOp();
};
