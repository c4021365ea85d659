#pragma once

#include <QString>

#include <array>

// The print summary of the previewed print: its printer values and the
// estimated print time, written by whoever produced the preview (the slicer
// after a run, or the reader of an opened slice file) and read back by the
// writers. Heights in mm, speeds in mm/min, times in seconds.
struct PrintSummary
{
    double layerHeight = 0.05;
    double normalExposureTime = 0.0;
    double bottomLayerExposureTime = 0.0;
    double lightOffTime = 0.0;
    double bottomLightOffTime = 0.0;
    int bottomLayerCount = 0;
    int totalLayer = 0;
    double normalLayerLiftHeight = 0.0;
    double normalLayerLiftHeight2 = 0.0;
    double normalLayerLiftSpeed = 300.0;
    double normalLayerLiftSpeed2 = 0.0;
    double normalLayerDropSpeed = 300.0;
    double normalLayerDropSpeed2 = 0.0;
    double normalLayerDropHeight2 = 0.0;
    double bottomLayerLiftHeight = 5.0;
    double bottomLayerLiftHeight2 = 0.0;
    double bottomLayerLiftSpeed = 300.0;
    double bottomLayerLiftSpeed2 = 0.0;
    double bottomLayerDropSpeed = 0.0;
    double bottomLayerDropSpeed2 = 0.0;
    double bottomLayerDropHeight2 = 0.0;
    double zSlowUpDistance = 0.0;
    double normalRestTimeBeforeLift = 0.0;
    double normalRestTimeAfterLift = 0.0;
    double normalRestTimeAfterRetract = 0.0;
    double bottomRestTimeBeforeLift = 0.0;
    double bottomRestTimeAfterLift = 0.0;
    double bottomRestTimeAfterRetract = 0.0;
    int printWaitMode = 0;
    int transitionLayerCount = 0;
    int transitionLayerType = 0;
    double edgeExposureMM = 0.0;
    double edgeExposureTimeS = 0.0;
    double bottomEdgeExposureMM = 0.0;
    double bottomEdgeExposureTimeS = 0.0;
    double volume = 0.0;
    double weight = 0.0;
    double priceValue = 0.0;
    QString priceUnit;
    double printTimeSeconds = 0.0;
    QString machineType;
    QString machineName;
    QString currFileName;
    bool bVolumeValid = true;
    QString volumeInfo;
    double printHeight = 0.0;
    double plateSizeX = 0.0;
    double plateSizeY = 0.0;
    std::array<double, 4> plateOffsets{{0.0, 0.0, 0.0, 0.0}};
    QString previewSaveFilter;

    // What a producer starts from: every print value -1, the layer height
    // 0.05 and no printer named.
    void blankPrintValues()
    {
        layerHeight = 0.05;
        for (int* v : {&bottomLayerCount, &transitionLayerCount, &transitionLayerType})
            *v = -1;
        for (double* v : {&normalExposureTime, &bottomLayerExposureTime, &normalRestTimeBeforeLift,
                          &normalRestTimeAfterLift, &normalRestTimeAfterRetract, &lightOffTime, &bottomLightOffTime,
                          &bottomLayerLiftHeight, &bottomLayerLiftHeight2, &normalLayerLiftHeight,
                          &normalLayerLiftHeight2, &normalLayerDropHeight2, &bottomLayerLiftSpeed,
                          &bottomLayerLiftSpeed2, &normalLayerLiftSpeed, &normalLayerLiftSpeed2, &normalLayerDropSpeed,
                          &normalLayerDropSpeed2, &bottomLayerDropSpeed, &bottomLayerDropSpeed2, &edgeExposureMM,
                          &bottomEdgeExposureMM, &bottomRestTimeAfterRetract, &bottomRestTimeAfterLift,
                          &bottomRestTimeBeforeLift})
            *v = -1.0;
        machineType.clear();
        machineName.clear();
    }
};
