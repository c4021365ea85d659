#pragma once

#include "core/Box3f.h"
#include "slicer/LayerParaContext.h"
#include "slicer/LayerPreviewPort.h"
#include "settings/ProfilePrintPara.h"

#include <QString>
#include <QVector3D>

class SliceLayerSource;

// The printer, profile and print-summary values a slice-file save works
// with, copied on the GUI thread when the user asks for the save, so that
// the save and its pool threads never read settings that the interface may
// be changing, even while the save waits in the queue.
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
    // Resin: density g/cm³, price per ml (volumeOrMass) or per g, and the
    // cost unit ("$/ml").
    double resinDensity = 0.0;
    double resinPrice = 0.0;
    bool volumeOrMass = true;
    QString resinUnit;
    // Further printer values some writers record: the resin's name, the
    // printer's and profile's names ("None" without a listed printer), the
    // image archive's layout, its slow-lift distance, and whether its
    // layers follow area profiles.
    QString resin;
    QString printerName;
    QString profileName;
    QString zipExportFormat;
    double zSlowUpDistance = 0.0;
    bool areaProfiles = false;
    // The box of every shown model with its supports, grown from the
    // origin, which some files record: the plate as the save was asked for,
    // not as it is when the save runs.
    Box3f sceneBox = Box3f::fromPoint(QVector3D(0, 0, 0));

    // The preview's print summary; absent when no preview item exists.
    bool hasSummary = false;
    PrintSummary summary;
    // Whether a preview item existed: only its summary describes an opened
    // slice file, which a copy rewrites.
    bool previewShown = false;
    // What a copy of an opened slice file rewrites: its preview's summary.
    bool describesOpenedFile() const { return previewShown && hasSummary; }
    // The preview's one-shot request (Ctrl+E) to write only the layers the
    // view shows, and that range as ratios of the height.
    bool shownLayersOnly = false;
    double shownBottomRatio = 0.0;
    double shownTopRatio = 1.0;

    // From the current printer, its current profile and the preview item
    // (whose print-time estimate is brought up to date first). GUI thread.
    static SliceSaveInputs capture();
    // The same from any thread: taken on the GUI thread, which must not be
    // waiting for the caller.
    static SliceSaveInputs captureOnGuiThread();

    // Volume (ml), weight (g) and price of a resin volume in mm³.
    struct ResinFigures
    {
        double volume = 0.0;
        double weight = 0.0;
        double price = 0.0;
        QString currency;
    };
    ResinFigures resinFigures(double volumeMm3) const;

    // The per-layer walk of a save, standing before the first layer: the
    // walk the source was sliced with or, when it keeps none, the plain walk
    // of the profile up to the source's top layer; either way with the
    // preview's edited exposure and motion values.
    LayerParaContext layerWalk(const SliceLayerSource& source) const;
};
