#include "app/MultiProfileModel.h"

MultiProfileModel* MultiProfileModel::getInstance()
{
    static MultiProfileModel* instance = new MultiProfileModel();
    return instance;
}

void MultiProfileModel::setBMultiProfileEnable(bool value)
{
    bMultiProfileEnable = value;
    emit bMultiProfileEnable_Notify();
}
