#include "app/GlobalPara.h"

#include "settings/ConfigSet.h"

GlobalPara* GlobalPara::getInstance()
{
    static GlobalPara* instance = new GlobalPara();
    return instance;
}

GlobalPara::GlobalPara()
{
    updateUI();
    connect(ConfigSet::getInstance(), &ConfigSet::changeMachineSig, this, &GlobalPara::updateUI);
}

void GlobalPara::updateUI()
{
    ConfigSet* store = ConfigSet::getInstance();
    editBrushSize = store->getGlobalConfParaF("editBrushSize", 10);
    emit editBrushSize_Notify();
    editBrushHeight = store->getGlobalConfParaF("editBrushHeight", 10);
    emit editBrushHeight_Notify();
    editBrushPop = store->getGlobalConfParaF("editBrushPop", 0) != 0.0f;
    emit editBrushPop_Notify();
    supportHiddenAngle = store->getGlobalConfParaF("supportHiddenAngle", 10);
    emit supportHiddenAngle_Notify();
}

void GlobalPara::store_(const char* key, float value)
{
    ConfigSet::getInstance()->setGlobalConfParaF(QString::fromLatin1(key), value);
}

void GlobalPara::setEditBrushSize(float value)
{
    editBrushSize = value;
    store_("editBrushSize", value);
    emit editBrushSize_Notify();
}

void GlobalPara::setEditBrushHeight(float value)
{
    editBrushHeight = value;
    store_("editBrushHeight", value);
    emit editBrushHeight_Notify();
}

void GlobalPara::setEditBrushPop(bool value)
{
    editBrushPop = value;
    store_("editBrushPop", value ? 1.0f : 0.0f);
    emit editBrushPop_Notify();
}

void GlobalPara::setSupportHiddenAngle(float value)
{
    supportHiddenAngle = value;
    store_("supportHiddenAngle", value);
    emit supportHiddenAngle_Notify();
}
