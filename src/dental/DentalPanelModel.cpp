#include "dental/DentalPanelModel.h"

DentalPanelModel* DentalPanelModel::getInstance()
{
    static DentalPanelModel* instance = new DentalPanelModel();
    return instance;
}

void DentalPanelModel::setPanelVisible(bool visible)
{
    if (visible == panelVisible_)
        return;
    panelVisible_ = visible;
    emit panelVisibleChanged();
}
