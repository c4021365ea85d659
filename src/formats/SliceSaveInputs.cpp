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
    in.resinDensity = machine->resinDensity;
    in.resinPrice = machine->resinPrice;
    in.volumeOrMass = machine->volumeOrMass;
    in.resinUnit = machine->resinUnit;
    if (PreviewPaiter* preview = PreviewPaiter::getInstance()) {
        in.hasSummary = true;
        preview->updatePrintTime(0);
        in.summary = preview->printSummary();
    }
    return in;
}

SliceSaveInputs::ResinFigures SliceSaveInputs::resinFigures(double volumeMm3) const
{
    ResinFigures r;
    r.volume = volumeMm3 / 1000.0;
    r.weight = volumeMm3 * resinDensity / 1000.0;
    const double unitPrice = volumeOrMass ? resinPrice : resinPrice * resinDensity;
    const int slash = resinUnit.indexOf(QLatin1Char('/'));
    r.currency = slash >= 0 ? resinUnit.left(slash) : QString();
    r.price = double(float(unitPrice * volumeMm3 / 1000000.0));
    return r;
}
