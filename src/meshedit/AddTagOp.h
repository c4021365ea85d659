#pragma once

#include <QHash>
#include <QVector>
#include <QVector3D>

#include <memory>

#include "tools/ToolsBase.h"

// "addTag": a plain left click on a model while the add-tag dialog is open
// presses the designed tag onto it, united (raised) or cut out (engraved),
// as one mesh boolean. The tag is built once, at the click: a redo from the
// history applies the same triangles again.
class MeshSnapshot;
class Model;

class AddTagOp : public ToolsBase
{
    Q_OBJECT
public:
    static constexpr op_type_t operationType = 30;

    static AddTagOp* getInstance();

    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;
    void undo(OperationRecord& record) override;

public slots:
    void onMouseLeftPress(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

private:
    AddTagOp();
    // Presses the tag (placed with the model) into the model; an unclosed
    // result gives the model back as it was before.
    static void tagModel_(Model* model, Model& tag, bool raised, const MeshSnapshot& before);

    // The tag of each record, in its model's frame, kept for redo.
    QHash<qint32, QVector<QVector3D>> builtTags_;
    // The model as it was before each applied tag.
    QHash<qint32, std::shared_ptr<MeshSnapshot>> snapshots_;
    qint32 nextTagId_ = 1;
};
