#include "formats/LayerParaWalk.h"

#include <algorithm>
#include <utility>

LayerParaWalk::LayerParaWalk(const ProfilePrintPara& profile, std::vector<float> tops)
    : para_(profile), tops_(std::move(tops))
{
    bottomHeight_ = double(para_.bottomLayerCount) * para_.layerHeight;
}

void LayerParaWalk::takePreviewSummary(const PreviewPaiter::PrintSummary& summary)
{
    para_.normalExposureTime = float(summary.normalExposureTime);
    para_.bottomLayerExposureTime = float(summary.bottomLayerExposureTime);
    para_.normalLayerLiftHeight = float(summary.normalLayerLiftHeight);
    para_.normalLayerLiftSpeed = float(summary.normalLayerLiftSpeed);
    para_.normalLayerDropSpeed = float(summary.normalLayerDropSpeed);
}

bool LayerParaWalk::next()
{
    if (layerIndex + 1 >= int(tops_.size()))
        return false;
    ++layerIndex;
    const double below = layerIndex > 0 ? double(tops_[size_t(layerIndex - 1)]) : 0.0;
    layerTopHeight = double(tops_[size_t(layerIndex)]);
    computeLayerValues_((below + layerTopHeight) / 2);
    if (bottomLayer)
        ++effectiveBottomCount;
    return true;
}

void LayerParaWalk::computeLayerValues_(double layerZ)
{
    const ProfilePrintPara& p = para_;
    bottomLayer = bottomHeight_ > layerZ;
    if (bottomLayer) {
        layerExposureTime = p.bottomLayerExposureTime;
        if (p.bottomExposureTimeStrategy == 1 && bottomHeight_ > 0)
            layerExposureTime = float(double(p.normalExposureTime - p.bottomLayerExposureTime) * layerTopHeight
                                          / bottomHeight_
                                      + p.bottomLayerExposureTime);
    } else {
        const int n = p.transitionLayerCount;
        const double above = layerTopHeight - bottomHeight_;
        layerExposureTime = p.normalExposureTime;
        if (n != 0 && (n + 0.5) * p.layerHeight > above)
            layerExposureTime = float(double(p.normalExposureTime - p.bottomLayerExposureTime) * above
                                          / ((n + 1) * p.layerHeight)
                                      + p.bottomLayerExposureTime);
    }
    const bool b = bottomLayer;
    layerLightOffTime = b ? p.bottomLightOffTime : p.lightOffTime;
    layerLiftHeight = b ? p.bottomLayerLiftHeight : p.normalLayerLiftHeight;
    layerLiftSpeed = b ? p.bottomLayerLiftSpeed : p.normalLayerLiftSpeed;
    layerLiftHeight2 = b ? p.bottomLayerLiftHeight2 : p.normalLayerLiftHeight2;
    layerLiftSpeed2 = b ? p.bottomLayerLiftSpeed2 : p.normalLayerLiftSpeed2;
    layerDropHeight2 = b ? std::min(p.bottomLayerLiftHeight + p.bottomLayerLiftHeight2, p.bottomLayerDropHeight2)
                         : std::min(p.normalLayerLiftHeight + p.normalLayerLiftHeight2, p.normalLayerDropHeight2);
    layerDropSpeed = b ? p.bottomLayerDropSpeed : p.normalLayerDropSpeed;
    layerDropSpeed2 = b ? p.bottomLayerDropSpeed2 : p.normalLayerDropSpeed2;
    layerRestTimeBeforeLift = b ? p.bottomRestTimeBeforeLift : p.normalRestTimeBeforeLift;
    layerRestTimeAfterRetract = b ? p.bottomRestTimeAfterRetract : p.normalRestTimeAfterRetract;
    layerRestTimeAfterLift = b ? p.bottomRestTimeAfterLift : p.normalRestTimeAfterLift;
    layerLightIntensityPWM = b ? p.bottomLightIntensityPWM : p.normalLightIntensityPWM;
}
