#pragma once

#include "meshedit/MeshEditOperation.h"

class Model;

// "extractConnTris": the first request on a model prepares it (its repeated
// triangles go); each later one splits the piece under the mouse, reached
// across shared edges but not across edges of more than two faces, off into
// a new model named after the source with "_extract".
class ExtractConnTrisOp : public MeshEditOperation
{
    Q_OBJECT
public:
    static ExtractConnTrisOp* getInstance();

    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;

    // The model prepared last, by serial (0: none).
    quint64 preparedSerial = 0;

private:
    ExtractConnTrisOp();
};
