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

void DentalPanelModel::setTeethLines(int count)
{
    // Every run reports, also one that showed as many lines as the last.
    teethLines_ = count;
    emit teethLinesChanged();
}
