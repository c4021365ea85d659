#pragma once

#include <QString>
#include <QStringList>
#include <QVector3D>

#include "tools/ToolsBase.h"

class Model;

// Small scenes and stand-ins for the shell's tests.
namespace shellScene {

// A box model of that size centred over (x, y) on the plate, added to the
// scene.
Model* addBox(const QVector3D& size, float x, float y);
// Takes every model out of the scene and deletes it.
void clear();

} // namespace shellScene

// A named operation that accepts every request and remembers each one as
// "type|value", with whether it went into the undo history.
class RecordingOp : public ToolsBase
{
    Q_OBJECT
public:
    explicit RecordingOp(const QString& name);

    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;
    void undo(OperationRecord&) override {}

    QStringList requests;
};
