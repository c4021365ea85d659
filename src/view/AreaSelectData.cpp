#include "view/AreaSelectData.h"

AreaSelectData* AreaSelectData::getInstance()
{
    static AreaSelectData* instance = new AreaSelectData();
    return instance;
}

void AreaSelectData::reset()
{
    currentModel = nullptr;
    changedFaces.clear();
}
