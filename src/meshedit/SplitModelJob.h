#pragma once

#include <memory>
#include <vector>

#include "meshedit/MeshEditJob.h"

class InnerShellKeeper;
class MeshSnapshot;
class Model;
class SplitModelOp;

// Splits the target models on the worker thread into new models that are
// not yet in the scene; the done slot puts them in and takes the split
// models out.
class SplitModelJob : public MeshEditJob
{
    Q_OBJECT
public:
    SplitModelJob(SplitModelOp* op, const OperationRecord& record);
    ~SplitModelJob() override;

    void exec() override;

protected:
    void finish(SceneEdit& edit) override;

private:
    struct Split
    {
        Model* source = nullptr;
        std::shared_ptr<MeshSnapshot> before;
        std::vector<Model*> pieces;
    };
    void splitByEdges_(Split& split, int index, int count);
    void splitByGrid_(Split& split);
    Model* newPiece_(Model* source) const;
    static void finishPiece_(Model* piece, const Model* source, const InnerShellKeeper& cavity);

    Model* model_;
    bool gridMode_;
    bool keepSource_;
    std::vector<Split> splits_;
};
