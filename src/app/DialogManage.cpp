#include "app/DialogManage.h"

DialogManage* DialogManage::getInstance()
{
    static DialogManage* instance = new DialogManage();
    return instance;
}

void DialogManage::setDialogAutoOrientationVisible(bool visible)
{
    dialogAutoOrientationVisible = visible;
    emit dialogAutoOrientationVisible_Notify();
}

void DialogManage::setDialogSlicerOptionVisible(bool visible)
{
    dialogSlicerOptionVisible = visible;
    emit dialogSlicerOptionVisible_Notify();
}

void DialogManage::setIslandInfoDialogVisible(bool visible)
{
    islandInfoDialogVisible = visible;
    emit islandInfoDialogVisible_Notify();
}
