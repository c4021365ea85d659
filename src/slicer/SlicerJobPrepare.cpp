// Scene entry of a slicing run: the models, supports and rafts of the scene
// become the pool's element lists, each with the profile that applies to it.
#include "slicer/SlicerJob.h"

#include "slicer/MultiProfileWalk.h"
#include "slicer/LayerWalkInputs.h"
#include "core/AreaSelectionPort.h"
#include "core/ElementMesh.h"
#include "core/HoleMarkerPort.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "slicer/OperationSignalPort.h"
#include "settings/ConfigSet.h"
#include "slicer/SlicerElement.h"
#include "slicer/SlicerJobPool.h"
#include "slicer/SlicerLayerPreview.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"
#include "core/SupportSetPort.h"
#include "core/ViewStatePort.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutexLocker>
#include <QThread>
#include <QtConcurrent/QtConcurrentMap>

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
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->thread() == QThread::currentThread())
        end();
    else
        QMetaObject::invokeMethod(app, end, Qt::QueuedConnection);
}

QString sceneName(const Model* model)
{
    return model->_m_displayName.isEmpty() ? model->_m_name : model->_m_displayName;
}

} // namespace

SlicerJob* SlicerJob::getInstance()
{
    static SlicerJob* instance = [] {
        auto* job = new SlicerJob(SlicerJobPool::getInstance());
        connect(ConfigSet::getInstance(), &ConfigSet::changeMachineSig, job, &SlicerJob::changedMachineSlot);
        connect(OperationSignalPort::instance(), &OperationSignalPort::doOperationSig, job, &SlicerJob::doOperation_Slot);
        connect(ViewStatePort::instance(), &ViewStatePort::uiMode_Notify, job, &SlicerJob::uiMode_Slot);
        // A finished run is what the layer view shows from now on.
        connect(job, &Job::doneSig, job, [](Job* done) {
            if (!done->cancelRequested)
                SlicerLayerPreview::getInstance()->connectPreviewRequests();
        });
        return job;
    }();
    return instance;
}

void SlicerJob::setRunSettings(const SliceRunSettings& settings)
{
    settings_ = settings;
    sceneRun_ = true;
}

bool SlicerJob::prepare()
{
    runWarnings.clear();
    setProgress(0.05f);
    endViewSelections();
    std::vector<Model*> models;
    for (Model* model : ModelSet::getInstance()->models())
        if (!model->_m_deleted)
            models.push_back(model);
    if (models.empty())
        return false;

    setPlatform(settings_.machineWidth, settings_.machineDepth);
    setRunParameters(float(settings_.current.layerHeight), settings_.machineHeight, settings_.resolutionX,
                     settings_.resolutionY);
    volumeWhenSlicing = settings_.volumeWhenSlicing;
    const size_t n = models.size();
    for (size_t i = 0; i < n; ++i) {
        setProgress(float((2.5 + 6.25 * double(i) / double(n)) / 100.0));
        models[i]->applyTransform(false, nullptr, nullptr);
    }

    // The walk of this run: the rules copied when it was requested, the
    // scene as it stands now that every transform is baked.
    auto walk = settings_.walk ? std::make_shared<LayerWalkInputs>(*settings_.walk)
                               : std::make_shared<LayerWalkInputs>();
    if (!settings_.walk) {
        walk->profiles[QString()] = settings_.current;
        walk->buildHeight = settings_.machineHeight;
    }
    walk->models = LayerWalkInputs::sceneModels();
    walkInputs_ = walk;
    LayerParaContext context;
    context.inputs = walkInputs_;
    MultiProfileWalk::init(context);

    for (size_t i = 0; i < n; ++i) {
        setProgress(float((8.75 + 6.25 * double(i) / double(n)) / 100.0));
        addModelElements_(models[i], modelProfile_(models[i], context));
    }
    binElementMeshes_();
    setProgress(0.2375f);
    return true;
}

ProfilePrintPara SlicerJob::modelProfile_(const Model* model, const LayerParaContext& context)
{
    const LayerWalkInputs& in = *walkInputs_;
    if (!in.enabled || in.mode != 1)
        return settings_.current;
    const QString name = sceneName(model);
    for (int r = in.rows.size() - 1; r >= 0; --r) {
        const MultiProfileItem& row = in.rows[r];
        if (row.typeIndex == 2 || !row.modelName.contains(name))
            continue;
        // The entry that lights the body: under the body's own key when a
        // later row took the supports.
        const int own = model->_m_id | (row.typeIndex != 0 ? LayerParaContext::bodyBit : LayerParaContext::bothBits);
        for (const int key : {own, model->_m_id | LayerParaContext::bodyBit}) {
            auto it = context.modelEntries.find(key);
            if (it != context.modelEntries.end())
                return it->second.config;
        }
        // Slicing with no profile at all would leave the model out of every
        // layer: the current profile is the sound choice, and the user hears of it.
        const QString text = tr("%1: its multi-profile row has no profile stored, sliced with the current profile %2")
                                 .arg(name, in.currentProfile);
        qWarning().noquote() << text;
        runWarnings.append(text);
        return settings_.current;
    }
    return settings_.current;
}

void SlicerJob::addModelElements_(Model* model, const ProfilePrintPara& profile)
{
    SlicerElement e;
    e.mesh = &model->_m_mesh;
    e.modelId = model->_m_id;
    e.position = QVector3D(model->_m_position.x(), model->_m_position.y(),
                           model->_m_position.z() + model->_m_lift);
    e.kind = SlicerElement::model;
    e.boxMin = model->_m_boxMin;
    e.boxMax = model->_m_boxMax;
    setProfileFields(e, profile);
    e.shrinkage = settings_.shrinkageXYRatio;
    if (e.shrinkage) {
        e.shrinkX = profile.xShrinkageCompensation / 100;
        e.shrinkY = profile.yShrinkageCompensation / 100;
    }
    pool_->models.push_back(e);

    // Every model gets its group here, so that later steps find one.
    if (SupportGroup* group = SupportSetPort::instance()->getSupportGroup(model->_m_id)) {
        QMutexLocker lock(&group->mutex);
        for (SupportPart* part : group->parts) {
            SlicerElement s;
            s.mesh = &part->mesh;
            s.modelId = e.modelId;
            s.position = e.position;
            s.kind = part->type == 6 ? SlicerElement::raft : SlicerElement::support;
            part->mesh.boundingBox(&s.boxMin, &s.boxMax);
            s.shrinkage = e.shrinkage;
            s.shrinkX = e.shrinkX;
            s.shrinkY = e.shrinkY;
            (s.kind == SlicerElement::raft ? pool_->rafts : pool_->supports).push_back(s);
        }
    }
    SlicerElement second = e;
    second.kind = SlicerElement::secondMesh;
    second.mesh = &model->_m_auxMesh1;
    if (settings_.fillPattern != QLatin1String("None"))
        pool_->secondMeshes.push_back(second);
    SlicerElement third = second;
    third.kind = SlicerElement::thirdMesh;
    third.mesh = &model->_m_auxMesh2;
    pool_->thirdMeshes.push_back(third);
}

void SlicerJob::binElementMeshes_()
{
    ModelSet* scene = ModelSet::getInstance();
    setProgress(0.15f);
    // Every model's bins are its own, so the models are binned side by side,
    // each under its model's and its mesh's lock.
    std::vector<const SlicerElement*> models;
    for (const SlicerElement& e : pool_->models)
        models.push_back(&e);
    QtConcurrent::blockingMap(models, [scene](const SlicerElement* e) {
        Model* model = scene->getModelById(e->modelId);
        if (!model)
            return;
        QMutexLocker modelLock(&model->_m_mutex);
        QMutexLocker meshLock(&e->mesh->mutex);
        e->mesh->preProcessSlicer(2, binStep);
    });
    // Support meshes under their group's lock, taken once per model.
    for (const std::vector<SlicerElement>* list : {&pool_->supports, &pool_->rafts}) {
        size_t i = 0;
        while (i < list->size()) {
            const int id = (*list)[i].modelId;
            SupportGroup* group = SupportSetPort::instance()->findSupportGroup(id);
            QMutexLocker groupLock(group ? &group->mutex : nullptr);
            for (; i < list->size() && (*list)[i].modelId == id; ++i) {
                QMutexLocker meshLock(&(*list)[i].mesh->mutex);
                (*list)[i].mesh->preProcessSlicer(2, binStep);
            }
        }
    }
    for (const std::vector<SlicerElement>* list : {&pool_->secondMeshes, &pool_->thirdMeshes})
        for (const SlicerElement& e : *list) {
            QMutexLocker meshLock(&e.mesh->mutex);
            e.mesh->preProcessSlicer(2, binStep);
        }
    setProgress(0.2125f);
}
