#pragma once

#include "slicer/PrintSummary.h"

#include <QImage>

#include <memory>
#include <vector>

struct LayerWalkInputs;

// What a finished slicing run gives its readers, as one value that is never
// changed once handed out: the layers' heights, the plate and resolution it
// was sliced for, the printed resin volume, the print summary and the
// picture of the scene. The layer view and every writer read this rather
// than the slicing job or the preview item, so none of them needs the other.
struct SliceResult
{
    // Raised by every run; layer images of another run never match.
    int runGeneration = 0;
    // Top height (mm) of every layer, bottom first.
    std::vector<float> layerTops;
    float machineWidth = 0.0f;
    float machineDepth = 0.0f;
    int resolutionX = 0;
    int resolutionY = 0;
    // Printed resin volume, mm³.
    double resinVolume = 0.0;
    // Whether every layer's wall thickness was measured.
    bool wallThicknessMeasured = true;
    // The walk the layers came from; null for plain layers of one height.
    std::shared_ptr<const LayerWalkInputs> walk;
    // Made on the GUI thread when the run is done, with its estimated print time.
    bool hasSummary = false;
    PrintSummary summary;
    QImage scenePicture;

    int layerCount() const { return int(layerTops.size()); }
    // The layer's top; the last layer's beyond the end, 0 before the first.
    float layerIndexToHeight(int index) const;
    // The first layer whose top is not below z; the count above the last.
    int heightToLayerIndex(float z) const;
};
