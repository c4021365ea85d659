/*
 * Copies the live printer, profile and preview values into one plain structure and derives a
 * save's resin figures and layer walk from that copy. capture reads the interface's objects
 * directly and so belongs on the GUI thread; captureOnGuiThread brings other threads there.
 * resinFigures and layerWalk are const and work from the copied members, layerWalk also asking the
 * layer source for its walk or its layer heights.
 */
#include "formats/SliceSaveInputs.h"

#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ViewStatePort.h"
#include "settings/MultiProfileSwitchPort.h"
#include "slicer/MultiProfileWalk.h"
#include "formats/SliceLayerSource.h"
#include "jobs/GuiThreadCall.h"
#include "settings/CurrentMachinePara.h"
#include "settings/MachineListModel.h"
#include "slicer/SlicerJob.h"

namespace {
// The origin is part of the box: a single model spanning x 10 to 20 gives 0 to 20, and an empty
// plate gives just the point. Deleted and hidden models do not count.
Box3f shownModelsBox()
{
    Box3f box = Box3f::fromPoint(QVector3D(0, 0, 0));
    for (Model* model : ModelSet::getInstance()->models()) {
        if (!model || model->_m_deleted || !model->_m_visible)
            continue;
        Box3f bounds;
        model->boundsWithSupports(bounds);
        box.unite(bounds);
    }
    return box;
}
} // namespace

SliceSaveInputs SliceSaveInputs::capture()
{
    SliceSaveInputs in;
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    in.resolutionX = machine->resolutionX;
    in.resolutionY = machine->resolutionY;
    in.machineWidth = machine->machineWidth;
    in.machineDepth = machine->machineDepth;
    in.machineHeight = machine->machineHeight;
    in.machineType = machine->machineType;
    in.projectType = machine->projectType;
// Expands to one assignment per field of the shared list, so a field added to that list is copied
// without a change here. The conversion argument is not used.
#define VOLMIRAX_COPY_FIELD(type, name, conversion) in.profile.name = type(machine->name);
    VOLMIRAX_PROFILE_PRINT_FIELDS(VOLMIRAX_COPY_FIELD)
#undef VOLMIRAX_COPY_FIELD
    const MultiProfileSwitchPort* profiles = MultiProfileSwitchPort::instance();
    in.multiProfileEnabled = profiles->getEnabled();
    in.resinDensity = machine->resinDensity;
    in.resinPrice = machine->resinPrice;
    in.volumeOrMass = machine->volumeOrMass;
    in.resinUnit = machine->resinUnit;
    in.resin = machine->resin;
    const MachineListModel* machines = MachineListModel::getInstance();
    in.printerName = machines->getCurrentIndex() >= 0 ? machines->getCurrentMachineName() : QStringLiteral("None");
    in.profileName = machine->currProfile;
    in.zipExportFormat = machine->zipExportFormat;
    in.zSlowUpDistance = machine->zSlowUpDistance;
    // Both conditions are needed: a mode of 2 that remains while the profiles are switched off
    // does not count.
    in.areaProfiles = in.multiProfileEnabled && profiles->getMode() == 2;
    in.sceneBox = shownModelsBox();
    // The preview's summary holds what the user edited there; without a
    // preview the slice result's own summary serves.
    if (LayerPreviewPort* preview = LayerPreviewPort::current()) {
        in.hasSummary = true;
        in.previewShown = true;
        // Has to come before printSummary, or the copy would hold the estimate from before the
        // update.
        preview->updatePrintTime(0);
        in.summary = preview->printSummary();
        if (preview->subPictureExportEnabled) {
            const ViewStatePort* view = ViewStatePort::instance();
            in.shownLayersOnly = true;
            in.shownBottomRatio = view->bottomVisibleHeight_Ratio;
            in.shownTopRatio = view->topVisibleHeight_Ratio;
        }
    } else if (const SlicerJob* slicing = SlicerJob::existingInstance()) {
        // The shared pointer keeps this result alive while both fields are read, even if another
        // run replaces it. previewShown stays false on this path, so describesOpenedFile is false
        // despite a summary.
        const std::shared_ptr<const SliceResult> result = slicing->result();
        in.hasSummary = result->hasSummary;
        in.summary = result->summary;
    }
    return in;
}

SliceSaveInputs SliceSaveInputs::captureOnGuiThread()
{
    SliceSaveInputs in;
    // The lambda writes to a local by reference, so this relies on the call returning only once
    // the lambda has run.
    callOnGuiThread([&in] { in = capture(); });
    return in;
}

SliceSaveInputs::ResinFigures SliceSaveInputs::resinFigures(double volumeMm3) const
{
    ResinFigures r;
    // 20000 mm³ at a density of 1.1 make 20 ml and 22 g.
    r.volume = volumeMm3 / 1000.0;
    r.weight = volumeMm3 * resinDensity / 1000.0;
    const double unitPrice = volumeOrMass ? resinPrice : resinPrice * resinDensity;
    const int slash = resinUnit.indexOf(QLatin1Char('/'));
    r.currency = slash >= 0 ? resinUnit.left(slash) : QString();
    // With resinPrice 40, density 1.1 and volumeOrMass false, the unit price is 44 and 20000 mm³
    // come to 44 x 20000 / 1000000 = 0.88. The trip through float limits the result to float
    // precision.
    r.price = double(float(unitPrice * volumeMm3 / 1000000.0));
    return r;
}

namespace {

void copyPreviewPrintSummary(LayerParaContext& context, const PrintSummary& s)
{
    ProfilePrintPara& c = context.para.config;
    c.normalExposureTime = float(s.normalExposureTime);
    c.bottomLayerExposureTime = float(s.bottomLayerExposureTime);
    c.normalLayerLiftHeight = float(s.normalLayerLiftHeight);
    c.normalLayerLiftSpeed = float(s.normalLayerLiftSpeed);
    c.normalLayerDropSpeed = float(s.normalLayerDropSpeed);
}

} // namespace

LayerParaContext SliceSaveInputs::layerWalk(const SliceLayerSource& source) const
{
    LayerParaContext context;
    context.inputs = source.layerWalkInputs();
    if (!context.inputs) {
        // As many plain layers as the source holds, as thick as its first
        // one: the walk shrinks the profile's layer height like the slicer.
        auto plain = std::make_shared<LayerWalkInputs>();
        ProfilePrintPara& p = plain->profiles[QString()];
        p = profile;
        const int count = source.layerCount();
        const double first = count > 0 ? double(source.layerTopHeight(0)) : p.layerHeight;
        // Scales the height up front so that the walk's own shrinking lands on the source's height
        // again: 0.05 mm at a compensation of 102 is entered as 0.051. Only the copy in the walk
        // inputs changes, not this object's profile.
        p.layerHeight = p.bShrinkageXYRatio && p.zShrinkageCompensation > 0 ? first * (p.zShrinkageCompensation / 100)
                                                                            : first;
        LayerWalkModel top;
        top.top = float(first * count);
        plain->buildHeight = top.top;
        plain->models.push_back(top);
        context.inputs = plain;
    }
    // The summary's values go in after init, so they have the last word in the walk's config;
    // without a summary the config stays as init left it.
    MultiProfileWalk::init(context);
    if (hasSummary)
        copyPreviewPrintSummary(context, summary);
    return context;
}
