#pragma once

#include "meshedit/MeshEditOperation.h"

class Model;

// "extractConnTris": the first request on a model prepares it (its repeated
// triangles go); each later one splits the piece under the mouse, reached
// across shared edges but not across edges of more than two faces, off into
// a new model named after the source with "_extract". The panel arms a pick
// mode (type "pick", value "1" or "0"); while it is armed a left press on a
// model in the view extracts the piece under the mouse, preparing the model
// first when it is not the prepared one.
class ExtractConnTrisOp : public MeshEditOperation
{
    Q_OBJECT
public:
    static ExtractConnTrisOp* getInstance();

    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;

    // The model prepared last, by serial (0: none).
    quint64 preparedSerial = 0;
    // Whether a left press on a model in the view extracts.
    bool picking = false;

private:
    ExtractConnTrisOp();
    void onMouseLeftPress(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    // The slot of the triangle under the pointer on this model (-1: none),
    // in the mesh as it is once the area selection has let go of it.
    static int pickedSlot_(Model* model);

    static constexpr int noPress = -2;
    // The pick of the press being handled, for both of its requests.
    int pressedSlot_ = noPress;
};
