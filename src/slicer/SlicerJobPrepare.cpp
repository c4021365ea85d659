// Scene entry of a slicing run: the models, supports and rafts of the scene
// become the pool's element lists, each with the profile that applies to it.
#include "slicer/SlicerJob.h"
#include "slicer/SlicerLog.h"

#include "slicer/MultiProfileWalk.h"
#include "slicer/LayerWalkInputs.h"
#include "core/AreaSelectionPort.h"
#include "core/ElementMesh.h"
#include "core/HoleMarkerPort.h"
#include "slicer/OperationSignalPort.h"
#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"
#include "slicer/SliceScene.h"
#include "slicer/SlicerElement.h"
#include "slicer/SlicerJobPool.h"
#include "slicer/SlicerLayerPreview.h"
#include "core/ViewStatePort.h"
#include "jobs/GuiThreadCall.h"

#include <QMutexLocker>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <atomic>

namespace {

// z bins of 0.01 mm: a layer visits only the triangles near its plane.
constexpr double binStep = 0.01;

void setProfileFields(SlicerElement& e, const ProfilePrintPara& p)
{
    e.bBottomInnerOutterCircleOffsetEnable = p.bBottomInnerOutterCircleOffsetEnable;
    e.bInnerOutterCircleOffsetEnable = p.bInnerOutterCircleOffsetEnable;
    e.circleParityDifference = p.circleParityDifference;
    e.bottomInnerCircleOffset = p.bottomInnerCircleOffset;
    e.bottomOutterCircleOffset = p.bottomOutterCircleOffset;
    e.innerCircleOffset = p.innerCircleOffset;
    e.outterCircleOffset = p.outterCircleOffset;
    e.bottomLayerCount = p.bottomLayerCount;
    e.antiAliasing = p.bAntiAliasing;
    e.fullGreyLevel = p.maxGreyLevel;
    e.upperGreyLevel = p.maxGreyLevel;
    e.lowerGreyLevel = p.minGreyLevel;
    e.imageBlur = p.bImageBlur;
    e.imageBlurPixel = p.imageBlurPixel;
}

// A slice ends the drill's wait for a click and forgets the area selection.
// Both are the window's state: changed on its thread, and without waiting
// for it, since a run may start on the job thread.
void endViewSelections()
{
    const auto end = [] {
        HoleMarkerPort::instance()->clearDigHoldAppending();
        AreaSelectionPort::instance()->reset();
    };
    postToGuiThread(end);
}

} // namespace

namespace {
std::atomic<SlicerJob*> madeInstance{nullptr};
} // namespace

SlicerJob* SlicerJob::existingInstance()
{
    return madeInstance.load(std::memory_order_acquire);
}

SlicerJob* SlicerJob::getInstance()
{
    static SlicerJob* instance = [] {
        auto* job = new SlicerJob(SlicerJobPool::getInstance());
        connect(ConfigSet::getInstance(), &ConfigSet::changeMachineSig, job, &SlicerJob::changedMachineSlot);
        connect(CurrentMachinePara::getInstance(), &CurrentMachinePara::currentMachineParaChange_Notify, job,
                &SlicerJob::changedPrintSettingsSlot);
        connect(OperationSignalPort::instance(), &OperationSignalPort::doOperationSig, job, &SlicerJob::doOperation_Slot);
        connect(ViewStatePort::instance(), &ViewStatePort::uiMode_Notify, job, &SlicerJob::uiMode_Slot);
        // A finished run is what the layer view shows from now on.
        connect(job, &Job::doneSig, job, [](Job* done) {
            if (!done->cancelRequested)
                SlicerLayerPreview::getInstance()->connectPreviewRequests();
        });
        madeInstance.store(job, std::memory_order_release);
        return job;
    }();
    return instance;
}

void SlicerJob::setRunSettings(const SliceRunSettings& settings, std::shared_ptr<SliceScene> scene)
{
    settings_ = settings;
    scene_ = std::move(scene);
    sceneRun_ = true;
}

bool SlicerJob::prepare()
{
    runWarnings.clear();
    setProgress(0.05f);
    endViewSelections();
    std::shared_ptr<SliceScene> scene = scene_;
    if (!scene || scene->empty())
        return false;
    pool_->scene = scene;

    setPlatform(settings_.machineWidth, settings_.machineDepth);
    setRunParameters(float(settings_.current.layerHeight), settings_.machineHeight, settings_.resolutionX,
                     settings_.resolutionY);
    volumeWhenSlicing = settings_.volumeWhenSlicing;
    setProgress(0.025f);
    scene->bake();

    // The walk of this run: the rules copied when it was requested, the
    // scene as it was then, placed as its bake leaves it.
    auto walk = settings_.walk ? std::make_shared<LayerWalkInputs>(*settings_.walk)
                               : std::make_shared<LayerWalkInputs>();
    if (!settings_.walk) {
        walk->profiles[QString()] = settings_.current;
        walk->buildHeight = settings_.machineHeight;
    }
    walk->models = scene->walkModels();
    walkInputs_ = walk;
    LayerParaContext context;
    context.inputs = walkInputs_;
    MultiProfileWalk::init(context);

    const size_t n = scene->items.size();
    for (size_t i = 0; i < n; ++i) {
        setProgress(float((8.75 + 6.25 * double(i) / double(n)) / 100.0));
        SliceScene::Item& item = scene->items[i];
        addModelElements_(item, modelProfile_(item.id, item.name, context));
    }
    binElementMeshes_();
    setProgress(0.2375f);
    return true;
}

ProfilePrintPara SlicerJob::modelProfile_(int modelId, const QString& name, const LayerParaContext& context)
{
    const LayerWalkInputs& in = *walkInputs_;
    if (!in.enabled || in.mode != 1)
        return settings_.current;
    for (int r = in.rows.size() - 1; r >= 0; --r) {
        const MultiProfileItem& row = in.rows[r];
        if (row.typeIndex == 2 || !row.modelName.contains(name))
            continue;
        // The entry that lights the body: under the body's own key when a
        // later row took the supports.
        const int own = modelId | (row.typeIndex != 0 ? LayerParaContext::bodyBit : LayerParaContext::bothBits);
        for (const int key : {own, modelId | LayerParaContext::bodyBit}) {
            auto it = context.modelEntries.find(key);
            if (it != context.modelEntries.end())
                return it->second.config;
        }
        // Slicing with no profile at all would leave the model out of every
        // layer: the current profile is the sound choice, and the user hears of it.
        const QString text = tr("%1: its multi-profile row has no profile stored, sliced with the current profile %2")
                                 .arg(name, in.currentProfile);
        qCWarning(slicerLog).noquote() << text;
        runWarnings.append(text);
        return settings_.current;
    }
    return settings_.current;
}

void SlicerJob::addModelElements_(SliceScene::Item& item, const ProfilePrintPara& profile)
{
    SlicerElement e;
    e.mesh = item.mesh.get();
    e.modelId = item.id;
    e.position = item.origin();
    e.kind = SlicerElement::model;
    e.boxMin = item.boxMin;
    e.boxMax = item.boxMax;
    setProfileFields(e, profile);
    e.shrinkage = settings_.shrinkageXYRatio;
    if (e.shrinkage) {
        e.shrinkX = profile.xShrinkageCompensation / 100;
        e.shrinkY = profile.yShrinkageCompensation / 100;
    }
    pool_->models.push_back(e);

    for (const SliceScene::Support& support : item.supports) {
        SlicerElement s;
        s.mesh = support.mesh.get();
        s.modelId = e.modelId;
        s.position = e.position;
        s.kind = support.raft ? SlicerElement::raft : SlicerElement::support;
        support.mesh->boundingBox(&s.boxMin, &s.boxMax);
        s.shrinkage = e.shrinkage;
        s.shrinkX = e.shrinkX;
        s.shrinkY = e.shrinkY;
        (s.kind == SlicerElement::raft ? pool_->rafts : pool_->supports).push_back(s);
    }
    SlicerElement second = e;
    second.kind = SlicerElement::secondMesh;
    second.mesh = item.auxMesh1.get();
    if (settings_.fillPattern != QLatin1String("None"))
        pool_->secondMeshes.push_back(second);
    SlicerElement third = second;
    third.kind = SlicerElement::thirdMesh;
    third.mesh = item.auxMesh2.get();
    pool_->thirdMeshes.push_back(third);
}

void SlicerJob::binElementMeshes_()
{
    setProgress(0.15f);
    // The meshes are the run's own copies, each binned by one thread.
    std::vector<ElementMesh*> meshes;
    for (const std::vector<SlicerElement>* list :
         {&pool_->models, &pool_->supports, &pool_->rafts, &pool_->secondMeshes, &pool_->thirdMeshes})
        for (const SlicerElement& e : *list)
            meshes.push_back(e.mesh);
    std::sort(meshes.begin(), meshes.end());
    meshes.erase(std::unique(meshes.begin(), meshes.end()), meshes.end());
    QtConcurrent::blockingMap(meshes, [](ElementMesh* mesh) {
        QMutexLocker meshLock(&mesh->mutex);
        mesh->preProcessSlicer(2, binStep);
    });
    setProgress(0.2125f);
}
