#include "formats/SliceSaveInputs.h"

#include "app/MultiProfileModel.h"
#include "settings/CurrentMachinePara.h"

SliceSaveInputs SliceSaveInputs::capture()
{
    SliceSaveInputs in;
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    in.resolutionX = machine->resolutionX;
    in.resolutionY = machine->resolutionY;
    in.machineWidth = machine->machineWidth;
    in.machineDepth = machine->machineDepth;
    in.machineHeight = machine->machineHeight;
    in.machineType = machine->machineType;
    in.projectType = machine->projectType;
#define VOLMIRAX_COPY_FIELD(type, name, conversion) in.profile.name = type(machine->name);
    VOLMIRAX_PROFILE_PRINT_FIELDS(VOLMIRAX_COPY_FIELD)
#undef VOLMIRAX_COPY_FIELD
    in.multiProfileEnabled = MultiProfileModel::getInstance()->bMultiProfileEnable;
    if (PreviewPaiter* preview = PreviewPaiter::getInstance()) {
        in.hasSummary = true;
        in.summary = preview->printSummary();
    }
    return in;
}
