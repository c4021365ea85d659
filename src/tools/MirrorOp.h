#pragma once

#include <QVector>

#include "tools/ToolsBase.h"

class Model;

// Mirrors models across the plane normal to X, Y or Z through each model's
// origin; with "keep model" an unmirrored copy stays in the scene. Undo
// mirrors again. Registered as "mirror". Kinds: 15 X, 16 Y, 17 Z;
// params[0] is 1 when copies were made.
class MirrorOp : public ToolsBase
{
    Q_OBJECT
public:
    MirrorOp();

    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;
    void undo(OperationRecord& record) override;

    // The copies made by "keep model", oldest first, with their serials.
    struct KeptCopy
    {
        Model* model;
        quint64 serial;
    };
    QVector<KeptCopy> keptCopies;

private:
    void keepCopyOf_(Model* target);
    void removeKeptCopies_(int count);
    static void mirrorModel_(Model* model, int kind);
};
