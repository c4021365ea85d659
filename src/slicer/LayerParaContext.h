#pragma once

#include "slicer/LayerWalkInputs.h"
#include "settings/ProfilePrintPara.h"

#include <QSet>
#include <QVector>

#include <cfloat>
#include <map>
#include <memory>

// The values of a profile in force for one layer image: the profile's
// stored configuration plus the position and per-image values the walk
// keeps for it.
struct LayerPara
{
    ProfilePrintPara config;

    // Model mode: the id of the model an entry belongs to, -1 elsewhere.
    int ownerModel = -1;
    float partsBottom = 0.0f;
    float partsTop = 0.0f;
    float bottomHeight = 0.0f;
    double layerTopHeight = 0.0;
    double layerZ = 0.0;
    double nextLayerZ = 0.0;

    float layerExposureTime = 0.0f;
    float layerLightOffTime = 0.0f;
    float layerLiftHeight = 0.0f;
    float layerLiftSpeed = 0.0f;
    float layerLiftHeight2 = 0.0f;
    float layerLiftSpeed2 = 0.0f;
    float layerDropHeight2 = 0.0f;
    float layerDropSpeed = 0.0f;
    float layerDropSpeed2 = 0.0f;
    float layerRestTimeBeforeLift = 0.0f;
    float layerRestTimeAfterRetract = 0.0f;
    float layerRestTimeAfterLift = 0.0f;
    float layerLightIntensityPWM = 0.0f;

    QVector<int> partKeys;
};

// One walk over the layer images of a job (see MultiProfileWalk). A plain
// copyable record: parallel callers copy one layer's context and advance the
// copy by one image. The inputs are shared, read-only, by every copy.
struct LayerParaContext
{
    // Part keys of model mode.
    static constexpr int bodyBit = 0x40000000;
    static constexpr int supportBit = 0x20000000;
    static constexpr int bothBits = 0x60000000;
    static constexpr int unclaimedKey = 0x7FFFFFFF;

    int mode = 0;
    int profileIndex = 0;
    float rangeEnd = 0.0f;
    int layerIndex = 0;
    int lastBottomLayer = 0;
    // Images so far that lie below the bottom height.
    int effectiveBottomCount = 0;
    bool started = false;
    LayerPara para;
    std::map<int, LayerPara> modelEntries;
    std::map<int, LayerPara> areaEntries;
    QSet<int> activeParts;
    std::shared_ptr<const LayerWalkInputs> inputs;
};
