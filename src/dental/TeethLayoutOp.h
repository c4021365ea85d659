#pragma once

#include "tools/ToolsBase.h"

// "teethLayout": arranges every model of the scene on the plate as dental
// models (Job: TeethLayoutJob). The value may name the method, "X-Side" or
// "Y-Side"; anything else tries both and centres the result. The spacing is
// the plate layouts' spacing setting. A layout cannot be undone.
class TeethLayoutOp : public ToolsBase
{
public:
    static TeethLayoutOp* getInstance();

    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;
    void undo(OperationRecord& record) override;

    // Used when the spacing setting is not a usable distance: the raster
    // cell is a fraction of the spacing and must not be 0.
    static constexpr float defaultSpacing = 2.0f;
    static constexpr float leastSpacing = 0.5f;

private:
    TeethLayoutOp();
};
