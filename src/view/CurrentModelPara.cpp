#include "view/CurrentModelPara.h"

#include "core/Model.h"
#include "core/ModelSet.h"

CurrentModelPara* CurrentModelPara::getInstance()
{
    static CurrentModelPara* instance = new CurrentModelPara();
    return instance;
}

void CurrentModelPara::updateCurrentModel(Model* model)
{
    if (model)
        m_shownModel = model;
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
