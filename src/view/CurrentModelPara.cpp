/*
 * Tells the transform panels when to read their values again. The visibility flags decide which
 * groups of notify signals updateCurrentModel emits, so setToolVisible sets them first, then
 * refreshes the values and announces the visibility last. The shown model is a borrowed pointer,
 * checked against the scene at each update.
 */
#include "view/CurrentModelPara.h"

#include "core/Model.h"
#include "core/ModelSet.h"
#include "support/SupportGroup.h"
#include "core/SupportSetPort.h"

CurrentModelPara* CurrentModelPara::getInstance()
{
    static CurrentModelPara* instance = new CurrentModelPara();
    return instance;
}

void CurrentModelPara::updateCurrentModel(Model* model)
{
    // Null means "refresh only": the model shown so far stays.
    if (model)
        m_shownModel = model;
    // The set is asked before the model is touched, since the pointer may outlive its model; only
    // a model still in the set has its flag read.
    if (m_shownModel &&
        (!ModelSet::getInstance()->contains(m_shownModel) || m_shownModel->_m_deleted))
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

void CurrentModelPara::setToolVisible(const QString& tool)
{
    // At most one flag ends up set; a name that matches none closes all five.
    selectUiVisible = tool == QLatin1String("select");
    transformUiVisible = tool == QLatin1String("transform");
    scaleUiVisible = tool == QLatin1String("scale");
    rotateUiVisible = tool == QLatin1String("rotate");
    mirrorUiVisible = tool == QLatin1String("mirror");
    updateCurrentModel(nullptr);
    emit selectUiVisible_Notify();
    emit transformUiVisible_Notify();
    emit scaleUiVisible_Notify();
    emit rotateUiVisible_Notify();
    emit mirrorUiVisible_Notify();
}

void CurrentModelPara::setScaleLock(bool locked)
{
    scaleLock = locked;
}

void CurrentModelPara::duplicateCurrentModel(int count, bool, QVector<Model*> pointVec)
{
    ModelSet* scene = ModelSet::getInstance();
    for (Model* source : pointVec) {
        // Skips sources that have left the scene or are marked deleted. Two valid sources with a
        // count of 3 give six copies, a count of zero none.
        if (!scene->contains(source) || source->_m_deleted)
            continue;
        for (int i = 0; i < count; ++i) {
            auto* copy = new Model(*source, true);
            scene->addModel(copy);
            SupportSetPort* supports = SupportSetPort::instance();
            SupportGroup::copySupportsFrom(supports->getSupportGroup(copy->_m_id), supports->getSupportGroup(source->_m_id));
        }
    }
}

void CurrentModelPara::setBSetAsBottom(bool value)
{
    bSetAsBottom = value;
    emit bSetAsBottom_Notify();
}
