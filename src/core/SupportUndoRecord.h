#pragma once

#include <cstdint>
#include <vector>

class SupportPart;

// One entry of the support editor's undo list. Undo and redo apply a paired
// record together with its partner. The list owns the parts of kind-1
// records (parts taken out or replaced) and deletes them when it drops the
// record.
struct SupportUndoRecord
{
    enum Kind : uint8_t { partsAdded = 0, partsTakenOut = 1, partsSelected = 2 };

    uint8_t kind = partsAdded;
    int modelId = -1;
    bool pairedWithPrevious = false;
    bool pairedWithNext = false;
    std::vector<std::vector<SupportPart*>> parts;
    bool mergeable = false;
};
