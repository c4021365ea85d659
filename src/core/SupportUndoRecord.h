#pragma once

#include <cstdint>
#include <vector>

class SupportPart;

// One entry of the support editor's undo list: parts added to or removed
// from the group of one model. Undo also undoes the records before it while
// pairedWithPrevious is set, redo the records after it while pairedWithNext
// is set. Parts out of their group (removed by a done record, added by an
// undone one) are owned by the record.
struct SupportUndoRecord
{
    enum Kind : uint8_t { partsAdded = 0, partsTakenOut = 1, partsSelected = 2 };

    uint8_t kind = partsAdded;
    int modelId = -1;
    bool pairedWithPrevious = false;
    bool pairedWithNext = false;
    std::vector<std::vector<SupportPart*>> parts;
    // Stored by re-applying an edited parameter: such removals cancel
    // against the addition before them.
    bool paramEdit = false;
    // The parts of an automatic run: the points it left without a support
    // are marked while its parts stand.
    bool automaticRun = false;
};
