#pragma once

#include "formats/SliceFileFormat.h"
#include "picture/PreviewPaiter.h"
#include "settings/CurrentMachinePara.h"
#include "LayerSourceDouble.h"

#include <QTemporaryDir>

#include <memory>

// A sliced scene ready to be saved by the slice-file formats: a private
// settings folder, the preview item whose print summary the writers read, a
// printer with a small screen and generated layers installed as the result.
class SlicedScene
{
public:
    // Once per test case, before anything reads the settings.
    void setUp()
    {
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        preview.reset(new PreviewPaiter);
    }

    // The printer, profile and print summary as a slicing run leaves them:
    // 0.05 mm layers, two bottom layers of 30 s, then 2.5 s; lift 6 mm at
    // 50 mm/min on bottom layers, 5 mm at 60 mm/min after them.
    void resetPrinter(const QString& machineType)
    {
        CurrentMachinePara* m = CurrentMachinePara::getInstance();
        m->resolutionX = 64;
        m->resolutionY = 40;
        m->machineWidth = 128.0;
        m->machineDepth = 80.0;
        m->machineHeight = 150.0;
        m->machineType = machineType;
        m->projectType = QStringLiteral("Normal");
        m->layerHeight = 0.05;
        m->bottomLayerCount = 2;
        m->normalExposureTime = 2.5;
        m->bottomLayerExposureTime = 30;
        m->bAntiAliasing = false;
        m->antiAliasLevel = 1;
        m->bImageMask = false;
        m->printWaitMode = 0;
        m->normalLightIntensityPWM = 255;
        m->bottomLightIntensityPWM = 200;
        m->normalLayerLiftHeight = 5;
        m->normalLayerLiftSpeed = 60;
        m->normalLayerDropSpeed = 150;
        m->bottomLayerLiftHeight = 6;
        m->bottomLayerLiftSpeed = 50;
        m->transitionLayerCount = 0;
        m->bShrinkageXYRatio = false;
        m->bDisplayCorrectEnable = false;
        m->resinDensity = 1.1;
        m->resinPrice = 0.05;
        m->volumeOrMass = true;
        m->resinUnit = QStringLiteral("$/ml");
        preview->editPrintSummary([&](PreviewPaiter::PrintSummary& s) {
            s.layerHeight = 0.05;
            s.normalExposureTime = 2.5;
            s.bottomLayerExposureTime = 30;
            s.bottomLayerCount = 2;
            s.totalLayer = 6;
            s.normalLayerLiftHeight = 5;
            s.normalLayerLiftSpeed = 60;
            s.normalLayerDropSpeed = 150;
            s.bottomLayerLiftHeight = 6;
            s.bottomLayerLiftSpeed = 50;
            s.printWaitMode = 0;
            s.machineType = machineType;
        });
    }

    // `layers` generated layers of width x height as the result to save, and
    // the printer's resolution to match.
    LayerSourceDouble& slice(int layers, int width, int height)
    {
        CurrentMachinePara* m = CurrentMachinePara::getInstance();
        m->resolutionX = width;
        m->resolutionY = height;
        source.reset(new LayerSourceDouble(layers, width, height));
        SliceFileFormat::setLayerSource(source.get());
        return *source;
    }

    // Saves the installed result with a format, as a save request does.
    static int save(SliceFileFormat& format, const QString& path)
    {
        format.cancelRequested = false;
        format.errorText.clear();
        return format.save(path);
    }

    QTemporaryDir home;
    std::unique_ptr<PreviewPaiter> preview;
    std::unique_ptr<LayerSourceDouble> source;
};
