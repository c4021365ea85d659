/*
 * Copies the machine's values and the walk inputs into one value that a run can read without going
 * back to the singletons, and works out the printable rectangle from such a copy. capture() takes
 * no lock around the machine's values, so it has to stay on the GUI thread. printableRect() needs
 * just the plate size and the offsets, so a partly filled copy serves it too.
 */
#include "slicer/SliceRunSettings.h"

#include "slicer/MultiProfileWalkPort.h"
#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"

SliceRunSettings SliceRunSettings::capture()
{
    const CurrentMachinePara* m = CurrentMachinePara::getInstance();
    SliceRunSettings s;
    s.machineWidth = float(m->machineWidth);
    s.machineDepth = float(m->machineDepth);
    s.machineHeight = float(m->machineHeight);
    s.resolutionX = m->resolutionX;
    s.resolutionY = m->resolutionY;
    s.buildAreaOffsetEnable = m->bBuildAreaOffsetEnable;
    s.buildAreaOffsetLeft = float(m->buildAreaOffsetLeft);
    s.buildAreaOffsetRight = float(m->buildAreaOffsetRight);
    s.buildAreaOffsetTop = float(m->buildAreaOffsetTop);
    s.buildAreaOffsetBottom = float(m->buildAreaOffsetBottom);
    s.shrinkageXYRatio = m->bShrinkageXYRatio;
    s.fillPattern = m->fillPattern;
    s.volumeWhenSlicing =
        ConfigSet::getInstance()->getGlobalConfParaS("caculateVolumeWhenSlicing", "1") == QLatin1String("1");
    std::shared_ptr<LayerWalkInputs> walk = MultiProfileWalkPort::instance()->captureWalkInputs();
    // Taken out of the captured walk, so both hold the same state of the profile.
    s.current = walk->profile(walk->currentProfile);
    s.walk = walk;
    return s;
}

void SliceRunSettings::printableRect(float rect[4]) const
{
    double xmin = -double(machineWidth) / 2, xmax = double(machineWidth) / 2;
    double ymin = -double(machineDepth) / 2, ymax = double(machineDepth) / 2;
    // A 200 by 120 plate with offsets of 5 left and 10 top gives -95, 100, -60, 50.
    if (buildAreaOffsetEnable) {
        xmin += buildAreaOffsetLeft;
        xmax -= buildAreaOffsetRight;
        ymax -= buildAreaOffsetTop;
        ymin += buildAreaOffsetBottom;
    }
    rect[0] = float(xmin);
    rect[1] = float(xmax);
    rect[2] = float(ymin);
    rect[3] = float(ymax);
}
