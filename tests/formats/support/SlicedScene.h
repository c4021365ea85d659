#pragma once

#include "core/Model.h"
#include "formats/SliceFileFormat.h"
#include "io/MeshLoaderProxy.h"
#include "PreviewDouble.h"
#include "settings/CurrentMachinePara.h"
#include "LayerSourceDouble.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

// A sliced scene ready to be saved by the slice-file formats: a private
// settings folder, the preview item whose print summary the writers read, a
// printer with a small screen and generated layers installed as the result.
class SlicedScene
{
public:
    // The screen of the printer that tests of the G-code formats pick every
    // other value for: 20 x 12 pixels on a 40 x 24 mm plate.
    static constexpr int smallWidth = 20;
    static constexpr int smallHeight = 12;

    // Once per test case, before anything reads the settings.
    void setUp()
    {
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        preview.reset(new PreviewDouble);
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
        preview->editPrintSummary([&](PrintSummary& s) {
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

    // The printer of resetPrinter with 48 x 30 pixels on a 96 x 60 mm plate,
    // waiting by light-off times (0.5 s, 1 s on bottom layers), with a named
    // resin and the summary's resin figures filled in.
    void resetLightOffPrinter(const QString& machineType)
    {
        resetPrinter(machineType);
        CurrentMachinePara* m = CurrentMachinePara::getInstance();
        m->resolutionX = 48;
        m->resolutionY = 30;
        m->machineWidth = 96.0;
        m->machineDepth = 60.0;
        m->printWaitMode = 1;
        m->lightOffTime = 0.5;
        m->bottomLightOffTime = 1;
        m->bottomLayerDropSpeed = 120;
        m->resin = QStringLiteral("Grey resin");
        preview->editPrintSummary([](PrintSummary& s) {
            s.lightOffTime = 0.5;
            s.bottomLightOffTime = 1;
            s.printWaitMode = 1;
            s.volume = 1.5;
            s.weight = 1.65;
            s.priceValue = 0.08;
        });
    }

    // The small screen with 0.05 mm layers; everything else is the test's.
    static void resetSmallPrinter()
    {
        CurrentMachinePara* m = CurrentMachinePara::getInstance();
        m->resolutionX = smallWidth;
        m->resolutionY = smallHeight;
        m->machineWidth = 40;
        m->machineDepth = 24;
        m->layerHeight = 0.05;
    }

    // `layers` generated layers of width x height as the result to save, and
    // the printer's resolution to match.
    LayerSourceDouble& slice(int layers, int width, int height)
    {
        return install(std::make_unique<LayerSourceDouble>(layers, width, height));
    }

    // `result` as the result to save, and the printer's resolution to match.
    LayerSourceDouble& install(std::unique_ptr<LayerSourceDouble> result)
    {
        CurrentMachinePara* m = CurrentMachinePara::getInstance();
        m->resolutionX = result->width;
        m->resolutionY = result->height;
        source = std::move(result);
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

    // A save asked for by its path finds its format in the loader registry,
    // which holds only the formats a test registers when the program's
    // start-up did not fill it.
    static void registerFormat(MeshLoaderBase* format) { MeshLoaderProxy::getInstance()->registerLoader(format); }

    // The preview model a test's load left with the format, which the
    // program's completion would have taken over.
    static void dropLoadedModel(MeshLoaderBase& format)
    {
        delete static_cast<Model*>(format.result);
        format.result = nullptr;
    }

    // The whole content of a saved file; empty when it cannot be read.
    static QByteArray bytesOf(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir home;
    std::unique_ptr<PreviewDouble> preview;
    std::unique_ptr<LayerSourceDouble> source;
};
