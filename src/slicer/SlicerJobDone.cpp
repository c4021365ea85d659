// The end of a slicing run on the GUI thread, and the changes that make a
// finished result stale.
#include "slicer/SlicerJob.h"

#include "core/CommonUtils.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "slicer/ExportFilterPort.h"
#include "slicer/LayerPreviewPort.h"
#include "settings/PluginCatalogPort.h"
#include "settings/CurrentMachinePara.h"
#include "settings/MachineListModel.h"
#include "slicer/PrintTimeEstimate.h"
#include "slicer/Slicer.h"
#include "settings/ModelListPort.h"
#include "core/ViewStatePort.h"

#include <algorithm>

namespace {

constexpr uint32_t collisionColour = 0xffff0000;

} // namespace

// Leaves the progress display first, whatever the outcome, then reports just one of three: a valid
// result opens the preview, else a collision is told, else the error text. A stopped run with
// neither collision nor error ends silently.
void SlicerJob::slicerDone_Slot(Job* job)
{
    Slicer::stopSpeedUpTimer();
    ViewStatePort* view = ViewStatePort::instance();
    view->setProgressValue(0.0f);
    view->setProgressText(QString());
    view->setIsSlicerFlag(false);
    ModelSet* scene = ModelSet::getInstance();
    // Colliding models are shown red until the next operation on the scene.
    for (int id : collidedModelIds())
        if (Model* model = scene->getModelById(id)) {
            // doOperation_Slot finds the model again by this flag or by its changed colour, and
            // puts the base colour back.
            model->_m_colliding = true;
            model->_m_colour = collisionColour;
            model->setBufferDirty(true);
        }
    // A run of a plate changed since the Slice click ends as a stopped one.
    if (job && !job->cancelRequested && sliceDataValid) {
        // The summary is stored before the mode changes, so that whatever reacts to the preview
        // mode finds the figures of this run.
        fillPreviewSummary();
        view->setUiMode(QStringLiteral("preview"));
    } else if (collided && ModelListPort::instance()->listedModelCount() > 0) {
        emit infoSig(tr("Model collision detected"));
        emit infoSig(QStringLiteral("@@:delay:%1").arg(3000));
    } else if (!errorText.isEmpty()) {
        emit infoSig(errorText);
        emit infoSig(QStringLiteral("@@:delay:%1").arg(3000));
    }
    // Warnings do not depend on the outcome: they follow a good result as well as a failed one.
    if (!runWarnings.isEmpty()) {
        emit infoSig(runWarnings.join('\n'));
        emit infoSig(QStringLiteral("@@:delay:%1").arg(3000));
    }
}

// Clears the valid flag as well as cancelling, since slicerDone_Slot tests both: a run that ends
// after this call must not open the preview on the strength of one of them.
void SlicerJob::setSlicerDatInvalid()
{
    notePlateChange_();
    sliceDataValid = false;
    cancel();
}

void SlicerJob::supportModeSwitch_Slot(bool /*enable*/)
{
    setSlicerDatInvalid();
}

// Runs on changes into the preview as well as out of it, and cancels in both cases. Outside the
// preview it sets the volume flag again, which runSummary clears when the volume was not asked
// for.
void SlicerJob::uiMode_Slot()
{
    LayerPreviewPort* preview = LayerPreviewPort::current();
    if (preview && ViewStatePort::instance()->uiMode != QLatin1String("preview"))
        preview->editPrintSummary([](PrintSummary& s) { s.bVolumeValid = true; });
    cancel();
}

// Makes no cancel call of its own, unlike setSlicerDatInvalid: uiMode_Slot is connected to the
// mode's notify signal and cancels when that arrives.
void SlicerJob::changedMachineSlot()
{
    notePlateChange_();
    sliceDataValid = false;
    ViewStatePort::instance()->setUiMode(QStringLiteral("model"));
}

// The layers and the summary of a slice were made from the print settings:
// one edited since (a layer height, an exposure, the profile) makes the slice
// stale, as another printer does. A slice file opened for its layers was not
// made from them and stays.
void SlicerJob::changedPrintSettingsSlot()
{
    // A run under way counts too, even with no valid result yet, because it was started with the
    // settings from before the edit.
    if (!sliceDataValid && !running)
        return;
    setSlicerDatInvalid();
    ViewStatePort* view = ViewStatePort::instance();
    if (view->uiMode == QLatin1String("preview"))
        view->setUiMode(QStringLiteral("model"));
}

void SlicerJob::doOperation_Slot(int /*op*/)
{
    notePlateChange_();
    sliceDataValid = false;
    cancel();
    for (Model* model : ModelSet::getInstance()->models()) {
        // Untouched models are skipped, so their buffers are not marked dirty on each operation. A
        // model is restored if either mark is set, the flag or a colour other than its base
        // colour.
        if (!model->_m_colliding && model->_m_colour == model->_m_baseColour)
            continue;
        model->_m_colliding = false;
        model->_m_colour = model->_m_baseColour;
        model->setBufferDirty(true);
    }
}

// The visible height is updated first because runSummary reads it for the print height. The
// summary goes into the result as well as into the preview, so it is kept when no preview exists.
void SlicerJob::fillPreviewSummary()
{
    ViewStatePort::instance()->updateMaxVisibleHeight();
    const PrintSummary summary = runSummary();
    replaceResult_([&summary](SliceResult& r) {
        r.hasSummary = true;
        r.summary = summary;
    });
    if (LayerPreviewPort* preview = LayerPreviewPort::current())
        preview->editPrintSummary([&summary](PrintSummary& s) { s = summary; });
}

// Reads the printer settings as they stand at the call, not a copy from the start of the run, so
// it has to be called while the result still matches them. Only the layer count and the resin
// volume come from the result.
PrintSummary SlicerJob::runSummary() const
{
    const ViewStatePort* view = ViewStatePort::instance();
    const CurrentMachinePara* m = CurrentMachinePara::getInstance();
    const QString machineName = MachineListModel::getInstance()->getCurrentMachineName();
    // The slice files this printer takes, with the plug-ins' save formats;
    // a plug-in with formats of its own for this printer replaces the list.
    PluginCatalogPort* plugins = PluginCatalogPort::instance();
    QStringList ownFormats = m->defaultSlicerExport;
    if (plugins->hasMachineSpecifyFormat(m->machineType))
        ownFormats.clear();
    const QString exportFilter = ExportFilterPort::instance()->mergeExportFilters(
        ownFormats, plugins->suffixFilterList(1), plugins->saveSuffixPattern(1));
    PrintSummary s;
    s.blankPrintValues();
    // A scene reaching above the printer is cut off at its height: 210 visible on a printer of 200
    // gives 200.
    s.printHeight = std::min(double(m->machineHeight), double(view->maxVisibleHeight));
    s.normalRestTimeBeforeLift = m->normalRestTimeBeforeLift;
    s.normalRestTimeAfterLift = m->normalRestTimeAfterLift;
    s.normalRestTimeAfterRetract = m->normalRestTimeAfterRetract;
    s.transitionLayerCount = m->transitionLayerCount;
    s.transitionLayerType = m->transitionLayerType;
    s.bottomLayerLiftHeight2 = m->bottomLayerLiftHeight2;
    s.normalLayerLiftHeight2 = m->normalLayerLiftHeight2;
    s.normalLayerDropHeight2 = m->normalLayerDropHeight2;
    s.bottomLayerLiftSpeed2 = m->bottomLayerLiftSpeed2;
    s.normalLayerLiftSpeed2 = m->normalLayerLiftSpeed2;
    s.normalLayerDropSpeed2 = m->normalLayerDropSpeed2;
    s.bottomLayerDropSpeed = m->bottomLayerDropSpeed;
    s.bottomLayerDropSpeed2 = m->bottomLayerDropSpeed2;
    s.edgeExposureMM = m->edgeExposureMM;
    s.edgeExposureTimeS = m->edgeExposureTimeS;
    s.bottomEdgeExposureMM = m->bottomEdgeExposureMM;
    s.bottomEdgeExposureTimeS = m->bottomEdgeExposureTimeS;
    s.bottomRestTimeAfterLift = m->bottomRestTimeAfterLift;
    s.bottomRestTimeBeforeLift = m->bottomRestTimeBeforeLift;
    s.bottomRestTimeAfterRetract = m->bottomRestTimeAfterRetract;
    s.bottomLayerDropHeight2 = m->bottomLayerDropHeight2;
    s.layerHeight = m->layerHeight;
    s.normalLayerDropSpeed = m->normalLayerDropSpeed;
    s.bottomLayerExposureTime = m->bottomLayerExposureTime;
    s.normalExposureTime = m->normalExposureTime;
    s.normalLayerLiftHeight = m->normalLayerLiftHeight;
    s.zSlowUpDistance = m->zSlowUpDistance;
    s.normalLayerLiftSpeed = m->normalLayerLiftSpeed;
    s.machineName = machineName.isEmpty() ? QStringLiteral("None") : machineName;
    s.machineType = m->machineType;
    s.currFileName = ModelListPort::instance()->currentEntryName();
    s.previewSaveFilter = exportFilter;
    s.plateSizeX = m->machineWidth;
    s.plateSizeY = m->machineDepth;
    s.plateOffsets = {{0.0, 0.0, 0.0, 0.0}};
    s.bottomLayerLiftHeight = m->bottomLayerLiftHeight;
    s.bottomLayerLiftSpeed = m->bottomLayerLiftSpeed;
    s.bottomLightOffTime = m->bottomLightOffTime;
    s.lightOffTime = m->lightOffTime;
    s.bottomLayerCount = m->bottomLayerCount;
    s.totalLayer = result()->layerCount();
    s.printWaitMode = m->printWaitMode;

    const VolumeSummary v =
        volumeSummary(result()->resinVolume, m->resinDensity, m->resinPrice, m->volumeOrMass, m->resinUnit);
    s.volume = v.volumeMl;
    s.weight = v.weightG;
    s.priceValue = v.price;
    s.priceUnit = v.currency;
    // Without a computed volume the figures above mean nothing, so they are flagged invalid and
    // the text becomes a link to the slicing option.
    if (!volumeWhenSlicing) {
        s.bVolumeValid = false;
        s.volumeInfo = makeLinkText(tr("{???}"), QStringLiteral("@CMD:SHOW_SLICER_OPTION"));
    }
    // Works on the summary itself, so it comes after the settings and the layer count are filled
    // in.
    PrintTimeEstimate::update(s, PrintTimeEstimate::compensationOf(*m));
    return s;
}

// Takes the volume in cubic millimetres and the density in grams per millilitre. The price is per
// litre when perVolume is set, otherwise per kilogram, which the density turns into a price per
// litre. For 50000 at density 1.1 and price 30 this gives 50 ml and 55 g, costing 1.5 by volume or
// 1.65 by mass. The currency is the part of the unit before the slash, empty when there is none.
SlicerJob::VolumeSummary SlicerJob::volumeSummary(double volume, double density, double unitPrice, bool perVolume,
                                                  const QString& unit)
{
    VolumeSummary s;
    s.volumeMl = volume / 1000.0;
    s.weightG = volume * density / 1000.0;
    const double u = perVolume ? unitPrice : unitPrice * density;
    const int slash = unit.indexOf('/');
    s.currency = slash < 0 ? QString() : unit.left(slash);
    s.price = float(u * volume / 1000000.0);
    return s;
}
