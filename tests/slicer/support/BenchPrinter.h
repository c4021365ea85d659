#pragma once

// The printer that tests slicing the scene through the slicer's entry use:
// a fresh settings store with one printer, a 100 x 60 x 100 mm plate, 0.1 mm
// layers of full grey and lifts of 5 mm at 60 mm/min.

#include "settings/ConfigSet.h"
#include "settings/Configuration.h"
#include "settings/CurrentMachinePara.h"
#include "settings/MachineParameterStore.h"
#include "../../settings/support/SettingsFixture.h"

namespace BenchPrinter {

inline CurrentMachinePara* install(SettingsFixture& fixture, int resolutionX, int resolutionY)
{
    ConfigSet* store = fixture.freshStore();
    Configuration* printer = store->createMachineConfig("Bench", "Default");
    store->changedMachine(printer->values.value("__name"));
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    m->machineWidth = 100;
    m->machineDepth = 60;
    m->machineHeight = 100;
    m->resolutionX = resolutionX;
    m->resolutionY = resolutionY;
    m->bottomLayerLiftHeight = m->normalLayerLiftHeight = 5;
    m->bottomLayerLiftSpeed = m->normalLayerLiftSpeed = 60;
    m->bottomLayerDropSpeed = m->normalLayerDropSpeed = 60;
    m->bottomLayerLiftHeight2 = m->normalLayerLiftHeight2 = 0;
    m->bottomLayerDropHeight2 = m->normalLayerDropHeight2 = 0;
    m->isTwoPartEnable = false;
    MachineParameterStore::write(m->currProfile, "layerHeight", "0.1", true);
    MachineParameterStore::write(m->currProfile, "maxGreyLevel", "255", true);
    return m;
}

} // namespace BenchPrinter
