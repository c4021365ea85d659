#pragma once

#include "picture/PreviewPaiter.h"
#include "settings/ProfilePrintPara.h"

#include <QString>

// The printer, profile and print-summary values a slice-file save works
// with, copied once when the save starts so that the save and its pool
// threads never read settings that the interface may be changing.
struct SliceSaveInputs
{
    int resolutionX = 0;
    int resolutionY = 0;
    double machineWidth = 0.0;
    double machineDepth = 0.0;
    double machineHeight = 0.0;
    QString machineType;
    QString projectType;
    // The current profile's print values.
    ProfilePrintPara profile;
    bool multiProfileEnabled = false;

    // The preview's print summary; absent when no preview item exists.
    bool hasSummary = false;
    PreviewPaiter::PrintSummary summary;

    // From the current printer, its current profile and the preview item.
    static SliceSaveInputs capture();
};
