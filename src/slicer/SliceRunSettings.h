#pragma once

#include "slicer/LayerWalkInputs.h"
#include "settings/ProfilePrintPara.h"

#include <QString>

#include <memory>

// What a slicing run reads of the settings, copied on the GUI thread when
// the run is requested. The run's threads read only this copy, so editing
// the printer, its profiles or the multi-profile rules meanwhile cannot race
// with them.
struct SliceRunSettings
{
    float machineWidth = 0.0f;
    float machineDepth = 0.0f;
    float machineHeight = 0.0f;
    int resolutionX = 0;
    int resolutionY = 0;

    bool buildAreaOffsetEnable = false;
    float buildAreaOffsetLeft = 0.0f;
    float buildAreaOffsetRight = 0.0f;
    float buildAreaOffsetTop = 0.0f;
    float buildAreaOffsetBottom = 0.0f;

    // Machine-wide shrinkage switch and the fill pattern of hollowed models.
    bool shrinkageXYRatio = false;
    QString fillPattern = QStringLiteral("None");
    // Global "caculateVolumeWhenSlicing" equals "1".
    bool volumeWhenSlicing = true;

    // The current profile; the multi-profile rules with their profiles.
    ProfilePrintPara current;
    std::shared_ptr<const LayerWalkInputs> walk;

    // GUI thread: a copy of the current printer's values.
    static SliceRunSettings capture();
    // The plate without the build-area offsets when they are on:
    // xmin, xmax, ymin, ymax.
    void printableRect(float rect[4]) const;
};
