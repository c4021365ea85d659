/*
 * Feeds the placement panels with the shown model's position, size, scale and last rotation,
 * tracks which tool panel is open, and duplicates models. The getters read m_shownModel, so
 * updateCurrentModel checks that pointer against the scene before its signals make the panels read
 * again. Duplicating bakes the source as placed into a new Model with its supports, then hands the
 * copy to ModelFileService the way a finished load arrives.
 */
#include "scene/CurrentModelPara.h"

#include "core/GuiRenderLock.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/SupportSetPort.h"
#include "io/MeshLoaderBase.h"
#include "scene/LoadedFileListModel.h"
#include "scene/ModelFileService.h"
#include "scene/WindowOpHub.h"
#include "tools/OperationHelpers.h"

#include <QMutexLocker>

namespace {
double component(const Vec3d& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}
} // namespace

CurrentModelPara* CurrentModelPara::getInstance()
{
    static CurrentModelPara* instance = new CurrentModelPara();
    return instance;
}

CurrentModelPara::CurrentModelPara()
{
    scaleLock = true;
}

void CurrentModelPara::forgetShownModel()
{
    // Cleared by hand, since updateCurrentModel(nullptr) alone keeps the shown model.
    m_shownModel = nullptr;
    updateCurrentModel(nullptr);
}

// Null means refresh: the shown model stays, unless it has left the scene or is marked deleted.
// Only the panels that are open get their signals.
void CurrentModelPara::updateCurrentModel(Model* model)
{
    if (model)
        m_shownModel = model;
    // contains is asked first, so _m_deleted is read only from a model still in the set.
    if (m_shownModel && (!ModelSet::getInstance()->contains(m_shownModel) || m_shownModel->_m_deleted))
        m_shownModel = nullptr;
    if (transformUiVisible) {
        emit x_Notify();
        emit y_Notify();
        emit z_Notify();
    }
    if (scaleUiVisible) {
        emit sizeX_Notify();
        emit sizeY_Notify();
        emit sizeZ_Notify();
        emit scaleX_Notify();
        emit scaleY_Notify();
        emit scaleZ_Notify();
    }
    if (rotateUiVisible) {
        emit rotateX_Notify();
        emit rotateY_Notify();
        emit rotateZ_Notify();
    }
}

// ---------------------------------------------------------------- placement

double CurrentModelPara::getX() const
{
    return m_shownModel ? double(m_shownModel->_m_position.x()) : 0.0;
}

double CurrentModelPara::getY() const
{
    return m_shownModel ? double(m_shownModel->_m_position.y()) : 0.0;
}

double CurrentModelPara::getZ() const
{
    // The height shown is the lift, not the z of _m_position.
    return m_shownModel ? double(m_shownModel->_m_lift) : 0.0;
}

double CurrentModelPara::scalePercent_(int axis) const
{
    // A scale of 1.25 is shown as 125; without a model it is 0.
    return m_shownModel ? component(m_shownModel->_m_scale, axis) * 100.0 : 0.0;
}

double CurrentModelPara::size_(int axis) const
{
    // The size follows from the size at loading: 40 loaded at a scale of 1.5 gives 60.
    return m_shownModel ? component(m_shownModel->_m_loadedSize, axis) * component(m_shownModel->_m_scale, axis) : 0.0;
}

double CurrentModelPara::lastRotation_(int axis) const
{
    // Only the latest step counts. After 30 about axis 0 and then 45 about axis 2, axis 2 reads 45
    // and axis 0 reads 0 again.
    if (!m_shownModel || m_shownModel->_m_rotationSteps.empty())
        return 0.0;
    const RotationStep& last = m_shownModel->_m_rotationSteps.back();
    return last.type == axis ? double(last.a) : 0.0;
}

// ---------------------------------------------------------------- panels

bool CurrentModelPara::isToolVisible(const QString& tool) const
{
    if (tool == QLatin1String("Select"))
        return selectUiVisible;
    if (tool == QLatin1String("transform"))
        return transformUiVisible;
    if (tool == QLatin1String("scale"))
        return scaleUiVisible;
    if (tool == QLatin1String("rotate"))
        return rotateUiVisible;
    if (tool == QLatin1String("mirror"))
        return mirrorUiVisible;
    return false;
}

void CurrentModelPara::setToolVisible(const QString& tool)
{
    // At most one flag ends up true; a name that matches none of the five closes all the panels.
    selectUiVisible = tool == QLatin1String("Select");
    transformUiVisible = tool == QLatin1String("transform");
    scaleUiVisible = tool == QLatin1String("scale");
    rotateUiVisible = tool == QLatin1String("rotate");
    mirrorUiVisible = tool == QLatin1String("mirror");
    // Called after the flags are set, because it notifies the values of the open panels only; the
    // newly opened one is thus refreshed before its visibility is announced.
    updateCurrentModel(nullptr);
    emit selectUiVisible_Notify();
    emit transformUiVisible_Notify();
    emit scaleUiVisible_Notify();
    emit rotateUiVisible_Notify();
    emit mirrorUiVisible_Notify();
}

void CurrentModelPara::setScaleLock(bool enable)
{
    scaleLock = enable;
    // Switching the lock on refreshes the open panels; switching it off changes just the flag.
    if (enable)
        updateCurrentModel(nullptr);
}

void CurrentModelPara::scaleToFit()
{
    WindowOpHub::getInstance()->execCMD(QStringLiteral("@CMD:AUTOSCALE:-1"));
}

void CurrentModelPara::setSelectUiVisible(bool value)
{
    // Changes this one panel and leaves the others as they are, unlike setToolVisible; the values
    // are not refreshed either.
    selectUiVisible = value;
    emit selectUiVisible_Notify();
}

void CurrentModelPara::setTransformUiVisible(bool value)
{
    transformUiVisible = value;
    emit transformUiVisible_Notify();
}

void CurrentModelPara::setScaleUiVisible(bool value)
{
    scaleUiVisible = value;
    emit scaleUiVisible_Notify();
}

void CurrentModelPara::setRotateUiVisible(bool value)
{
    rotateUiVisible = value;
    emit rotateUiVisible_Notify();
}

void CurrentModelPara::setMirrorUiVisible(bool value)
{
    mirrorUiVisible = value;
    emit mirrorUiVisible_Notify();
}

void CurrentModelPara::setSpecifyNoSupportFaceFlag(bool value)
{
    specifyNoSupportFaceFlag = value;
    emit specifyNoSupportFaceFlag_Notify();
}

void CurrentModelPara::setBSetAsBottom(bool value)
{
    bSetAsBottom = value;
    emit bSetAsBottom_Notify();
}

void CurrentModelPara::setBRotateByCombinationCenter(bool value)
{
    bRotateByCombinationCenter = value;
    emit bRotateByCombinationCenter_Notify();
}

void CurrentModelPara::setBMirrorKeepModel(bool value)
{
    bMirrorKeepModel = value;
    emit bMirrorKeepModel_Notify();
}

// ---------------------------------------------------------------- duplicates

// The copy gets the source's mesh as placed, its supports and its marks.
// Baking into the copy turns the source's own axes too; they are put back.
void CurrentModelPara::bakeIntoCopy_(Model* source, Model* copy, SupportGroup* copyGroup)
{
    // Frames draw the source meanwhile: they see it before or after.
    GuiRenderLock frames;
    const Vec3d xAxis = source->_m_localXAxis;
    const Vec3d zAxis = source->_m_localZAxis;
    source->applyTransform(true, &copy->_m_mesh, copyGroup);
    {
        QMutexLocker lock(&source->_m_mutex);
        // The box has to be brought up to date before its fields are copied below.
        source->updateTransformedBox();
        copy->_m_lift = source->_m_lift;
        copy->_m_scale = source->_m_scale;
        // The copy's reference is the source's present scale, not the source's own
        // _m_referenceScale.
        copy->_m_referenceScale = source->_m_scale;
        copy->_m_loadedSize = source->_m_loadedSize;
        // These are the axes saved before the bake; the source's fields still hold the turned ones
        // until the end of this block.
        copy->_m_localXAxis = xAxis;
        copy->_m_localZAxis = zAxis;
        copy->_m_historyXAxis = source->_m_historyXAxis;
        copy->_m_historyZAxis = source->_m_historyZAxis;
        copy->_m_boxMin = source->_m_boxMin;
        copy->_m_boxMax = source->_m_boxMax;
        copy->_m_boxSize = source->_m_boxSize;
        copy->_m_boxCentre = source->_m_boxCentre;
        // Only the height is taken over; x and y of the copy's position are not set here.
        copy->_m_position.setZ(source->_m_position.z());
        // Baked element for element, the copy's mesh has the source's
        // elements: the cavity's marks, which supports read, name the same
        // triangles in it.
        copy->_m_hollowed = source->_m_hollowed;
        copy->_m_hollowCount = source->_m_hollowCount;
        copy->_m_innerShellFirst = source->_m_innerShellFirst;
        copy->_m_innerShellLast = source->_m_innerShellLast;
        copy->setBufferDirty(true);
        source->_m_localXAxis = xAxis;
        source->_m_localZAxis = zAxis;
    }
}

void CurrentModelPara::duplicateOnce_(Model* source)
{
    auto* copy = new Model(source->_m_name);
    SupportSetPort* supports = SupportSetPort::instance();
    SupportGroup* copyGroup = supports->getSupportGroup(copy->_m_id);
    SupportGroup* sourceGroup = supports->getSupportGroup(source->_m_id);
    // The supports are copied before the bake, because the bake is given the copy's group along
    // with its mesh.
    if (copyGroup && sourceGroup)
        supports->copySupports(copyGroup, sourceGroup);

    bakeIntoCopy_(source, copy, copyGroup);
    // A bake that yields no vertices makes no duplicate. The support groups go first, as their
    // lookup needs the id of the copy about to be deleted.
    if (copy->_m_mesh.vertexCount() == 0) {
        supports->deleteSupportGroupsOf(copy->_m_id);
        delete copy;
        return;
    }
    // The copy arrives like a loaded model; nothing listens to this job, so
    // the size messages of a load are not shown.
    FileRequestOutcome made;
    // Until this handover the copy belongs to this method, which is why the empty case above
    // deletes it itself.
    made.model = copy;
    made.moreLoadsWaiting = MeshLoaderBase::loadsWaiting();
    ModelFileService::getInstance()->takeLoadedModel(made);
    copy->setBufferDirty(true);
}

void CurrentModelPara::duplicateCurrentModel(int count, bool, QVector<Model*> pointVec)
{
    specifyNoSupportFaceFlag = false;
    QVector<Model*> targets = pointVec;
    // Without an explicit list the targets come from the selection: null stands for select-all,
    // otherwise the view's current model is passed. The list is complete before the first copy is
    // made, so new copies are not duplicated in turn.
    if (targets.isEmpty())
        collectTargetModels(LoadedFileListModel::getInstance()->bSelectAll
                                ? nullptr
                                : WindowOpHub::getInstance()->currentModel,
                            targets);
    for (Model* source : qAsConst(targets)) {
        // A count of 0 or less makes no copy, yet the source is still deselected below.
        for (int i = 0; i < count; ++i)
            duplicateOnce_(source);
        LoadedFileListModel::getInstance()->selectModel(source, false);
    }
}
