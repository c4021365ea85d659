#pragma once

#include "picture/PreviewPaiter.h"
#include "settings/ProfilePrintPara.h"

#include <vector>

// Walks the layers of a save one at a time and yields the exposure and
// motion values of each, bottom or normal by the layer's height (with the
// transition ramp between them). A plain value: writers copy one worker's
// walk into the next before advancing it.
class LayerParaWalk
{
public:
    LayerParaWalk() = default;
    // tops: the top height of every layer of the job, ascending.
    LayerParaWalk(const ProfilePrintPara& profile, std::vector<float> tops);

    // Takes the preview's exposure times, normal lift height and speed and
    // retract speed, which the user may have edited in the preview.
    void takePreviewSummary(const PreviewPaiter::PrintSummary& summary);

    // Advances to the next layer; false once past the last one. The first
    // call yields layer 0.
    bool next();

    const ProfilePrintPara& para() const { return para_; }
    int layerIndex = -1;
    // Layers so far whose middle lies below the bottom height.
    int effectiveBottomCount = 0;
    bool bottomLayer = false;
    double layerTopHeight = 0.0;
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

private:
    void computeLayerValues_(double layerZ);

    ProfilePrintPara para_;
    std::vector<float> tops_;
    double bottomHeight_ = 0.0;
};
